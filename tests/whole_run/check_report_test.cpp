// Whole runs with the check report: a small data file holding every kind of
// failure, its JSON report, rejects and summary compared with an independent
// reading of the same file (fgets pieces, sscanf, the surfaces' coordinate
// functions, exact decade bounds); --strict; the picture unchanged by every
// report option; --show-rejected drawing the failed points on top.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <limits>
#include <numeric>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "base/numbers.h"
#include "config/settings.h"
#include "driver/driver.h"
#include "geometry/surfaces.h"
#include "intersection_roots.h"
#include "geometry/view.h"
#include "scene/point_pixels.h"
#include "support/run_program.h"

namespace {

using testing_support::Image;
using testing_support::read_file_bytes;
using testing_support::read_png;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;

bool exists(const std::string& path) { return std::ifstream(path).good(); }

// The data line of a true intersection point with uF at or after u (in steps
// of 0.01), as "%.9g" text.
std::string intersection_line(double u) {
    const RootSearch search{-std::numbers::pi, std::numbers::pi, 200, 80};
    for (int n = 0; n < 600; ++n, u += 0.01) {
        double v = 0;
        if (!first_root_in_v(u, search, v)) continue;
        const double x = surface_f_x(u, v), y = surface_f_y(u, v), z = surface_f_z(u, v);
        char text[200];
        std::snprintf(text, sizeof text, "(%.9g %.9g %.9g) (%.9g %.9g) (%.9g %.9g)", x, y, z, u, v, x, y);
        return text;
    }
    ADD_FAILURE() << "no intersection near " << u;
    return "";
}

// The listed values of a data line, read with sscanf.
struct Values {
    float f[7];
};
Values values_of(const std::string& line) {
    Values v{};
    EXPECT_EQ(std::sscanf(line.c_str(), "(%f %f %f) (%f %f) (%f %f)", &v.f[0], &v.f[1], &v.f[2], &v.f[3], &v.f[4],
                          &v.f[5], &v.f[6]),
              7);
    return v;
}

// The fixture: a header, then every kind of point the report tells apart.
std::string fixture_file() {
    const std::string p1 = intersection_line(0.3), p2 = intersection_line(-1.2), p3 = intersection_line(2.1),
                      p4 = intersection_line(-2.5), p5 = intersection_line(1.4);
    const Values a = values_of(p1);
    char off_g[200];  // on F, but G's parameters moved by one
    std::snprintf(off_g, sizeof off_g, "(%.9g %.9g %.9g) (%.9g %.9g) (%.9g %.9g)", a.f[0], a.f[1], a.f[2], a.f[3],
                  a.f[4], a.f[5] + 1.0, a.f[6]);
    const Values b = values_of(p2);
    char same_x[64];  // gives x again, as the previous line had it
    std::snprintf(same_x, sizeof same_x, "(%.9g", b.f[0]);
    std::string long_line = p3;
    long_line.resize(199, ' ');  // the first piece ends here
    long_line += "(100 100 100) (0 0) (0 0)";
    return "(ponto inter)  (uF vF)  (uG vG)\r\n"  // 1
           + p1 + "\r\n"                         // 2 passes
           + "(1 1 0) (0 0) (1 1)\r\n"           // 3 on G, off F
           + std::string(off_g) + "\r\n"         // 4 on F, off G
           + "(100 100 100) (0 0) (0 0)\n"       // 5 off both
           + "(0 0 0) (1e39 0) (0 0)\r\n"        // 6 F(inf, 0) is not a number
           + p2 + "\r\n"                         // 7 passes
           + same_x + "\r\n"                     // 8 incomplete, carried values pass
           + "(50\r\n"                           // 9 incomplete, off both
           + long_line + "\r\n"                  // 10 two pieces: passes, then off both
           + "\r\n"                              // 11 blank: carried values, off both
           + p4 + "\n"                           // 12 passes
           + "   \t garbage\r\n"                 // 13 nothing converts: carried values pass
           + p5;                                 // 14 passes, no line end
}

// --- The independent reading -------------------------------------------------

// d >= 10^-k, exactly: d = m * 2^e with a 64-bit m, compared as integers.
bool at_least_power_of_ten(long double d, int k) {
    if (d >= 1) return true;
    if (d < 1e-13L) return false;
    int e = 0;
    const long double fraction = std::frexp(d, &e);  // d = fraction * 2^e, fraction in [0.5, 1)
    const auto m = static_cast<unsigned long long>(std::ldexp(fraction, 64));  // exact: 64-bit significand
    const int shift = 64 - e;  // d = m / 2^shift, 2^shift <= 2^108 for d >= 1e-13
    __extension__ typedef unsigned __int128 u128;
    u128 scaled = m;
    for (int i = 0; i < k; ++i) scaled *= 10;
    return scaled >= (u128{1} << shift);
}

const char* kDecadeKeys[15] = {"<1e-12", "1e-12", "1e-11", "1e-10", "1e-9", "1e-8", "1e-7", "1e-6",
                               "1e-5",   "1e-4",  "1e-3",  "1e-2",  "1e-1",  ">=1",  "nan"};

int decade_of(long double d) {
    if (std::isnan(d)) return 14;
    if (d >= 1) return 13;
    for (int k = 1; k <= 12; ++k) {
        if (at_least_power_of_ten(d, k)) return 13 - k;
    }
    return 0;
}

struct Tally {
    bool has_max = false;
    long double max = 0;
    long line = 0;
    long decades[15] = {};
};

struct Reading {
    bool header = false;
    long lines = 0, points = 0, passed = 0, off_f = 0, off_g = 0, off_both = 0, nan = 0, incomplete = 0;
    Tally f, g, fg;
    std::string rejects = "line\treason\tdistance_f\tdistance_g\tdistance_fg\ttext\n";
    std::vector<long> failed_lines;
    std::vector<long> incomplete_text_lines;  // incomplete pieces that hold more than white space
};

long double diff(float listed, double surface) {
    return std::fabs(static_cast<long double>(listed) - static_cast<long double>(surface));
}
long double apart(double on_f, double on_g) {
    return std::fabs(static_cast<long double>(on_f) - static_cast<long double>(on_g));
}
long double worst_of(long double a, long double b, long double c) {
    if (std::isnan(a) || std::isnan(b) || std::isnan(c)) return std::numeric_limits<long double>::quiet_NaN();
    return std::max(a, std::max(b, c));
}
void add(Tally& t, long double d, long line) {
    ++t.decades[decade_of(d)];
    if (!std::isnan(d) && (!t.has_max || d > t.max)) {
        t.has_max = true;
        t.max = d;
        t.line = line;
    }
}
std::string text_of(long double d, bool json) {
    if (std::isnan(d)) return "nan";
    if (json && std::isinf(d)) return "1e999";
    char s[64];
    std::snprintf(s, sizeof s, "%.17Lg", d);
    return s;
}

// A text as the rejects give it: a backslash doubled, a byte outside printable ASCII as \xHH.
std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02x", byte);
        if (c == '\\') out += "\\\\";
        else if (byte < 0x20 || byte > 0x7e) out += hex;
        else out += c;
    }
    return out;
}

