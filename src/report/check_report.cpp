// The check report: counts, distances and decades of every checked point, the
// rejects streamed to a temporary file, and the three ways of writing it out.
// Depends on the point stage's observer record and the platform's atomic write.
#include "report/check_report.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "base/extended.h"
#include "base/shown_text.h"
#include "coverage/coverage.h"
#include "coverage/coverage_report.h"
#include "config/run_options.h"
#include "datafiles/line_scanner.h"
#include "datafiles/point_check.h"
#include "platform/system/atomic_file.h"

namespace {

constexpr int kNotANumberDecade = 14;
constexpr int kAtLeastOneDecade = 13;
constexpr int kBarWidth = 24;  // characters of the longest bar in the summary

// Every distance to one surface.
struct DistanceTally {
    Extended max = -1;    // the largest distance that is a number; -1 before the first
    double max_nearest = -1; // its nearest double
    int64_t max_line = 0;    // the first line where it occurs
    uint64_t decades[kDistanceDecades] = {};
    bool has_max() const { return max >= 0; }
};

struct CheckReport {
    const char* data_file = "";
    bool header = false;
    int64_t lines = 0;
    uint64_t points = 0;
    uint64_t passed = 0;
    uint64_t off_f = 0;
    uint64_t off_g = 0;
    uint64_t off_both = 0;
    uint64_t not_a_number = 0;
    uint64_t incomplete = 0;
    bool interrupted = false;  // a caught signal ended the run: the counts cover what was read
    // Incomplete pieces that hold more than white space: listed in the
    // rejects as incomplete, whether the carried values pass or fail.
    uint64_t incomplete_text = 0;
    DistanceTally f, g, fg;
};

// The data file's report, and the compare file's when there is one; points
// are counted into the one of the file being read.
CheckReport data_report;
CheckReport compare_report;
bool comparing = false;  // a compare file was read
CheckReport* counting = &data_report;
// The rejects as they come, when asked for; reject_error: why the file could not be made.
std::FILE* rejects_stream = nullptr;
std::string reject_error;
// What other parts of the run add to the reports.
ReportSection added_section;

uint64_t failed_count(const CheckReport& report) {
    return report.off_f + report.off_g + report.off_both + report.not_a_number;
}

// The decades' lower ends, ascending: the smallest Extended not below
// 10^-12, 10^-11, ..., 10^-1.
Extended decade_bounds[12];

// NOTE: the decade of every distance is wanted beside the check of every
// point, so it is found from the binary exponent of the distance's nearest
// double: a binade [2^e, 2^(e+1)) of doubles holds at most one bound's nearest
// double, so the decade is the count of bounds below the binade, plus one when
// the distance is above that bound. Rounding to double keeps the order, so
// only a distance whose double equals the bound's needs the exact comparison.
constexpr int kLowestBinade = -64;  // binades below lie under 10^-12: decade 0
struct Binade {
    double bound;             // the nearest double of the decade bound inside the binade, or infinity
    Extended exact_bound;  // that bound
    int decades_below;        // bounds whose nearest double lies below the binade
};
Binade binades[-kLowestBinade];  // e = kLowestBinade .. -1
bool decade_tables_made = false;

void make_decade_tables() {
    if (decade_tables_made) return;
    // The first Extended at or above 10^-k, so that d >= bound is exactly d >= 10^-k.
    for (int k = 1; k <= 12; ++k) decade_bounds[12 - k] = extended_at_or_above_tenth_power(k);
    for (int e = kLowestBinade; e < 0; ++e) {
        const double low = std::ldexp(1.0, e), high = std::ldexp(1.0, e + 1);
        Binade& binade = binades[e - kLowestBinade];
        binade.bound = std::numeric_limits<double>::infinity();
        binade.exact_bound = extended_infinity();
        binade.decades_below = 0;
        for (const Extended bound : decade_bounds) {
            const double nearest = static_cast<double>(bound);
            if (nearest < low) ++binade.decades_below;
            if (nearest >= low && nearest < high) {
                binade.bound = nearest;
                binade.exact_bound = bound;
            }
        }
    }
    decade_tables_made = true;
}

// The decade of a distance (see distance_decade), given its nearest double.
inline int decade_of(const Extended& distance, double nearest) {
    // NOTE: the bits of a double that is not negative order as the double
    // does, and every NaN's lie above those of 1: one comparison sends NaN,
    // 1 and above (and what rounds to 1) aside, another the tiny distances.
    const uint64_t bits = std::bit_cast<uint64_t>(nearest);
    constexpr uint64_t kOne = 0x3FF0000000000000u;
    constexpr uint64_t kLowest = static_cast<uint64_t>(1023 + kLowestBinade) << 52;
    if (bits >= kOne) {
        if (extended_isnan(distance)) return kNotANumberDecade;
        return distance >= 1 ? kAtLeastOneDecade : kAtLeastOneDecade - 1;
    }
    if (bits < kLowest) return 0;  // 0 and the tiny distances
    const Binade& binade = binades[(bits >> 52) - (1023 + kLowestBinade)];
    int decade = binade.decades_below + (nearest > binade.bound ? 1 : 0);
    if (nearest == binade.bound) decade += distance >= binade.exact_bound ? 1 : 0;
    return decade;
}

// Counts a distance, given with its nearest double.
inline void tally_distance(DistanceTally& tally, const Extended& distance, double nearest, int64_t line) {
    // NOTE: the nearest double settles the decade and, but for ties, the
    // comparison with the largest so far; the extended value is read only then.
    ++tally.decades[decade_of(distance, nearest)];
    // A NaN is never larger.
    if (nearest >= tally.max_nearest && (nearest > tally.max_nearest || distance > tally.max)) {
        tally.max = distance;
        tally.max_nearest = nearest;
        tally.max_line = line;
    }
}

// A positive number as the shortest text that reads back as the same double.
std::string shortest_number(double value) {
    char text[64];
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) break;
    }
    return text;
}

