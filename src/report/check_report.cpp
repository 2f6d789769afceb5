// The check report: counts, distances and decades of every checked point, the
// rejects streamed to a temporary file, and the three ways of writing it out.
// Depends on the point stage's observer record and the platform's atomic write.
#include "report/check_report.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cfenv>
#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "base/shown_text.h"
#include "coverage/coverage.h"
#include "coverage/coverage_report.h"
#include "config/run_options.h"
#include "platform/system/atomic_file.h"

namespace {

constexpr int kNotANumberDecade = 14;
constexpr int kAtLeastOneDecade = 13;
constexpr int kBarWidth = 24;  // characters of the longest bar in the summary

// Every distance to one surface.
struct DistanceTally {
    long double max = -1;    // the largest distance that is a number; -1 before the first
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
    DistanceTally f, g;
};

CheckReport report;
// The rejects as they come, when asked for; reject_error: why the file could not be made.
std::FILE* rejects_stream = nullptr;
std::string reject_error;

uint64_t failed_count() { return report.off_f + report.off_g + report.off_both + report.not_a_number; }

// The decades' lower ends, ascending: the smallest long double not below
// 10^-12, 10^-11, ..., 10^-1.
long double decade_bounds[12];

// NOTE: the decade of every distance is wanted beside the check of every
// point, so it is found from the binary exponent of the distance's nearest
// double: a binade [2^e, 2^(e+1)) of doubles holds at most one bound's nearest
// double, so the decade is the count of bounds below the binade, plus one when
// the distance is above that bound. Rounding to double keeps the order, so
// only a distance whose double equals the bound's needs the exact comparison.
constexpr int kLowestBinade = -64;  // binades below lie under 10^-12: decade 0
struct Binade {
    double bound;             // the nearest double of the decade bound inside the binade, or infinity
    long double exact_bound;  // that bound
    int decades_below;        // bounds whose nearest double lies below the binade
};
Binade binades[-kLowestBinade];  // e = kLowestBinade .. -1
bool decade_tables_made = false;

void make_decade_tables() {
    if (decade_tables_made) return;
    // NOTE: 1e-k is not exact in binary; read with upward rounding it gives
    // the first long double at or above 10^-k, so the comparison d >= bound
    // is exactly d >= 10^-k.
    const int old_rounding = std::fegetround();
    std::fesetround(FE_UPWARD);
    for (int k = 1; k <= 12; ++k) {
        const std::string power = "1e-" + std::to_string(k);
        decade_bounds[12 - k] = std::strtold(power.c_str(), nullptr);
    }
    std::fesetround(old_rounding);
    for (int e = kLowestBinade; e < 0; ++e) {
        const double low = std::ldexp(1.0, e), high = std::ldexp(1.0, e + 1);
        Binade& binade = binades[e - kLowestBinade];
        binade.bound = std::numeric_limits<double>::infinity();
        binade.exact_bound = std::numeric_limits<long double>::infinity();
        binade.decades_below = 0;
        for (const long double bound : decade_bounds) {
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
inline int decade_of(const long double& distance, double nearest) {
    // NOTE: the bits of a double that is not negative order as the double
    // does, and every NaN's lie above those of 1: one comparison sends NaN,
    // 1 and above (and what rounds to 1) aside, another the tiny distances.
    const uint64_t bits = std::bit_cast<uint64_t>(nearest);
    constexpr uint64_t kOne = 0x3FF0000000000000u;
    constexpr uint64_t kLowest = static_cast<uint64_t>(1023 + kLowestBinade) << 52;
    if (bits >= kOne) {
        if (std::isnan(distance)) return kNotANumberDecade;
        return distance >= 1 ? kAtLeastOneDecade : kAtLeastOneDecade - 1;
    }
    if (bits < kLowest) return 0;  // 0 and the tiny distances
    const Binade& binade = binades[(bits >> 52) - (1023 + kLowestBinade)];
    int decade = binade.decades_below + (nearest > binade.bound ? 1 : 0);
    if (nearest == binade.bound) decade += distance >= binade.exact_bound ? 1 : 0;
    return decade;
}

// Counts a distance, given with its nearest double.
inline void tally_distance(DistanceTally& tally, const long double& distance, double nearest, int64_t line) {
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
std::string exact_distance(long double distance, bool for_json) {
    if (std::isnan(distance)) return "nan";
    if (std::isinf(distance) && for_json) return "1e999";
    char text[64];
    std::snprintf(text, sizeof text, "%.17Lg", distance);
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

void write_reject(const CheckedPoint& point, CheckFailure failure) {
    std::fprintf(rejects_stream, "%" PRId64 "\t%s\t%s\t%s\t", point.line, reason_name(failure),
                 exact_distance(point.check.distance_f, false).c_str(),
                 exact_distance(point.check.distance_g, false).c_str());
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

void write_distance_json(std::FILE* out, const char* key, const DistanceTally& tally, bool last) {
    if (tally.has_max()) {
        std::fprintf(out, "  \"%s\": {\"max\": %s, \"max_line\": %" PRId64 ", \"decades\": {", key,
                     exact_distance(tally.max, true).c_str(), tally.max_line);
    } else {
        std::fprintf(out, "  \"%s\": {\"max\": null, \"max_line\": null, \"decades\": {", key);
    }
    for (int decade = 0; decade < kDistanceDecades; ++decade) {
        std::fprintf(out, "%s\"%s\": %" PRIu64, decade == 0 ? "" : ", ", decade_key(decade), tally.decades[decade]);
    }
    std::fprintf(out, "}}%s\n", last ? "" : ",");
}

bool write_json(std::FILE* out) {
    std::fprintf(out, "{\n");
    std::fprintf(out, "  \"data_file\": %s,\n", json_string(report.data_file).c_str());
    std::fprintf(out, "  \"header\": %s,\n", report.header ? "true" : "false");
    std::fprintf(out, "  \"lines\": %" PRId64 ",\n", report.lines);
    std::fprintf(out, "  \"points\": %" PRIu64 ",\n", report.points);
    std::fprintf(out, "  \"passed\": %" PRIu64 ",\n", report.passed);
    std::fprintf(out, "  \"failed\": %" PRIu64 ",\n", failed_count());
    std::fprintf(out, "  \"failed_off_f\": %" PRIu64 ",\n", report.off_f);
    std::fprintf(out, "  \"failed_off_g\": %" PRIu64 ",\n", report.off_g);
    std::fprintf(out, "  \"failed_off_both\": %" PRIu64 ",\n", report.off_both);
    std::fprintf(out, "  \"failed_not_a_number\": %" PRIu64 ",\n", report.not_a_number);
    std::fprintf(out, "  \"incomplete\": %" PRIu64 ",\n", report.incomplete);
    std::fprintf(out, "  \"interrupted\": %s,\n", report.interrupted ? "true" : "false");
    // The double 0.1 read back from its shortest text.
    std::fprintf(out, "  \"tolerance\": 0.1,\n");
    write_distance_json(out, "distance_f", report.f, false);
    write_distance_json(out, "distance_g", report.g, !coverage_started());
    if (coverage_started()) {
        write_coverage_json(out, coverage_figures());
        std::fprintf(out, "\n");
    }
    std::fprintf(out, "}\n");
    return std::ferror(out) == 0;
}

// A bar of count against the largest count, at least one mark when count > 0.
std::string bar(uint64_t count, uint64_t largest) {
    if (count == 0 || largest == 0) return "";
    const uint64_t marks = (count * kBarWidth + largest - 1) / largest;
    return std::string(static_cast<size_t>(marks), '#');
}

void write_worst(std::FILE* out, const char* surface, const DistanceTally& tally) {
    if (tally.has_max()) {
        std::fprintf(out, "  worst distance to %s  %.3Lg at line %" PRId64 "\n", surface, tally.max, tally.max_line);
    } else {
        std::fprintf(out, "  worst distance to %s  none (no distance is a number)\n", surface);
    }
}

bool write_summary(std::FILE* out) {
    std::fprintf(out, "Check of %s: %" PRId64 " lines%s, %" PRIu64 " points\n", shown_text(report.data_file).c_str(), report.lines,
                 report.header ? " (line 1 a header)" : "", report.points);
    std::fprintf(out, "  passed      %12" PRIu64 "\n", report.passed);
    std::fprintf(out,
                 "  failed      %12" PRIu64 "   off F only %" PRIu64 ", off G only %" PRIu64 ", off both %" PRIu64
                 ", not a number %" PRIu64 "\n",
                 failed_count(), report.off_f, report.off_g, report.off_both, report.not_a_number);
    std::fprintf(out, "  incomplete  %12" PRIu64 "   fewer than seven numbers, the others carried over\n",
                 report.incomplete);
    if (report.interrupted) std::fprintf(out, "  interrupted: the run was ended by a signal; the counts cover what was read\n");
    write_worst(out, "F", report.f);
    write_worst(out, "G", report.g);
    std::fprintf(out, "  (a point passes when both are below 0.1)\n\n");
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
    if (coverage_started()) {
        std::fprintf(out, "\n");
        write_coverage_summary(out, coverage_figures());
    }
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

// Counts a point that failed by its reason and writes it to the rejects.
// NOTE: kept out of count_checked_point, which then needs no frame of its own.
[[gnu::noinline]] void count_failure(const CheckedPoint& point) {
    const CheckFailure failure = failure_of(point.check);
    switch (failure) {
        case CheckFailure::off_f: ++report.off_f; break;
        case CheckFailure::off_g: ++report.off_g; break;
        case CheckFailure::off_both: ++report.off_both; break;
        case CheckFailure::not_a_number: ++report.not_a_number; break;
        case CheckFailure::none: break;  // a failed check always has a reason
    }
    if (rejects_stream != nullptr) write_reject(point, failure);
}

}  // namespace

int distance_decade(long double distance) {
    make_decade_tables();
    return decade_of(distance, static_cast<double>(distance));
}

const char* decade_key(int decade) {
    static const char* const kKeys[kDistanceDecades] = {"<1e-12", "1e-12", "1e-11", "1e-10", "1e-9",
                                                        "1e-8",   "1e-7",  "1e-6",  "1e-5",  "1e-4",
                                                        "1e-3",   "1e-2",  "1e-1",  ">=1",   "nan"};
    return decade >= 0 && decade < kDistanceDecades ? kKeys[decade] : "";
}

long double decade_lower_bound(int k) {
    make_decade_tables();
    return k >= 1 && k <= 12 ? decade_bounds[12 - k] : 0;
}

void start_check_report(const RunOptions& options) {
    report = CheckReport{};
    report.data_file = options.data_file;
    make_decade_tables();  // before any point
    if (options.rejects == nullptr) return;
    errno = 0;
    rejects_stream = platform::open_spool_file();
    if (rejects_stream == nullptr) {
        reject_error = std::string("no temporary file: ") + (errno != 0 ? std::strerror(errno) : "unknown error");
        return;
    }
    std::fputs("line\treason\tdistance_f\tdistance_g\ttext\n", rejects_stream);
}

void count_checked_point(const CheckedPoint& point) {
    ++report.points;
    report.incomplete += point.fields < 7 ? 1 : 0;
    tally_distance(report.f, point.check.distance_f, point.check.nearest_f, point.line);
    tally_distance(report.g, point.check.distance_g, point.check.nearest_g, point.line);
    if (point.check.passed) ++report.passed;
    else count_failure(point);
}

void end_check_report(const PointFileSummary& summary) {
    report.header = summary.header;
    report.lines = summary.lines;
}

bool check_report_has_failures() { return failed_count() > 0; }

void mark_check_report_interrupted() { report.interrupted = true; }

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