// Reads the file as the old program did: 200-byte fgets pieces scanned with
// sscanf, each point checked against the tolerances (the doubles, compared
// with the extended distances).
Reading read_independently(const std::string& path, double tolerance_f = 0.1, double tolerance_g = 0.1) {
    Reading r;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    EXPECT_NE(file, nullptr);
    if (file == nullptr) return r;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    float v[7] = {nan, nan, nan, nan, nan, nan, nan};
    char piece[200];
    long line = 1;
    bool line_open = false, first = true;
    while (std::fgets(piece, sizeof piece, file) != nullptr) {
        const size_t length = std::strlen(piece);
        const long this_line = line;
        const bool ends = length > 0 && piece[length - 1] == '\n';
        if (ends) ++line;
        line_open = !ends;
        if (first) {
            first = false;
            if (strncasecmp(piece, "(ponto inter", 12) == 0) {
                r.header = true;
                continue;
            }
        }
        const int got = std::sscanf(piece, "(%f %f %f) (%f %f) (%f %f)", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                                    &v[6]);
        ++r.points;
        if (got < 7) ++r.incomplete;
        const double uF = v[3], vF = v[4], uG = v[5], vG = v[6];
        const long double df = worst_of(diff(v[0], surface_f_x(uF, vF)), diff(v[1], surface_f_y(uF, vF)),
                                        diff(v[2], surface_f_z(uF, vF)));
        const long double dg = worst_of(diff(v[0], surface_g_x(uG, vG)), diff(v[1], surface_g_y(uG, vG)),
                                        diff(v[2], surface_g_z(uG, vG)));
        const long double dfg = worst_of(apart(surface_f_x(uF, vF), surface_g_x(uG, vG)),
                                         apart(surface_f_y(uF, vF), surface_g_y(uG, vG)),
                                         apart(surface_f_z(uF, vF), surface_g_z(uG, vG)));
        add(r.f, df, this_line);
        add(r.g, dg, this_line);
        add(r.fg, dfg, this_line);
        const char* reason = nullptr;
        const long double bound_f = tolerance_f, bound_g = tolerance_g;
        if (std::isnan(df) || std::isnan(dg)) {
            reason = "not_a_number";
            ++r.nan;
        } else if (df >= bound_f && dg >= bound_g) {
            reason = "off_both";
            ++r.off_both;
        } else if (df >= bound_f) {
            reason = "off_f";
            ++r.off_f;
        } else if (dg >= bound_g) {
            reason = "off_g";
            ++r.off_g;
        } else {
            ++r.passed;
        }
        if (reason != nullptr) r.failed_lines.push_back(this_line);
        // An incomplete piece holding text is listed as that, passed or failed.
        const bool holds_text = std::string(piece, length).find_first_not_of(" \t\n\v\f\r") != std::string::npos;
        if (got < 7 && holds_text) {
            reason = "incomplete";
            r.incomplete_text_lines.push_back(this_line);
        }
        if (reason != nullptr) {
            std::string text(piece, length);
            if (!text.empty() && text.back() == '\n') text.pop_back();
            if (!text.empty() && text.back() == '\r') text.pop_back();
            text = escaped(text);
            r.rejects += std::to_string(this_line) + "\t" + reason + "\t" + text_of(df, false) + "\t" +
                         text_of(dg, false) + "\t" + text_of(dfg, false) + "\t" + text + "\n";
        }
    }
    std::fclose(file);
    r.lines = line - 1 + (line_open ? 1 : 0);
    return r;
}

std::string tally_json(const char* key, const Tally& t, bool last) {
    std::string s = std::string("  \"") + key + "\": {\"max\": " + (t.has_max ? text_of(t.max, true) : "null") +
                    ", \"max_line\": " + (t.has_max ? std::to_string(t.line) : "null") + ", \"decades\": {";
    for (int i = 0; i < 15; ++i) s += std::string(i ? ", " : "") + "\"" + kDecadeKeys[i] + "\": " +
                                      std::to_string(t.decades[i]);
    return s + "}}" + (last ? "\n" : ",\n");
}

std::string expected_json(const std::string& name, const Reading& r, const std::string& tolerance = "0.1") {
    const long failed = r.off_f + r.off_g + r.off_both + r.nan;
    auto count = [](const char* key, long n) { return std::string("  \"") + key + "\": " + std::to_string(n) + ",\n"; };
    return "{\n  \"data_file\": \"" + name + "\",\n  \"header\": " + (r.header ? "true" : "false") + ",\n" +
           count("lines", r.lines) + count("points", r.points) + count("passed", r.passed) +
           count("failed", failed) + count("failed_off_f", r.off_f) + count("failed_off_g", r.off_g) +
           count("failed_off_both", r.off_both) + count("failed_not_a_number", r.nan) +
           count("incomplete", r.incomplete) + "  \"interrupted\": false,\n  \"tolerance\": " + tolerance + ",\n" +
           tally_json("distance_f", r.f, false) + tally_json("distance_g", r.g, false) +
           tally_json("distance_fg", r.fg, true) + "}\n";
}

// --- Runs --------------------------------------------------------------------

// No mouse, so the run ends after the points; the picture is the stage's.
const std::string kConfig = "mouse=N\r\n";

class CheckReportRun : public ::testing::Test {
protected:
    void SetUp() override { dir.write("encontro.cfg", kConfig); }
    RunResult run(const std::vector<std::string>& args, const std::string& shot = "shot.png") {
        RunOptions options;
        options.args = args;
        options.cwd = dir.path();
        options.env = {{"ENCONTRO_SNAPSHOT", dir.file(shot)}};
        return testing_support::run_encontro(options);
    }
    TempDir dir;
};

TEST_F(CheckReportRun, TheFixtureHoldsEveryKindOfPoint) {
    // The independent reading itself: what the fixture was made to hold.
    const Reading r = read_independently(dir.write("dados.txt", fixture_file()));
    EXPECT_TRUE(r.header);
    EXPECT_EQ(r.lines, 14);
    EXPECT_EQ(r.points, 14);  // 12 data lines after the header, one of them in two pieces
    EXPECT_EQ(r.off_f, 1);
    EXPECT_EQ(r.off_g, 1);
    EXPECT_EQ(r.off_both, 4);
    EXPECT_EQ(r.nan, 1);
    EXPECT_EQ(r.passed, 7);
    EXPECT_EQ(r.incomplete, 4);  // lines 8, 9, 11 and 13
    EXPECT_EQ(r.failed_lines, (std::vector<long>{3, 4, 5, 6, 9, 10, 11}));
    // Of the incomplete ones 8 and 13 pass with carried values, 9 fails, and
    // all three hold text; 11 is blank (and fails).
    EXPECT_EQ(r.incomplete_text_lines, (std::vector<long>{8, 9, 13}));
}

TEST_F(CheckReportRun, JsonReportIsTheIndependentReading) {
    const std::string data = dir.write("dados.txt", fixture_file());
    const RunResult result = run({"dados.txt", "--report-json", "report.json"});
    ASSERT_EQ(result.exit_status, kExitDone) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(read_file_bytes(dir.file("report.json")), expected_json("dados.txt", read_independently(data)));
}

TEST_F(CheckReportRun, RejectsListExactlyTheFailedPieces) {
    const std::string data = dir.write("dados.txt", fixture_file());
    const RunResult result = run({"--rejects", "rejects.tsv", "dados.txt"});
    ASSERT_EQ(result.exit_status, kExitDone) << result.err;
    EXPECT_EQ(read_file_bytes(dir.file("rejects.tsv")), read_independently(data).rejects);
}

TEST_F(CheckReportRun, ReportsToStandardOutputAndFromStandardInput) {
    const std::string data = dir.write("dados.txt", fixture_file());
    const Reading r = read_independently(data);
    RunOptions options;
    options.args = {"--report-json", "-", "-"};
    options.cwd = dir.path();
    options.stdin_file = data;
    const RunResult result = testing_support::run_encontro(options);
    ASSERT_EQ(result.exit_status, kExitDone) << result.err;
    EXPECT_EQ(result.out, expected_json("-", r));

    options.args = {"-", "--rejects", "-"};
    const RunResult rejects = testing_support::run_encontro(options);
    ASSERT_EQ(rejects.exit_status, kExitDone) << rejects.err;
    EXPECT_EQ(rejects.out, r.rejects);
}

TEST_F(CheckReportRun, AFileWithoutHeaderCountsItsFirstLine) {
    // The first line is data that supplies three numbers: the others are not
    // numbers yet, so it fails as not a number, on line 1.
    const std::string data = dir.write("dados.txt", "(1 2 3)\n" + intersection_line(0.7) + "\n");
    const RunResult result = run({"dados.txt", "--report-json", "r.json", "--rejects", "r.tsv"});
    ASSERT_EQ(result.exit_status, kExitDone) << result.err;
    const Reading r = read_independently(data);
    EXPECT_FALSE(r.header);
    EXPECT_EQ(r.nan, 1);
    EXPECT_EQ(read_file_bytes(dir.file("r.json")), expected_json("dados.txt", r));
    EXPECT_EQ(read_file_bytes(dir.file("r.tsv")), r.rejects);
    EXPECT_EQ(r.failed_lines, std::vector<long>{1});
}