const char* reason_name(CheckFailure failure) {
    switch (failure) {
        case CheckFailure::off_f: return "off_f";
        case CheckFailure::off_g: return "off_g";
        case CheckFailure::off_both: return "off_both";
        case CheckFailure::not_a_number: return "not_a_number";
        case CheckFailure::none: break;
    }
    return "none";
}

// A distance as the rejects and the JSON give it: 17 significant digits of the
// extended value, or nan. NOTE: JSON has no infinity; 1e999 is a JSON number
// that readers take as one.
std::string exact_distance(Extended distance, bool for_json) {
    if (extended_isnan(distance)) return "nan";
    if (extended_isinf(distance) && for_json) return "1e999";
    char text[64];
    std::snprintf(text, sizeof text, "%.17Lg", printable(distance));
    return text;
}

// The piece without its line end (LF, or CR LF).
size_t length_without_line_end(const char* text, size_t length) {
    if (length > 0 && text[length - 1] == '\n') {
        --length;
        if (length > 0 && text[length - 1] == '\r') --length;
    }
    return length;
}

void write_reject(const CheckedPoint& point, const char* reason) {
    std::fprintf(rejects_stream, "%" PRId64 "\t%s\t%s\t%s\t%s\t", point.line, reason,
                 exact_distance(point.check.distance_f, false).c_str(),
                 exact_distance(point.check.distance_g, false).c_str(),
                 exact_distance(point.check.distance_fg, false).c_str());
    // NOTE: the text is escaped as messages are (a byte outside printable
    // ASCII as \xHH, a backslash as \\), so that a tab in it cannot start
    // another column and no control byte reaches a terminal that shows the file.
    const std::string text = shown_text(std::string_view(point.text, length_without_line_end(point.text, point.length)));
    std::fwrite(text.data(), 1, text.size(), rejects_stream);
    std::fputc('\n', rejects_stream);
}

