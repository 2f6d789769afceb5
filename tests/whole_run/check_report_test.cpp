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
#include <limits>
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
    Tally f, g;
    std::string rejects = "line\treason\tdistance_f\tdistance_g\ttext\n";
    std::vector<long> failed_lines;
};

long double diff(float listed, double surface) {
    return std::fabs(static_cast<long double>(listed) - static_cast<long double>(surface));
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

// Reads the file as the old program did: 200-byte fgets pieces scanned with sscanf.
Reading read_independently(const std::string& path) {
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
        add(r.f, df, this_line);
        add(r.g, dg, this_line);
        const char* reason = nullptr;
        const long double tolerance = 0.1;  // the double 0.1
        if (std::isnan(df) || std::isnan(dg)) {
            reason = "not_a_number";
            ++r.nan;
        } else if (df >= tolerance && dg >= tolerance) {
            reason = "off_both";
            ++r.off_both;
        } else if (df >= tolerance) {
            reason = "off_f";
            ++r.off_f;
        } else if (dg >= tolerance) {
            reason = "off_g";
            ++r.off_g;
        } else {
            ++r.passed;
        }
        if (reason != nullptr) {
            std::string text(piece, length);
            if (!text.empty() && text.back() == '\n') text.pop_back();
            if (!text.empty() && text.back() == '\r') text.pop_back();
            r.rejects += std::to_string(this_line) + "\t" + reason + "\t" + text_of(df, false) + "\t" +
                         text_of(dg, false) + "\t" + text + "\n";
            r.failed_lines.push_back(this_line);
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

std::string expected_json(const std::string& name, const Reading& r) {
    const long failed = r.off_f + r.off_g + r.off_both + r.nan;
    auto count = [](const char* key, long n) { return std::string("  \"") + key + "\": " + std::to_string(n) + ",\n"; };
    return "{\n  \"data_file\": \"" + name + "\",\n  \"header\": " + (r.header ? "true" : "false") + ",\n" +
           count("lines", r.lines) + count("points", r.points) + count("passed", r.passed) +
           count("failed", failed) + count("failed_off_f", r.off_f) + count("failed_off_g", r.off_g) +
           count("failed_off_both", r.off_both) + count("failed_not_a_number", r.nan) +
           count("incomplete", r.incomplete) + "  \"interrupted\": false,\n  \"tolerance\": 0.1,\n" + tally_json("distance_f", r.f, false) +
           tally_json("distance_g", r.g, true) + "}\n";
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
    EXPECT_NE(r.rejects.find("2\toff_both\tinf\tinf\t(1e39 0 0)"), std::string::npos);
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

}  // namespace