TEST_F(CheckReportRun, AnInfiniteDistanceIsANumberAndTheWorst) {
    // 1e39 is beyond single precision: x is infinite, so both distances are.
    const std::string data = dir.write("dados.txt", intersection_line(0.2) + "\n(1e39 0 0) (0 0) (0 0)\n");
    const RunResult result = run({"dados.txt", "--report-json", "r.json", "--rejects", "r.tsv"});
    ASSERT_EQ(result.exit_status, kExitDone) << result.err;
    const Reading r = read_independently(data);
    EXPECT_EQ(r.off_both, 1);
    const std::string json = read_file_bytes(dir.file("r.json"));
    EXPECT_EQ(json, expected_json("dados.txt", r));
    EXPECT_NE(json.find("\"max\": 1e999, \"max_line\": 2"), std::string::npos);
    EXPECT_EQ(read_file_bytes(dir.file("r.tsv")), r.rejects);
    // F(0, 0) = (7, 0, 0) and G(0, 0) = (0, 0, 0) lie 7 apart.
    EXPECT_NE(r.rejects.find("2\toff_both\tinf\tinf\t7\t(1e39 0 0)"), std::string::npos);
}

TEST_F(CheckReportRun, EmptyFileAndHeaderOnly) {
    struct Case {
        const char* content;
        const char* json_head;
    };
    const Case cases[] = {
        {"", "{\n  \"data_file\": \"dados.txt\",\n  \"header\": false,\n  \"lines\": 0,\n  \"points\": 0,\n"},
        {"(ponto inter)\r\n", "{\n  \"data_file\": \"dados.txt\",\n  \"header\": true,\n  \"lines\": 1,\n  \"points\": 0,\n"},
    };
    for (const Case& c : cases) {
        const std::string data = dir.write("dados.txt", c.content);
        const RunResult result = run({"dados.txt", "--report-json", "r.json"});
        ASSERT_EQ(result.exit_status, kExitDone) << result.err;
        const std::string json = read_file_bytes(dir.file("r.json"));
        EXPECT_EQ(json, expected_json("dados.txt", read_independently(data)));
        EXPECT_EQ(json.rfind(c.json_head, 0), 0u) << json;
        EXPECT_NE(json.find("\"distance_f\": {\"max\": null, \"max_line\": null"), std::string::npos);
    }
}

TEST_F(CheckReportRun, StrictFailsOnlyWhenAPointFailed) {
    dir.write("bad.txt", fixture_file());
    dir.write("good.txt", "(ponto inter)\n" + intersection_line(0.3) + "\n" + intersection_line(1.1) + "\n");
    const RunResult bad = run({"--strict", "bad.txt"});
    EXPECT_EQ(bad.exit_status, kExitDataError) << bad.err;
    EXPECT_TRUE(exists(dir.file("shot.png")));  // the run went through first
    EXPECT_EQ(bad.out, "");
    const RunResult good = run({"--strict", "good.txt"});
    EXPECT_EQ(good.exit_status, kExitDone) << good.err;
    // Everything else is done before the status: the reports are written.
    const RunResult with_reports = run({"bad.txt", "--strict", "--report-json", "r.json", "--report"});
    EXPECT_EQ(with_reports.exit_status, kExitDataError);
    EXPECT_TRUE(exists(dir.file("r.json")));
    EXPECT_NE(with_reports.out.find("Check of bad.txt"), std::string::npos);
}