// A text as a JSON string: quotes, backslashes and control bytes escaped; bytes
// that are not UTF-8 become U+FFFD, so the report stays valid JSON.
std::string json_string(const char* text) {
    std::string out = "\"";
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0) {
        const unsigned char c = *p;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++p;
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
            ++p;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++p;
        } else {
            // The length of a well-formed sequence starting here, or 0.
            int length = 0;
            if (c >= 0xC2 && c <= 0xDF) length = 2;
            else if (c >= 0xE0 && c <= 0xEF) length = 3;
            else if (c >= 0xF0 && c <= 0xF4) length = 4;
            for (int i = 1; i < length; ++i) {
                if ((p[i] & 0xC0) != 0x80) length = 0;
            }
            // Overlong forms, surrogates and code points beyond U+10FFFF.
            if (length == 3 && ((c == 0xE0 && p[1] < 0xA0) || (c == 0xED && p[1] >= 0xA0))) length = 0;
            if (length == 4 && ((c == 0xF0 && p[1] < 0x90) || (c == 0xF4 && p[1] >= 0x90))) length = 0;
            if (length == 0) {
                out += "\xEF\xBF\xBD";
                ++p;
            } else {
                out.append(reinterpret_cast<const char*>(p), static_cast<size_t>(length));
                p += length;
            }
        }
    }
    return out + "\"";
}

void write_distance_json(std::FILE* out, const std::string& indent, const char* key, const DistanceTally& tally) {
    if (tally.has_max()) {
        std::fprintf(out, "%s\"%s\": {\"max\": %s, \"max_line\": %" PRId64 ", \"decades\": {", indent.c_str(), key,
                     exact_distance(tally.max, true).c_str(), tally.max_line);
    } else {
        std::fprintf(out, "%s\"%s\": {\"max\": null, \"max_line\": null, \"decades\": {", indent.c_str(), key);
    }
    for (int decade = 0; decade < kDistanceDecades; ++decade) {
        std::fprintf(out, "%s\"%s\": %" PRIu64, decade == 0 ? "" : ", ", decade_key(decade), tally.decades[decade]);
    }
    std::fprintf(out, "}}");
}

// The tolerance as the JSON gives it: one number when F's and G's are the same.
std::string tolerance_json() {
    const CheckTolerance& tolerance = check_tolerance();
    if (tolerance.f == tolerance.g) return shortest_number(tolerance.f);
    return "{\"f\": " + shortest_number(tolerance.f) + ", \"g\": " + shortest_number(tolerance.g) + "}";
}

// One file's report as a JSON object, its keys at indent, without a line end
// after its closing brace.
void write_report_object(std::FILE* out, const CheckReport& report, ReportedFile file, const std::string& indent) {
    const char* in = indent.c_str();
    std::fprintf(out, "{\n");
    std::fprintf(out, "%s\"data_file\": %s,\n", in, json_string(report.data_file).c_str());
    std::fprintf(out, "%s\"header\": %s,\n", in, report.header ? "true" : "false");
    std::fprintf(out, "%s\"lines\": %" PRId64 ",\n", in, report.lines);
    std::fprintf(out, "%s\"points\": %" PRIu64 ",\n", in, report.points);
    std::fprintf(out, "%s\"passed\": %" PRIu64 ",\n", in, report.passed);
    std::fprintf(out, "%s\"failed\": %" PRIu64 ",\n", in, failed_count(report));
    std::fprintf(out, "%s\"failed_off_f\": %" PRIu64 ",\n", in, report.off_f);
    std::fprintf(out, "%s\"failed_off_g\": %" PRIu64 ",\n", in, report.off_g);
    std::fprintf(out, "%s\"failed_off_both\": %" PRIu64 ",\n", in, report.off_both);
    std::fprintf(out, "%s\"failed_not_a_number\": %" PRIu64 ",\n", in, report.not_a_number);
    std::fprintf(out, "%s\"incomplete\": %" PRIu64 ",\n", in, report.incomplete);
    std::fprintf(out, "%s\"interrupted\": %s,\n", in, report.interrupted ? "true" : "false");
    // The default is the double 0.1, read back from its shortest text.
    std::fprintf(out, "%s\"tolerance\": %s,\n", in, tolerance_json().c_str());
    write_distance_json(out, indent, "distance_f", report.f);
    std::fprintf(out, ",\n");
    write_distance_json(out, indent, "distance_g", report.g);
    std::fprintf(out, ",\n");
    write_distance_json(out, indent, "distance_fg", report.fg);
    if (coverage_started() && (file == ReportedFile::data || compare_coverage_started())) {
        // NOTE: with a compare file each file's components say whether its points cover them.
        std::fprintf(out, ",\n");
        write_coverage_json(out, file == ReportedFile::data ? coverage_figures() : compare_coverage_figures(), indent,
                            comparing);
    }
    if (added_section.json_keys != nullptr) added_section.json_keys(out, file, in);
    if (file == ReportedFile::data && comparing) {
        std::fprintf(out, ",\n%s\"compare\": ", in);
        write_report_object(out, compare_report, ReportedFile::compare, indent + "  ");
    }
    std::fprintf(out, "\n%s}", indent.substr(2).c_str());
}