TEST_F(CheckReportRun, SummaryGivesTheCountsTheWorstLinesAndTheDecades) {
    const std::string data = dir.write("dados.txt", fixture_file());
    const Reading r = read_independently(data);
    const RunResult result = run({"dados.txt", "--report"});
    ASSERT_EQ(result.exit_status, kExitDone) << result.err;
    const std::string& out = result.out;
    EXPECT_EQ(out.rfind("Check of dados.txt: 14 lines (line 1 a header), 14 points\n", 0), 0u) << out;
    EXPECT_NE(out.find("  passed                 7\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  failed                 7   off F only 1, off G only 1, off both 4, not a number 1\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("  incomplete             4 "), std::string::npos) << out;
    char worst[128];
    std::snprintf(worst, sizeof worst, "  worst distance to F  %.3Lg at line %ld\n", r.f.max, r.f.line);
    EXPECT_NE(out.find(worst), std::string::npos) << out;
    std::snprintf(worst, sizeof worst, "  worst distance to G  %.3Lg at line %ld\n", r.g.max, r.g.line);
    EXPECT_NE(out.find(worst), std::string::npos) << out;
    // One row a decade with both counts; the fullest decade has the full bar.
    long fullest = 0;
    for (int i = 0; i < 15; ++i) fullest = std::max({fullest, r.f.decades[i], r.g.decades[i]});
    for (int i = 0; i < 15; ++i) {
        const size_t row = out.find(std::string("\n  ") + kDecadeKeys[i] + " ");
        ASSERT_NE(row, std::string::npos) << kDecadeKeys[i];
        const std::string line = out.substr(row + 1, out.find('\n', row + 1) - row - 1);
        std::istringstream fields(line);
        std::string key, word;
        std::vector<long> numbers;
        std::vector<size_t> bars;
        fields >> key;
        while (fields >> word) {
            if (word[0] == '#') bars.push_back(word.size());
            else numbers.push_back(std::stol(word));
        }
        EXPECT_EQ(numbers, (std::vector<long>{r.f.decades[i], r.g.decades[i]})) << line;
        EXPECT_EQ(bars.size(), static_cast<size_t>((r.f.decades[i] > 0) + (r.g.decades[i] > 0))) << line;
        for (size_t b : bars) EXPECT_LE(b, 24u);
        if (r.f.decades[i] == fullest) {
            EXPECT_EQ(bars.front(), 24u) << line;
        }
    }
}

TEST_F(CheckReportRun, ReportOptionsLeaveThePictureAsItIs) {
    dir.write("dados.txt", fixture_file());
    const RunResult plain = run({"dados.txt"}, "plain.png");
    ASSERT_EQ(plain.exit_status, kExitDone) << plain.err;
    const RunResult reported = run({"--report", "--report-json", "r.json", "--rejects", "r.tsv", "--strict",
                                    "--threads", "2", "--follow", "-o", "out.png", "dados.txt"},
                                   "reported.png");
    ASSERT_EQ(reported.exit_status, kExitDataError) << reported.err;
    const std::string picture = read_file_bytes(dir.file("plain.png"));
    ASSERT_FALSE(picture.empty());
    EXPECT_EQ(read_file_bytes(dir.file("reported.png")), picture);
    EXPECT_EQ(read_file_bytes(dir.file("out.png")), picture);  // --output writes the snapshot's bytes
}

TEST_F(CheckReportRun, AReportThatCannotBeWrittenIsNamedAndTheRestIsDone) {
    dir.write("dados.txt", fixture_file());
    const std::string missing = dir.file("no-such-folder/r.json");
    const RunResult result = run({"dados.txt", "--report-json", missing, "--rejects", "r.tsv", "--report",
                                  "--strict"});
    EXPECT_EQ(result.exit_status, kExitFileNotWritten);
    EXPECT_NE(result.err.find("encontro: cannot write report " + missing + ": No such file or directory\n"),
              std::string::npos)
        << result.err;
    EXPECT_TRUE(exists(dir.file("shot.png")));
    EXPECT_TRUE(exists(dir.file("r.tsv")));
    EXPECT_NE(result.out.find("Check of dados.txt"), std::string::npos);

    const RunResult rejects = run({"dados.txt", "--rejects", dir.file("no-such-folder/r.tsv")});
    EXPECT_EQ(rejects.exit_status, kExitFileNotWritten);
    EXPECT_NE(rejects.err.find("encontro: cannot write rejects " + dir.file("no-such-folder/r.tsv")),
              std::string::npos)
        << rejects.err;

    const RunResult output = run({"dados.txt", "--report", "-o", dir.file("no-such-folder/o.png")});
    EXPECT_EQ(output.exit_status, kExitFileNotWritten);
    EXPECT_NE(output.err.find(dir.file("no-such-folder/o.png") + ": "), std::string::npos) << output.err;
    EXPECT_TRUE(exists(dir.file("shot.png")));  // the other snapshot is still written
    EXPECT_NE(output.out.find("Check of dados.txt"), std::string::npos);
}

TEST_F(CheckReportRun, FilesThatCannotBeWrittenAreNamedWithTheirControlBytesEscaped) {
    dir.write("dados.txt", fixture_file());
    // A folder that does not exist, named with an escape sequence that a
    // terminal would obey if it were printed as it is.
    const std::string folder = dir.file("no\x1b[2Jfolder\n");
    const std::string shown = dir.file("no\\x1b[2Jfolder\\x0a");
    struct Case {
        std::vector<std::string> options;
        std::string message;
    };
    const Case cases[] = {
        {{"--report-json", folder + "/r.json"}, "encontro: cannot write report " + shown + "/r.json: "},
        {{"--rejects", folder + "/r.tsv"}, "encontro: cannot write rejects " + shown + "/r.tsv: "},
        {{"-o", folder + "/fig.svg"}, "encontro: cannot write figure " + shown + "/fig.svg: "},
        {{"-o", folder + "/fig.png"}, "encontro: cannot write snapshot " + shown + "/fig.png: "},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"dados.txt"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const RunResult result = run(args);
        EXPECT_EQ(result.exit_status, kExitFileNotWritten) << c.message;
        EXPECT_EQ(result.err, c.message + "No such file or directory\n");
    }
}

TEST_F(CheckReportRun, ReportsReplaceOldFilesWhole) {
    dir.write("dados.txt", fixture_file());
    dir.write("r.tsv", std::string(100000, 'x'));
    const RunResult result = run({"dados.txt", "--rejects", "r.tsv"});
    ASSERT_EQ(result.exit_status, kExitDone) << result.err;
    EXPECT_EQ(read_file_bytes(dir.file("r.tsv")), read_independently(dir.file("dados.txt")).rejects);
}

// --- Rejected points on the picture ---------------------------------------

// Screen pixels of a listed point as a block (graf_x on) or a pixel.
std::vector<std::pair<int, int>> pixels_at(double x, double y, double z, bool block) {
    settings = Settings{};
    const ViewPoint view = project_view(x, y, z);
    const ScreenReal r = to_screen_real(view.h, view.k);
    if (!block) return {{truncate_to_int(r.x), truncate_to_int(r.y)}};
    return {{truncate_to_int(r.x), truncate_to_int(r.y)},
            {truncate_to_int(r.x + 1), truncate_to_int(r.y + 1)},
            {truncate_to_int(r.x + 1), truncate_to_int(r.y)},
            {truncate_to_int(r.x), truncate_to_int(r.y + 1)}};
}

TEST_F(CheckReportRun, ShowRejectedDrawsFailedPointsOnTopInLightRed) {
    // A point listed on F but off G, then the same point with G's parameters
    // right: the passing one is drawn later at the same pixels, yet the
    // rejected one stays on top. A point listed at an infinite x is not drawn;
    // one whose F is not a number is drawn at its listed (0, 0, 0).
    const std::string good = intersection_line(0.9);
    const Values v = values_of(good);
    char off_g[200];
    std::snprintf(off_g, sizeof off_g, "(%.9g %.9g %.9g) (%.9g %.9g) (%.9g %.9g)", v.f[0], v.f[1], v.f[2], v.f[3],
                  v.f[4], v.f[5] + 3.0, v.f[6]);
    const std::string other = intersection_line(-0.4);
    const Values w = values_of(other);
    char off_f[200];  // listed where G passes, F's parameters far away
    std::snprintf(off_f, sizeof off_f, "(%.9g %.9g %.9g) (%.9g %.9g) (%.9g %.9g)", w.f[0], w.f[1], w.f[2],
                  w.f[3] + 1.0f, w.f[4], w.f[5], w.f[6]);
    const std::string data = std::string(off_g) + "\n" + good + "\n" + off_f + "\n" +
                             "(1e39 0 0) (0 0) (0 0)\n" + "(0 0 0) (1e39 0) (0 0)\n";
    dir.write("dados.txt", data);
    for (const bool block : {true, false}) {
        dir.write("encontro.cfg", kConfig + (block ? "" : "graf_x=N\r\n"));
        ASSERT_EQ(run({"dados.txt"}, "plain.png").exit_status, kExitDone);
        ASSERT_EQ(run({"dados.txt", "--show-rejected"}, "shown.png").exit_status, kExitDone);
        const Image plain = read_png(dir.file("plain.png")), shown = read_png(dir.file("shown.png"));
        ASSERT_TRUE(plain.ok() && shown.ok());
        std::vector<std::pair<int, int>> rejected = pixels_at(v.f[0], v.f[1], v.f[2], block);
        // The passing point is drawn at F(uF, vF), on the same pixels.
        const double uF = v.f[3], vF = v.f[4];
        const std::vector<std::pair<int, int>> passing =
            pixels_at(surface_f_x(uF, vF), surface_f_y(uF, vF), surface_f_z(uF, vF), block);
        ASSERT_EQ(passing, rejected);
        for (auto [x, y] : passing) EXPECT_EQ(plain.at(x, y), 14) << x << "," << y;
        for (auto p : pixels_at(w.f[0], w.f[1], w.f[2], block)) rejected.push_back(p);
        // Not a number, but listed at a finite place: drawn there.
        for (auto p : pixels_at(0, 0, 0, block)) rejected.push_back(p);
        int changed = 0;
        for (int y = 0; y < shown.height; ++y) {
            for (int x = 0; x < shown.width; ++x) {
                const bool is_rejected = std::find(rejected.begin(), rejected.end(), std::make_pair(x, y)) !=
                                         rejected.end();
                if (is_rejected) {
                    EXPECT_EQ(shown.at(x, y), 12) << x << "," << y << " block " << block;
                } else {
                    EXPECT_EQ(shown.at(x, y), plain.at(x, y)) << x << "," << y << " block " << block;
                }
                changed += shown.at(x, y) != plain.at(x, y);
            }
        }
        EXPECT_GE(changed, block ? 9 : 3);
    }
}

// --- The tolerance -----------------------------------------------------------

// A shortest-enough text of a double that reads back as the same double.
std::string number_text(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// The two distances of a listed line, as the check takes them.
struct Distances {
    long double f, g, fg;
};
Distances distances_of(const std::string& line) {
    const Values v = values_of(line);
    const double uF = v.f[3], vF = v.f[4], uG = v.f[5], vG = v.f[6];
    return {worst_of(diff(v.f[0], surface_f_x(uF, vF)), diff(v.f[1], surface_f_y(uF, vF)),
                     diff(v.f[2], surface_f_z(uF, vF))),
            worst_of(diff(v.f[0], surface_g_x(uG, vG)), diff(v.f[1], surface_g_y(uG, vG)),
                     diff(v.f[2], surface_g_z(uG, vG))),
            worst_of(apart(surface_f_x(uF, vF), surface_g_x(uG, vG)), apart(surface_f_y(uF, vF), surface_g_y(uG, vG)),
                     apart(surface_f_z(uF, vF), surface_g_z(uG, vG)))};
}

// A point of G moved off F by about 0.05 in x (G's parameters follow it), whose
// distances to F and to G are doubles exactly, so that a tolerance can equal
// each: dG < dF < 0.1.
std::string boundary_line() {
    for (double u = 0.3; u < 3; u += 0.1) {
        const Values v = values_of(intersection_line(u));
        const float x = v.f[0] + 0.05f;
        char text[200];
        std::snprintf(text, sizeof text, "(%.9g %.9g %.9g) (%.9g %.9g) (%.9g %.9g)", x, v.f[1], v.f[2], v.f[3],
                      v.f[4], x, v.f[1]);
        const Distances d = distances_of(text);
        const bool exact = d.f == static_cast<double>(d.f) && d.g == static_cast<double>(d.g);
        if (exact && d.g > 1e-3 && d.g < d.f && d.f < 0.1) return text;
    }
    ADD_FAILURE() << "no boundary point";
    return "";
}

// The value of a key of the JSON report: the text after "key": up to the next
// ",\n" (one that is an object keeps its braces).
std::string json_value(const std::string& json, const std::string& key) {
    const std::string opening = "\"" + key + "\": ";
    const size_t at = json.find(opening);
    if (at == std::string::npos) return "";
    const size_t start = at + opening.size();
    return json.substr(start, json.find(",\n", start) - start);
}

TEST_F(CheckReportRun, TheToleranceDecidesEverywhereAndADifferenceEqualToItFails) {
    const std::string good = intersection_line(-1.2), off = boundary_line();
    ASSERT_FALSE(off.empty());
    const Distances d = distances_of(off);
    const double df = static_cast<double>(d.f), dg = static_cast<double>(d.g);
    const double above_f = std::nextafter(df, 1.0), above_g = std::nextafter(dg, 1.0);
    dir.write("good.txt", good + "\n");
    const std::string data = dir.write("dados.txt", good + "\n" + off + "\n");
    // Both points pass at the default tolerance: the reference pictures.
    ASSERT_EQ(run({"dados.txt"}, "both.png").exit_status, kExitDone);
    ASSERT_EQ(run({"good.txt"}, "good.png").exit_status, kExitDone);
    const std::string both = read_file_bytes(dir.file("both.png")), good_only = read_file_bytes(dir.file("good.png"));
    ASSERT_NE(both, good_only);
    struct Case {
        std::string tolerance;
        double f, g;
        const char* reason;  // of line 2; nullptr when it passes
    };
    const Case cases[] = {
        {number_text(df), df, df, "off_f"},  // one for both: dF equals it and fails, dG lies below
        {number_text(above_f), above_f, above_f, nullptr},
        {number_text(dg), dg, dg, "off_both"},  // dG equals it too, dF is above
        {number_text(df) + ",1", df, 1, "off_f"},
        {number_text(above_f) + ",1", above_f, 1, nullptr},
        {"1," + number_text(dg), 1, dg, "off_g"},
        {"1," + number_text(above_g), 1, above_g, nullptr},
        {number_text(above_f) + "," + number_text(above_f), above_f, above_f, nullptr},  // the same twice
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tolerance);
        const RunResult reported = run({"dados.txt", "--tolerance", c.tolerance, "--report-json", "r.json",
                                        "--rejects", "r.tsv", "--strict"},
                                       "reported.png");
        EXPECT_EQ(reported.exit_status, c.reason != nullptr ? kExitDataError : kExitDone) << reported.err;
        EXPECT_EQ(reported.err, "");
        const Reading r = read_independently(data, c.f, c.g);
        EXPECT_EQ(r.passed, c.reason != nullptr ? 1 : 2);
        EXPECT_EQ(read_file_bytes(dir.file("r.tsv")), r.rejects);
        if (c.reason != nullptr) {
            EXPECT_NE(r.rejects.find("\n2\t" + std::string(c.reason) + "\t"), std::string::npos) << r.rejects;
        }
        // The tolerance in the JSON: one number when the two are the same, else both.
        const std::string json = read_file_bytes(dir.file("r.json"));
        const std::string tolerance = json_value(json, "tolerance");
        if (c.f == c.g) {
            EXPECT_EQ(std::strtod(tolerance.c_str(), nullptr), c.f) << tolerance;
        } else {
            double f = 0, g = 0;
            ASSERT_EQ(std::sscanf(tolerance.c_str(), "{\"f\": %lf, \"g\": %lf}", &f, &g), 2) << tolerance;
            EXPECT_EQ(f, c.f);
            EXPECT_EQ(g, c.g);
        }
        EXPECT_EQ(json, expected_json("dados.txt", r, tolerance));
        // Without a report the check takes its quicker way: the same verdict, the same picture.
        const RunResult plain = run({"dados.txt", "--tolerance", c.tolerance}, "plain.png");
        EXPECT_EQ(plain.exit_status, kExitDone) << plain.err;
        const std::string picture = read_file_bytes(dir.file("plain.png"));
        EXPECT_EQ(picture, c.reason != nullptr ? good_only : both);
        EXPECT_EQ(read_file_bytes(dir.file("reported.png")), picture);
    }
}

TEST_F(CheckReportRun, TheDistanceBetweenTheSurfacePointsTellsAWrongPointFromWrongParameters) {
    const std::string good = intersection_line(0.8);
    const Values v = values_of(good);
    char wrong_point[200], wrong_parameters[200];
    // Listed 0.5 off in x, both parameter pairs right: far from both surfaces, which meet there.
    std::snprintf(wrong_point, sizeof wrong_point, "(%.9g %.9g %.9g) (%.9g %.9g) (%.9g %.9g)", v.f[0] + 0.5f,
                  v.f[1], v.f[2], v.f[3], v.f[4], v.f[5], v.f[6]);
    // Listed right, G's parameters 1 off: on F, far from G and G's point far from F's.
    std::snprintf(wrong_parameters, sizeof wrong_parameters, "(%.9g %.9g %.9g) (%.9g %.9g) (%.9g %.9g)", v.f[0],
                  v.f[1], v.f[2], v.f[3], v.f[4], v.f[5] + 1.0f, v.f[6]);
    const std::string data = dir.write("dados.txt", good + "\n" + wrong_point + "\n" + wrong_parameters + "\n");
    const RunResult result = run({"dados.txt", "--rejects", "r.tsv", "--report-json", "r.json"});
    ASSERT_EQ(result.exit_status, kExitDone) << result.err;
    const Reading r = read_independently(data);
    const std::string rejects = read_file_bytes(dir.file("r.tsv"));
    EXPECT_EQ(rejects, r.rejects);
    EXPECT_EQ(read_file_bytes(dir.file("r.json")), expected_json("dados.txt", r));
    // Each rejected line: line, reason, distance_f, distance_g, distance_fg, text.
    std::istringstream lines(rejects);
    std::string heading, line;
    std::getline(lines, heading);
    EXPECT_EQ(heading, "line\treason\tdistance_f\tdistance_g\tdistance_fg\ttext");
    struct Row {
        long line;
        std::string reason;
        double f, g, fg;
    };
    std::vector<Row> rows;
    while (std::getline(lines, line)) {
        Row row{};
        char reason[32];
        ASSERT_EQ(std::sscanf(line.c_str(), "%ld\t%31s\t%lf\t%lf\t%lf\t", &row.line, reason, &row.f, &row.g, &row.fg),
                  5)
            << line;
        row.reason = reason;
        rows.push_back(row);
    }
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].line, 2);
    EXPECT_EQ(rows[0].reason, "off_both");
    EXPECT_GT(rows[0].f, 0.4);
    EXPECT_GT(rows[0].g, 0.4);
    EXPECT_LT(rows[0].fg, 1e-4);  // the surfaces meet where the parameters point
    EXPECT_EQ(rows[1].line, 3);
    EXPECT_EQ(rows[1].reason, "off_g");
    EXPECT_LT(rows[1].f, 1e-4);
    EXPECT_GT(rows[1].fg, 0.9);  // the parameters point at places far apart
    EXPECT_NEAR(rows[1].fg, rows[1].g, 1e-6);  // the point is F's, so its distance to G is F's point's
    EXPECT_EQ(r.fg.line, 3);
}