bool write_json(std::FILE* out) {
    write_report_object(out, data_report, ReportedFile::data, "  ");
    std::fprintf(out, "\n");
    return std::ferror(out) == 0;
}

// A bar of count against the largest count, at least one mark when count > 0.
std::string bar(uint64_t count, uint64_t largest) {
    if (count == 0 || largest == 0) return "";
    const uint64_t marks = (count * kBarWidth + largest - 1) / largest;
    return std::string(static_cast<size_t>(marks), '#');
}

// The worst of a tally as the summary shows it.
std::string worst_text(const DistanceTally& tally) {
    if (!tally.has_max()) return "none";
    char text[64];
    std::snprintf(text, sizeof text, "%.3Lg", printable(tally.max));
    return text;
}

void write_worst(std::FILE* out, const char* label, const DistanceTally& tally) {
    if (tally.has_max()) {
        std::fprintf(out, "  %-19s  %s at line %" PRId64 "\n", label, worst_text(tally).c_str(), tally.max_line);
    } else {
        std::fprintf(out, "  %-19s  none (no distance is a number)\n", label);
    }
}

// The rule the tolerance in force makes, as the summary says it.
std::string passing_rule() {
    const CheckTolerance& tolerance = check_tolerance();
    if (tolerance.f == tolerance.g) return "(a point passes when both are below " + shortest_number(tolerance.f) + ")";
    return "(a point passes when its distance to F is below " + shortest_number(tolerance.f) + " and to G below " +
           shortest_number(tolerance.g) + ")";
}

void write_file_summary(std::FILE* out, const CheckReport& report, ReportedFile file) {
    std::fprintf(out, "Check of %s: %" PRId64 " lines%s, %" PRIu64 " points\n", shown_text(report.data_file).c_str(),
                 report.lines,
                 report.header ? " (line 1 a header)" : "", report.points);
    std::fprintf(out, "  passed      %12" PRIu64 "\n", report.passed);
    std::fprintf(out,
                 "  failed      %12" PRIu64 "   off F only %" PRIu64 ", off G only %" PRIu64 ", off both %" PRIu64
                 ", not a number %" PRIu64 "\n",
                 failed_count(report), report.off_f, report.off_g, report.off_both, report.not_a_number);
    std::fprintf(out, "  incomplete  %12" PRIu64 "   fewer than seven numbers, the others carried over\n",
                 report.incomplete);
    if (report.incomplete_text > 0) {
        std::fprintf(out, "              %12" PRIu64 "   of them hold other text (listed as incomplete)\n",
                     report.incomplete_text);
    }
    if (report.interrupted) {
        std::fprintf(out, "  interrupted: the run was ended by a signal; the counts cover what was read\n");
    }
    write_worst(out, "worst distance to F", report.f);
    write_worst(out, "worst distance to G", report.g);
    write_worst(out, "worst F to G", report.fg);
    std::fprintf(out, "  %s\n\n", passing_rule().c_str());
    uint64_t largest = 0;
    for (int decade = 0; decade < kDistanceDecades; ++decade) {
        if (report.f.decades[decade] > largest) largest = report.f.decades[decade];
        if (report.g.decades[decade] > largest) largest = report.g.decades[decade];
    }
    std::fprintf(out, "  %-7s %-*s %10s   %s\n", "decade", kBarWidth, "distance to F", "", "distance to G");
    for (int decade = 0; decade < kDistanceDecades; ++decade) {
        const uint64_t f = report.f.decades[decade], g = report.g.decades[decade];
        std::fprintf(out, "  %-7s %-*s %10" PRIu64 "   %-*s %10" PRIu64 "\n", decade_key(decade), kBarWidth,
                     bar(f, largest).c_str(), f, kBarWidth, bar(g, largest).c_str(), g);
    }
    if (file == ReportedFile::data && coverage_started()) {
        std::fprintf(out, "\n");
        write_coverage_summary(out, coverage_figures());
    }
    if (added_section.summary_lines != nullptr) added_section.summary_lines(out, file);
}

// The two files side by side, after the data file's summary.
void write_comparison(std::FILE* out) {
    const CheckReport& a = data_report;
    const CheckReport& b = compare_report;
    std::fprintf(out, "\nCompared: %s (first) and %s (second)\n", shown_text(a.data_file).c_str(),
                 shown_text(b.data_file).c_str());
    std::fprintf(out, "  %-21s %14s %14s\n", "", "first", "second");
    auto count_row = [out](const char* label, uint64_t first, uint64_t second) {
        std::fprintf(out, "  %-21s %14" PRIu64 " %14" PRIu64 "\n", label, first, second);
    };
    auto worst_row = [out](const char* label, const DistanceTally& first, const DistanceTally& second) {
        std::fprintf(out, "  %-21s %14s %14s\n", label, worst_text(first).c_str(), worst_text(second).c_str());
    };
    std::fprintf(out, "  %-21s %14" PRId64 " %14" PRId64 "\n", "lines", a.lines, b.lines);
    count_row("points", a.points, b.points);
    count_row("passed", a.passed, b.passed);
    count_row("failed", failed_count(a), failed_count(b));
    count_row("incomplete", a.incomplete, b.incomplete);
    worst_row("worst distance to F", a.f, b.f);
    worst_row("worst distance to G", a.g, b.g);
    worst_row("worst F to G", a.fg, b.fg);
    if (coverage_started() && compare_coverage_started()) {
        const CoverageFigures& first = coverage_figures();
        std::fprintf(out, "  Coverage within %g\n", first.radius);
        write_coverage_comparison(out, first, compare_coverage_figures());
    }
    if (added_section.comparison_lines != nullptr) added_section.comparison_lines(out);
}

bool write_summary(std::FILE* out) {
    write_file_summary(out, data_report, ReportedFile::data);
    if (comparing) write_comparison(out);
    return std::ferror(out) == 0;
}

// Copies the rejects' temporary file to out.
bool copy_rejects(std::FILE* out) {
    if (std::fflush(rejects_stream) != 0 || std::ferror(rejects_stream) != 0) return false;
    std::rewind(rejects_stream);
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, rejects_stream)) > 0) {
        if (std::fwrite(buffer, 1, got, out) != got) return false;
    }
    return std::ferror(rejects_stream) == 0 && std::ferror(out) == 0;
}

// Writes a report to file ("-": standard output); on failure names it and the reason on stderr.
bool write_report_file(const char* what, const char* file, const std::function<bool(std::FILE*)>& fill) {
    std::string error;
    bool written;
    if (std::strcmp(file, "-") == 0) {
        errno = 0;
        written = fill(stdout) && std::fflush(stdout) == 0;
        if (!written) error = errno != 0 ? std::strerror(errno) : "write error";
    } else {
        written = platform::write_file_atomically(file, fill, &error);
    }
    if (!written) {
        std::fprintf(stderr, "encontro: cannot write %s %s: %s\n", what,
                     std::strcmp(file, "-") == 0 ? "to standard output" : shown_text(file).c_str(), error.c_str());
    }
    return written;
}

// Counts a point that failed by its reason and writes it to the rejects
// (unless it is listed already).
// NOTE: kept out of count_checked_point, which then needs no frame of its own.
[[gnu::noinline]] void count_failure(CheckReport& report, const CheckedPoint& point, bool listed) {
    const CheckFailure failure = failure_of(point.check);
    switch (failure) {
        case CheckFailure::off_f: ++report.off_f; break;
        case CheckFailure::off_g: ++report.off_g; break;
        case CheckFailure::off_both: ++report.off_both; break;
        case CheckFailure::not_a_number: ++report.not_a_number; break;
        case CheckFailure::none: break;  // a failed check always has a reason
    }
    if (!listed && rejects_stream != nullptr && &report == &data_report) write_reject(point, reason_name(failure));
}

// True when the piece holds a byte that is not white space (a NUL byte too).
bool holds_text(const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (!is_scan_space(text[i])) return true;
    }
    return false;
}