// --- Incomplete lines --------------------------------------------------------

TEST_F(CheckReportRun, IncompletePiecesThatHoldTextAreListedAndFailStrict) {
    const std::string first = intersection_line(0.4), last = intersection_line(1.9);
    // The third line is checked with the values of the second: they pass.
    const Distances carried = distances_of(first);
    struct Case {
        const char* what;
        std::string line;  // the third line, between two true points
        bool listed;
    };
    const Case cases[] = {
        {"a word", "garbage", true},
        // NOTE: the program's number form has no NaN, so nothing converts.
        {"not a number", "(nan nan nan) (nan nan) (nan nan)", true},
        {"a line cut short", first.substr(0, first.find(')') + 1), true},
        {"blanks and tabs", " \t  ", false},
        {"an empty line", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("dados.txt", "(ponto inter)\n" + first + "\n" + c.line + "\r\n" + last + "\n");
        const RunResult result = run({"dados.txt", "--rejects", "r.tsv", "--strict", "--report-json", "r.json"});
        EXPECT_EQ(result.exit_status, c.listed ? kExitDataError : kExitDone) << result.err;
        std::string expected = "line\treason\tdistance_f\tdistance_g\tdistance_fg\ttext\n";
        if (c.listed) {
            expected += "3\tincomplete\t" + text_of(carried.f, false) + "\t" + text_of(carried.g, false) + "\t" +
                        text_of(carried.fg, false) + "\t" + c.line + "\n";
        }
        EXPECT_EQ(read_file_bytes(dir.file("r.tsv")), expected);
        const std::string json = read_file_bytes(dir.file("r.json"));
        EXPECT_EQ(json_value(json, "passed"), "3");
        EXPECT_EQ(json_value(json, "failed"), "0");
        EXPECT_EQ(json_value(json, "incomplete"), "1");
        const RunResult summary = run({"dados.txt", "--report"});
        EXPECT_EQ(summary.out.find("of them hold other text (listed as incomplete)") != std::string::npos, c.listed)
            << summary.out;
        // Without --strict the run ends as it always did.
        EXPECT_EQ(summary.exit_status, kExitDone);
    }
    // Text after a point that fails carries its values and fails with them:
    // counted by its failure, listed once, as incomplete.
    const std::string off_f = "(1 1 0) (0 0) (1 1)";
    const Distances failing = distances_of(off_f);
    dir.write("dados.txt", first + "\n" + off_f + "\ngarbage\n" + last + "\n");
    const RunResult result = run({"dados.txt", "--rejects", "r.tsv", "--report-json", "r.json"});
    ASSERT_EQ(result.exit_status, kExitDone) << result.err;
    const std::string distances = text_of(failing.f, false) + "\t" + text_of(failing.g, false) + "\t" +
                                  text_of(failing.fg, false) + "\t";
    EXPECT_EQ(read_file_bytes(dir.file("r.tsv")), "line\treason\tdistance_f\tdistance_g\tdistance_fg\ttext\n"
                                                  "2\toff_f\t" + distances + off_f + "\n"
                                                  "3\tincomplete\t" + distances + "garbage\n");
    const std::string json = read_file_bytes(dir.file("r.json"));
    EXPECT_EQ(json_value(json, "failed_off_f"), "2");
    EXPECT_EQ(json_value(json, "incomplete"), "1");
}

TEST_F(CheckReportRun, AFileWithoutOneWholePointNamesTheLineFormatWhenAnOptionIsGiven) {
    const std::string hint =
        "encontro: no line of dados.txt gave the seven numbers of a point; a line reads (x y z) (uF vF) (uG vG)\n";
    const std::string no_parentheses = "(ponto inter)\n1 2 3 4 5 6 7\n8 9 10 11 12 13 14\n";
    struct Case {
        const char* what;
        std::string content;
        std::vector<std::string> options;
        bool hinted;
    };
    const Case cases[] = {
        {"no parentheses, a report", no_parentheses, {"--report-json", "r.json"}, true},
        {"no parentheses, an option that reports nothing", no_parentheses, {"--threads", "1"}, true},
        {"no parentheses, an output", no_parentheses, {"-o", "out.png"}, true},
        {"no parentheses, following", no_parentheses, {"--follow"}, true},
        {"no parentheses, no option", no_parentheses, {}, false},
        {"words", "x=1 y=2 z=3\n", {"--report-json", "r.json"}, true},
        {"six numbers", "(1 2 3) (4 5) (6)\n", {"--rejects", "r.tsv"}, true},
        {"one whole point", no_parentheses + intersection_line(0.5) + "\n", {"--report-json", "r.json"}, false},
        {"an empty file", "", {"--report-json", "r.json"}, false},
        {"a header only", "(ponto inter)\n", {"--report-json", "r.json"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("dados.txt", c.content);
        std::vector<std::string> args = {"dados.txt"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const RunResult result = run(args);
        EXPECT_EQ(result.exit_status, kExitDone);
        EXPECT_EQ(result.err, c.hinted ? hint : "");
    }
    // Standard input is named so.
    dir.write("dados.txt", no_parentheses);
    RunOptions options;
    options.args = {"-", "--report-json", "r.json"};
    options.cwd = dir.path();
    options.stdin_file = dir.file("dados.txt");
    const RunResult piped = testing_support::run_encontro(options);
    EXPECT_EQ(piped.exit_status, kExitDone);
    EXPECT_EQ(piped.err, "encontro: no line of standard input gave the seven numbers of a point; a line reads "
                         "(x y z) (uF vF) (uG vG)\n");
}

// --- Comparing two files -----------------------------------------------------

// The lines of the bundled example, and the same without one of its ten loops
// (the one whose points have uF between 0.05 and 0.4).
struct ExampleFiles {
    std::string all, without_loop;
    std::vector<std::string> loop_lines;
};
ExampleFiles example_files() {
    ExampleFiles files;
    std::istringstream lines(read_file_bytes(std::string(ENCONTRO_SOURCE_DIR) + "/examples/dados.txt"));
    std::string line;
    bool header = true;
    while (std::getline(lines, line)) {
        files.all += line + "\n";
        float f[7];
        const bool point = !header && std::sscanf(line.c_str(), "(%f %f %f) (%f %f) (%f %f)", &f[0], &f[1], &f[2],
                                                  &f[3], &f[4], &f[5], &f[6]) == 7;
        header = false;
        if (point && f[3] > 0.05f && f[3] < 0.4f) files.loop_lines.push_back(line);
        else files.without_loop += line + "\n";
    }
    return files;
}

// The screen pixels of the points a file lists, as the default settings draw them
// (mouse off): their blocks in the 3D view and their pixels inside the domain windows.
std::vector<std::pair<int, int>> point_pixels_of(const std::string& content) {
    settings = Settings{};
    settings.mouse = 0;
    const PointPixelPlan plan = point_pixel_plan();
    std::vector<std::pair<int, int>> pixels;
    std::istringstream lines(content);
    std::string line;
    while (std::getline(lines, line)) {
        float f[7];
        if (std::sscanf(line.c_str(), "(%f %f %f) (%f %f) (%f %f)", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5],
                        &f[6]) != 7)
            continue;
        const PointPixels p = point_pixels(plan, surface_f_point(f[3], f[4]), f[3], f[4], f[5], f[6]);
        for (const ScreenPoint& s : p.view.pixels) pixels.emplace_back(s.sx, s.sy);
        const auto in_box = [](const PixelPoint& q, const DomainBox& b) {
            return b.a <= q.px && q.px <= b.c && b.b <= q.py && q.py <= b.d;
        };
        if (in_box(p.domain_f, plan.box_f)) pixels.emplace_back(p.domain_f.px, p.domain_f.py);
        if (in_box(p.domain_g, plan.box_g)) pixels.emplace_back(p.domain_g.px, p.domain_g.py);
    }
    settings = Settings{};
    return pixels;
}

TEST_F(CheckReportRun, TheCompareFilesPointsAreDrawnInLightGreenOverTheFirstFiles) {
    const ExampleFiles files = example_files();
    ASSERT_GT(files.loop_lines.size(), 100u);
    dir.write("dados.txt", files.all);
    dir.write("other.txt", files.without_loop);
    dir.write("one.txt", intersection_line(2.3) + "\n");
    ASSERT_EQ(run({"dados.txt"}, "first.png").exit_status, kExitDone);
    ASSERT_EQ(run({"one.txt"}, "frames.png").exit_status, kExitDone);
    const RunResult compared = run({"dados.txt", "--compare", "other.txt"}, "compared.png");
    ASSERT_EQ(compared.exit_status, kExitDone) << compared.err;
    EXPECT_EQ(compared.err, "");
    const Image first = read_png(dir.file("first.png")), frames = read_png(dir.file("frames.png")),
                shown = read_png(dir.file("compared.png"));
    ASSERT_TRUE(first.ok() && frames.ok() && shown.ok());
    std::vector<std::vector<bool>> green(shown.width, std::vector<bool>(shown.height, false));
    for (auto [x, y] : point_pixels_of(files.without_loop)) {
        if (x >= 0 && y >= 0 && x < shown.width && y < shown.height) green[x][y] = true;
    }
    // The domain windows' frames and zero lines (colour 8) are drawn again
    // with every point, over any point there: their pixels are left aside.
    long green_pixels = 0, yellow_pixels = 0;
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            if (frames.at(x, y) == 8) continue;
            if (green[x][y]) {
                ASSERT_EQ(shown.at(x, y), 10) << x << "," << y;
                ++green_pixels;
            } else {
                ASSERT_EQ(shown.at(x, y), first.at(x, y)) << x << "," << y;
                yellow_pixels += shown.at(x, y) == 14;
            }
        }
    }
    EXPECT_GT(green_pixels, 1000);
    // The loop the second file misses is still seen in the first file's colour.
    const std::vector<std::pair<int, int>> loop = point_pixels_of(
        std::accumulate(files.loop_lines.begin(), files.loop_lines.end(), std::string(),
                        [](const std::string& a, const std::string& b) { return a + b + "\n"; }));
    long loop_yellow = 0;
    std::vector<std::vector<bool>> counted(shown.width, std::vector<bool>(shown.height, false));
    for (auto [x, y] : loop) {
        if (counted[x][y] || green[x][y] || frames.at(x, y) == 8) continue;
        counted[x][y] = true;
        loop_yellow += shown.at(x, y) == 14;
    }
    EXPECT_GT(loop_yellow, 100);
    EXPECT_GE(yellow_pixels, loop_yellow);
}

// The expected report of a run with a compare file: the data file's report
// with the compare file's inside it, under "compare", indented one step more.
std::string expected_compared_json(const std::string& data_json, const std::string& compare_json) {
    std::string nested = compare_json.substr(0, compare_json.size() - 1);  // without its line end
    for (size_t at = nested.find('\n'); at != std::string::npos; at = nested.find('\n', at + 3)) {
        nested.replace(at, 1, "\n  ");
    }
    return data_json.substr(0, data_json.size() - 3) + ",\n  \"compare\": " + nested + "\n}\n";
}

TEST_F(CheckReportRun, TheCompareFilesWholeReportIsInTheJsonAndTheSummaryPutsTheTwoSideBySide) {
    const ExampleFiles files = example_files();
    const std::string data = dir.write("dados.txt", files.all);
    // The second file misses a loop and has two failures of its own.
    const std::string other = dir.write("other.txt", files.without_loop + "garbage\n(1 1 0) (0 0) (1 1)\n");
    const RunResult result = run({"dados.txt", "--compare", "other.txt", "--report-json", "r.json", "--rejects",
                                  "r.tsv", "--strict", "--report"});
    // The status, the rejects and --strict are the data file's.
    ASSERT_EQ(result.exit_status, kExitDone) << result.err;
    const Reading a = read_independently(data), b = read_independently(other);
    ASSERT_EQ(b.failed_lines.size(), 1u);
    ASSERT_EQ(b.incomplete_text_lines.size(), 1u);
    EXPECT_EQ(read_file_bytes(dir.file("r.tsv")), a.rejects);
    EXPECT_EQ(read_file_bytes(dir.file("r.json")),
              expected_compared_json(expected_json("dados.txt", a), expected_json("other.txt", b)));
    const std::string& out = result.out;
    const size_t compared = out.find("\nCompared: dados.txt (first) and other.txt (second)\n");
    ASSERT_NE(compared, std::string::npos) << out;
    EXPECT_EQ(out.rfind("Check of dados.txt: ", 0), 0u);  // the data file's summary first, as without
    char row[128];
    std::snprintf(row, sizeof row, "\n  %-21s %14ld %14ld\n", "points", a.points, b.points);
    EXPECT_NE(out.find(row, compared), std::string::npos) << out;
    std::snprintf(row, sizeof row, "\n  %-21s %14d %14zu\n", "failed", 0, b.failed_lines.size());
    EXPECT_NE(out.find(row, compared), std::string::npos) << out;

    // The compare file from standard input.
    RunOptions options;
    options.args = {"dados.txt", "--compare", "-", "--report-json", "r.json"};
    options.cwd = dir.path();
    options.stdin_file = other;
    options.env = {{"ENCONTRO_SNAPSHOT", dir.file("shot.png")}};
    const RunResult piped = testing_support::run_encontro(options);
    ASSERT_EQ(piped.exit_status, kExitDone) << piped.err;
    EXPECT_EQ(read_file_bytes(dir.file("r.json")),
              expected_compared_json(expected_json("dados.txt", a), expected_json("-", b)));
}

TEST_F(CheckReportRun, ACompareRunIsTheSameWithAnyThreadCountAndShowsOnlyTheDataFilesRejects) {
    const ExampleFiles files = example_files();
    dir.write("dados.txt", files.all);
    // A point of the compare file that fails, where it would be drawn in light red were it the data file's.
    dir.write("other.txt", files.without_loop + "(0 0 0) (0 0) (0 0)\n");
    std::string picture, json;
    for (const char* threads : {"1", "2", "8"}) {
        SCOPED_TRACE(threads);
        const RunResult result = run({"dados.txt", "--compare", "other.txt", "--threads", threads, "--report-json",
                                      "r.json", "--show-rejected"},
                                     "compared.png");
        ASSERT_EQ(result.exit_status, kExitDone) << result.err;
        const std::string shot = read_file_bytes(dir.file("compared.png")), report = read_file_bytes(dir.file("r.json"));
        if (picture.empty()) {
            picture = shot;
            json = report;
            const Image image = read_png(dir.file("compared.png"));
            ASSERT_TRUE(image.ok());
            EXPECT_EQ(testing_support::histogram(image)[12], 0);  // the data file has no failure to show
            EXPECT_NE(json.find("\n    \"failed\": 1,\n"), std::string::npos) << json;
        }
        EXPECT_EQ(shot, picture);
        EXPECT_EQ(report, json);
    }
}

TEST_F(CheckReportRun, AnInteractiveRunDrawsTheCompareFilesPointsAgainInLightGreen) {
    const ExampleFiles files = example_files();
    const std::string examples = std::string(ENCONTRO_SOURCE_DIR) + "/examples/";
    dir.write("encontro.cfg", read_file_bytes(examples + "encontro.cfg"));  // the mouse on
    dir.write("subdiv.txt", read_file_bytes(examples + "subdiv.txt"));
    dir.write("dados.txt", files.all);
    dir.write("other.txt", files.without_loop);
    ASSERT_EQ(run({"dados.txt", "--compare", "other.txt"}, "plain.png").exit_status, kExitDone);
    // Away from every point, a snapshot, a turn of the view, back Home: each
    // change draws the whole screen again from the points kept.
    dir.write("script.txt",
              "move 630 470\nsnap start.png\nmove 500 300\ndown left\nmove 540 280\nup left\nmove 630 470\n"
              "snap turned.png\nkey home\nsnap home.png\n");
    RunOptions options;
    options.args = {"dados.txt", "--compare", "other.txt", "--interactive"};
    options.cwd = dir.path();
    options.env = {{"ENCONTRO_SNAPSHOT", dir.file("end.png")}, {"ENCONTRO_INPUT", dir.file("script.txt")}};
    const RunResult result = testing_support::run_encontro(options);
    ASSERT_EQ(result.exit_status, kExitDone) << result.err;
    const std::string plain = read_file_bytes(dir.file("plain.png"));
    EXPECT_TRUE(read_file_bytes(dir.file("start.png")) == plain);
    EXPECT_TRUE(read_file_bytes(dir.file("home.png")) == plain) << "drawn again, the picture differs";
    const Image turned = read_png(dir.file("turned.png")), start = read_png(dir.file("start.png"));
    ASSERT_TRUE(turned.ok() && start.ok());
    EXPECT_NE(read_file_bytes(dir.file("turned.png")), plain);
    // Turned, the compare file's points are still light green, the missing loop still yellow.
    EXPECT_GT(testing_support::histogram(turned)[10], testing_support::histogram(start)[10] / 2);
    EXPECT_GT(testing_support::histogram(turned)[14], 100);
}

TEST_F(CheckReportRun, TheCoverageIsTheDataFilesOwnWhateverTheCompareFileHolds) {
    const ExampleFiles files = example_files();
    dir.write("dados.txt", files.without_loop);
    dir.write("other.txt", files.all);  // the loop the data file misses
    ASSERT_EQ(run({"dados.txt", "--coverage", "--report-json", "alone.json"}).exit_status, kExitDone);
    const RunResult compared = run({"dados.txt", "--coverage", "--compare", "other.txt", "--report-json", "r.json"});
    ASSERT_EQ(compared.exit_status, kExitDone) << compared.err;
    const std::string alone = read_file_bytes(dir.file("alone.json")), json = read_file_bytes(dir.file("r.json"));
    const size_t from_alone = alone.find("\n  \"coverage\": "), from = json.find("\n  \"coverage\": ");
    ASSERT_NE(from_alone, std::string::npos) << alone;
    ASSERT_NE(from, std::string::npos) << json;
    const std::string coverage_alone = alone.substr(from_alone, alone.rfind("\n}\n") - from_alone);
    const size_t compare_key = json.find(",\n  \"compare\": {");
    ASSERT_NE(compare_key, std::string::npos) << json;
    // Comparing, each component also says whether the file covers it; the figures are those of the file alone.
    std::string data_coverage = json.substr(from, compare_key - from);
    EXPECT_NE(data_coverage.find(", \"covered\": false}"), std::string::npos) << data_coverage;
    for (const std::string key : {", \"covered\": true", ", \"covered\": false", ", \"covered\": \"partly\""}) {
        for (size_t k; (k = data_coverage.find(key)) != std::string::npos;) data_coverage.erase(k, key.size());
    }
    EXPECT_EQ(data_coverage, coverage_alone);
    EXPECT_NE(coverage_alone.find("\"components_missed\": 1,"), std::string::npos) << coverage_alone;
}

TEST_F(CheckReportRun, ACompareFileThatCannotBeOpenedIsNamedBeforeAnythingIsDrawn) {
    dir.write("dados.txt", "(ponto inter)\n" + intersection_line(0.5) + "\n");
    ASSERT_EQ(::mkdir(dir.file("folder").c_str(), 0755), 0);
    struct Case {
        std::string compare, message;
    };
    const Case cases[] = {
        {"absent.txt", "encontro: cannot open the compare file absent.txt: No such file or directory\n"},
        {"folder", "encontro: cannot open the compare file folder: Is a directory\n"},
        {"no\x1b[2Jname", "encontro: cannot open the compare file no\\x1b[2Jname: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        const RunResult result = run({"dados.txt", "--compare", c.compare, "--report-json", "r.json"});
        EXPECT_EQ(result.exit_status, kExitUsage) << c.message;
        EXPECT_EQ(result.err, c.message);
        EXPECT_EQ(result.out, "");
        EXPECT_FALSE(exists(dir.file("shot.png"))) << c.message;
        EXPECT_FALSE(exists(dir.file("r.json"))) << c.message;
    }
}

TEST_F(CheckReportRun, ToleranceAndCompareValuesThatCannotBeUsedAreRefused) {
    dir.write("dados.txt", "(ponto inter)\n" + intersection_line(0.5) + "\n");
    dir.write("other.txt", "(ponto inter)\n");
    const std::string try_help = "Try 'encontro --help' for more information.\n";
    const std::string tolerance_problem = "encontro: option '--tolerance' needs a positive finite number, or two "
                                          "joined by a comma (F's,G's), not '";
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    std::vector<Case> cases;
    for (const char* value : {"0", "-0.1", "-0", "nan", "inf", "-inf", "1e999", "1e-400", "abc", "0.1x", " 0.1", "",
                              "0.1,", ",0.1", "0.1,0.2,0.3", "0.1;0.2", "0.1,0", "0,0.1", "0.1,nan"}) {
        cases.push_back({{"dados.txt", "--tolerance", value}, tolerance_problem + value + "'\n"});
    }
    cases.push_back({{"dados.txt", "--tolerance"}, "encontro: option '--tolerance' needs a value (T)\n"});
    cases.push_back({{"dados.txt", "--compare="}, "encontro: option '--compare' needs a file name\n"});
    cases.push_back({{"dados.txt", "--compare", "other.txt", "--report-json", "other.txt"},
                     "encontro: option '--report-json': 'other.txt' is the file of '--compare'\n"});
    cases.push_back(
        {{"-", "--compare", "-"}, "encontro: option '--compare': standard input is already the data file\n"});
    for (const Case& c : cases) {
        const RunResult result = run(c.args);
        EXPECT_EQ(result.exit_status, kExitUsage) << c.message;
        EXPECT_EQ(result.err, c.message + try_help);
        EXPECT_FALSE(exists(dir.file("shot.png"))) << c.message;
    }
    // Usable values: the smallest positive double, hexadecimal, an exponent.
    for (const char* value : {"4.9406564584124654e-324", "0x1p-3", "1e-6,2E-3", "7"}) {
        const RunResult result = run({"dados.txt", "--tolerance", value, "--report-json", "r.json"});
        EXPECT_EQ(result.exit_status, kExitDone) << value << result.err;
    }
}

// --- The page of these options ---------------------------------------------

// The page quotes what the program prints: its file with incomplete lines and
// their rejects, the summary under other tolerances, the hint, the comparison
// (without and with coverage).
TEST_F(CheckReportRun, TheCheckingPageShowsWhatTheProgramPrints) {
    const std::string page = read_file_bytes(std::string(ENCONTRO_SOURCE_DIR) + "/docs/checking.md");
    ASSERT_FALSE(page.empty());
    const ExampleFiles files = example_files();
    dir.write("dados.txt", files.all);
    dir.write("sem_laco.txt", files.without_loop);

    const std::string opening = "A file with incomplete lines (`linhas.txt`):\n\n```\n";
    const size_t start = page.find(opening);
    ASSERT_NE(start, std::string::npos);
    const size_t data_start = start + opening.size();
    dir.write("linhas.txt", page.substr(data_start, page.find("```\n", data_start) - data_start));
    const RunResult rejects = run({"--rejects", "-", "--strict", "-o", "out.png", "linhas.txt"});
    EXPECT_EQ(rejects.exit_status, kExitDataError);
    EXPECT_NE(page.find("$ encontro --rejects - --strict -o out.png linhas.txt\n" + rejects.out + "```\n"),
              std::string::npos)
        << rejects.out;

    const RunResult tolerance = run({"--tolerance", "1e-5,1e-6", "--report", "-o", "out.png", "dados.txt"});
    ASSERT_EQ(tolerance.exit_status, kExitDone);
    const std::string head = tolerance.out.substr(0, tolerance.out.find("\n\n") + 1);  // up to the decades
    EXPECT_NE(page.find("$ encontro --tolerance 1e-5,1e-6 --report -o out.png dados.txt\n" + head + "```\n"),
              std::string::npos)
        << head;

    dir.write("sem_parenteses.txt", "-2.838464 -0.002229 0.537125 -3.140807 -2.569156 -2.838464 -0.002229\n");
    const RunResult hinted = run({"--report-json", "r.json", "sem_parenteses.txt"});
    ASSERT_FALSE(hinted.err.empty());
    EXPECT_NE(page.find("```\n" + hinted.err + "```\n"), std::string::npos) << hinted.err;

    const RunResult compared = run({"--compare", "sem_laco.txt", "--report", "dados.txt"});
    ASSERT_EQ(compared.exit_status, kExitDone);
    const std::string comparison = compared.out.substr(compared.out.find("Compared: "));
    EXPECT_NE(page.find("```\n" + comparison + "```\n"), std::string::npos) << comparison;
    // With coverage: the comparison goes on with both coverages and the loop the second file misses.
    const RunResult covered = run({"--compare", "sem_laco.txt", "--coverage", "--report", "dados.txt"});
    ASSERT_EQ(covered.exit_status, kExitDone);
    const std::string both = covered.out.substr(covered.out.find("Compared: "));
    ASSERT_EQ(both.rfind(comparison.substr(0, comparison.size() - 1), 0), 0u) << both;  // the same table, then more
    EXPECT_NE(page.find("```\n" + both + "```\n"), std::string::npos) << both;

    const RunResult absent = run({"--compare", "new.txt", "dados.txt"});
    EXPECT_NE(page.find("```\n" + absent.err + "```\n"), std::string::npos) << absent.err;
}

}  // namespace