// Counts a piece that supplied fewer than seven numbers. One that holds text
// (a word, a "nan", a line cut short) is what its writer got wrong, whether
// or not the carried values pass: it is listed in the rejects as incomplete.
// True when it was; a blank piece that fails is listed by its failure.
[[gnu::noinline]] bool count_incomplete(CheckReport& report, const CheckedPoint& point) {
    ++report.incomplete;
    if (!holds_text(point.text, point.length)) return false;
    ++report.incomplete_text;
    if (rejects_stream != nullptr && &report == &data_report) write_reject(point, "incomplete");
    return true;
}

}  // namespace

int distance_decade(Extended distance) {
    make_decade_tables();
    return decade_of(distance, static_cast<double>(distance));
}

const char* decade_key(int decade) {
    static const char* const kKeys[kDistanceDecades] = {"<1e-12", "1e-12", "1e-11", "1e-10", "1e-9",
                                                        "1e-8",   "1e-7",  "1e-6",  "1e-5",  "1e-4",
                                                        "1e-3",   "1e-2",  "1e-1",  ">=1",   "nan"};
    return decade >= 0 && decade < kDistanceDecades ? kKeys[decade] : "";
}

Extended decade_lower_bound(int k) {
    make_decade_tables();
    return k >= 1 && k <= 12 ? decade_bounds[12 - k] : 0;
}

void start_check_report(const RunOptions& options) {
    data_report = CheckReport{};
    data_report.data_file = options.data_file;
    compare_report = CheckReport{};
    comparing = false;
    counting = &data_report;
    make_decade_tables();  // before any point
    if (options.rejects == nullptr) return;
    errno = 0;
    rejects_stream = platform::open_spool_file();
    if (rejects_stream == nullptr) {
        reject_error = std::string("no temporary file: ") + (errno != 0 ? std::strerror(errno) : "unknown error");
        return;
    }
    std::fputs("line\treason\tdistance_f\tdistance_g\tdistance_fg\ttext\n", rejects_stream);
}

void count_checked_point(const CheckedPoint& point) {
    CheckReport& report = *counting;
    ++report.points;
    tally_distance(report.f, point.check.distance_f, point.check.nearest_f, point.line);
    tally_distance(report.g, point.check.distance_g, point.check.nearest_g, point.line);
    tally_distance(report.fg, point.check.distance_fg, point.check.nearest_fg, point.line);
    const bool listed = point.fields < 7 && count_incomplete(report, point);
    if (point.check.passed) ++report.passed;
    else count_failure(report, point, listed);
}

void end_check_report(const PointFileSummary& summary) {
    counting->header = summary.header;
    counting->lines = summary.lines;
}

void start_compare_report(const char* file_name) {
    compare_report = CheckReport{};
    compare_report.data_file = file_name;
    comparing = true;
    counting = &compare_report;
}

void end_compare_report(const PointFileSummary& summary) {
    end_check_report(summary);
    counting = &data_report;
}

void set_report_section(const ReportSection& section) { added_section = section; }

ReportedFile counted_file() { return counting == &compare_report ? ReportedFile::compare : ReportedFile::data; }

bool check_report_has_failures() { return failed_count(data_report) > 0; }

bool check_report_has_incomplete_text() { return data_report.incomplete_text > 0; }

void mark_check_report_interrupted() { counting->interrupted = true; }

bool write_check_reports(const RunOptions& options) {
    bool written = true;
    if (options.rejects != nullptr) {
        if (rejects_stream == nullptr) {
            std::fprintf(stderr, "encontro: cannot write rejects %s: %s\n", shown_text(options.rejects).c_str(),
                         reject_error.c_str());
            written = false;
        } else {
            written = write_report_file("rejects", options.rejects, copy_rejects) && written;
            std::fclose(rejects_stream);
            rejects_stream = nullptr;
        }
    }
    if (options.report) written = write_report_file("the check summary", "-", write_summary) && written;
    if (options.report_json != nullptr) {
        written = write_report_file("report", options.report_json, write_json) && written;
    }
    return written;
}

namespace {

// What a writer of the report writes, as text.
std::string written_text(bool (*fill)(std::FILE*)) {
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    if (out == nullptr) return {};
    fill(out);
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

}  // namespace

std::string check_report_json_so_far() { return written_text(write_json); }

std::string check_report_summary_so_far() { return written_text(write_summary); }
