// The fast data-line scanner against the standard scanner: the same count of
// converted fields and the same values, bit for bit, on every input of the
// number form the system reads; and no read past the line's terminator.
#include "support/printable.h"
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "datafiles/intersection_points.h"
#include "datafiles/line_scanner.h"

namespace {

constexpr const char* kFormat = "(%f %f %f) (%f %f) (%f %f)";
constexpr float kSentinel = -777.25f;

struct Scanned {
    int count;
    float field[7];
};

Scanned with_sscanf(const char* line) {
    Scanned r{};
    for (float& f : r.field) f = kSentinel;
    r.count = std::sscanf(line, kFormat, &r.field[0], &r.field[1], &r.field[2], &r.field[3], &r.field[4],
                          &r.field[5], &r.field[6]);
    return r;
}

// A text of exactly its bytes placed so that its terminator is the last byte
// before a page that cannot be read: a read past the terminator crashes.
class GuardedText {
public:
    GuardedText() {
        page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        void* mem = mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        base_ = static_cast<char*>(mem);
        mprotect(base_ + page_, page_, PROT_NONE);
    }
    ~GuardedText() { munmap(base_, 2 * page_); }
    GuardedText(const GuardedText&) = delete;
    GuardedText& operator=(const GuardedText&) = delete;
    const char* place(const std::string& text) {
        if (text.size() + 1 > page_) return nullptr;
        char* start = base_ + page_ - (text.size() + 1);
        std::memcpy(start, text.c_str(), text.size() + 1);
        return start;
    }
private:
    size_t page_ = 0;
    char* base_ = nullptr;
};

Scanned with_fast_scanner(const char* line) {
    IntersectionPoint point{kSentinel, kSentinel, kSentinel, kSentinel, kSentinel, kSentinel, kSentinel};
    Scanned r{};
    r.count = scan_point_line(line, point);
    const float fields[7] = {point.x, point.y, point.z, point.uF, point.vF, point.uG, point.vG};
    std::memcpy(r.field, fields, sizeof fields);
    return r;
}

// Compares both scanners on one line; the text is placed against a guard page.
void expect_same_as_sscanf(GuardedText& guard, const std::string& line) {
    const char* text = guard.place(line);
    ASSERT_NE(text, nullptr);
    const Scanned expected = with_sscanf(text);
    const Scanned got = with_fast_scanner(text);
    ASSERT_EQ(got.count, expected.count) << "line: \"" << testing_support::printable(line) << "\"";
    for (int i = 0; i < 7; ++i) {
        uint32_t e = 0, g = 0;
        std::memcpy(&e, &expected.field[i], 4);
        std::memcpy(&g, &got.field[i], 4);
        ASSERT_EQ(g, e) << "field " << i << " of \"" << testing_support::printable(line) << "\": " << got.field[i] << " vs "
                        << expected.field[i];
    }
}

TEST(LineScanner, HandPickedCasesMatchTheStandardScanner) {
    const std::vector<std::string> cases = {
        // Empty, blank and cut lines; the standard scanner's EOF before any field.
        "", " ", "\n", "\r\n", "   \t\n", "(", "( ", "(\n", "( \r\n", "x", ")", "((",
        "(1", "(1 ", "(1 2", "(1 2 3", "(1 2 3)", "(1 2 3) ", "(1 2 3) (", "(1 2 3) (4", "(1 2 3) (4 5)",
        "(1 2 3) (4 5) (", "(1 2 3) (4 5) (6", "(1 2 3) (4 5) (6 7", "(1 2 3) (4 5) (6 7)",
        // White space of every kind, missing or extra.
        "(1 2 3)(4 5)(6 7)", "( 1 2 3)( 4 5)( 6 7)", "(1\t2\v3\f)\r(4\n5)\n(6 7)\r\n",
        "(1 2 3 ) (4 5) (6 7)", "(1 2 3) (4 5 ) (6 7)", " (1 2 3) (4 5) (6 7)", "(1 2 3)  \t\n (4 5)   (6 7)",
        "(1 2 3) (4 5) (6 7 8)", "(1 2 3)(4 5 6 7)", "(1 2 3)(4 5)(6)", "(1 2 3)(4 5)(6 7))", "(1 2 3)) (4 5)",
        "(1 2 3) ((4 5)", "(1 2 3)x(4 5)(6 7)", "(1 2 3) (4 5) (6 7)junk", "[1 2 3] (4 5) (6 7)",
        // Signs, points and exponents, complete and not.
        "(+", "(-", "(+)", "(- 1", "(+-1 2", "(-+1 2", "(.", "(.)", "(-.", "(+.5 2", "(-.5 2 3)", "(5. 2 3)", "(.5 .5 .5)",
        "(1..2 3", "(1.2.3 4", "(1e", "(1e)", "(1e+", "(1e-", "(1e+)", "(1E", "(1 2 3e) (4 5) (6 7)",
        "(1 2 3e+) (4 5) (6 7)", "(1 2 3E-)(4 5)(6 7)", "(1 2 3.e)(4 5)(6 7)", "(1e 2 3)", "(1ee 2", "(1e+-5 2",
        "(1e5+3 2", "(1e5.5 2", "(1.5e5.5 2)", "(1-2 3)", "(1+2 3)", "(1,2 3)", "(1;2 3)", "(.e5 2", "(e5 2", "(-e5",
        "(1E5 2 3)", "(1e+5 2 3)", "(1e-0 2", "(1e0000000000000000000000005 2 3)", "(1e-00000000000000000000000005 2",
        // Leading zeros, zeros and signed zeros.
        "(00012 2 3)", "(-0 +0 0)", "(-0.0e5 0e-999 -0e999)", "(000.000 -000. +.000)", "(0 0 0) (0 0) (0 0)",
        "(00x1 2", "(0.x 2",
        // Overflow, underflow, denormals and the edges of float.
        "(1e999 2 3)", "(-1e999 2 3)", "(1e-999 2 3)", "(-1e-999 2 3)", "(1e-45 7e-46 7.1e-46)",
        "(1.4e-45 1.401298464324817e-45 7.006492321624085e-46)", "(7.006492321624086e-46 1e-46 -1e-46)",
        "(1.17549435e-38 1.1754942e-38 1.17549421e-38)", "(3.4028235e38 3.40282356e38 3.40282357e38)",
        "(3.4028236e38 -3.4028236e38 3.4028234663852886e38)", "(340282356779733661637539395458142568447 0 0)",
        "(340282356779733661637539395458142568448 0 0)", "(1e38 1e39 1e40)", "(1e99999999999999999999 2 3)",
        "(1e-99999999999999999999 2 3)", "(0.000000000000000000000000000000000000000000000001 2 3)",
        // Halfway cases and many digits.
        "(16777217 16777216.5 16777217.0000000000000000000001)", "(0.1 0.2 0.3) (0.7 1.1) (2.675 1e23)",
        "(33554431 33554433 8388608.5)", "(8388609.5 8388610.5 1.00000005960464477539062)",
        "(1.000000059604644775390625 1.0000000596046447753906250000000001 -1.00000005960464477539062499999)",
        "(" + std::string(300, '1') + " 2 3)", "(0." + std::string(400, '0') + "1 2 3)",
        "(" + std::string(250, '0') + "1.5 2 3)", "(1." + std::string(500, '9') + " 2 3)",
        "(" + std::string(45, '9') + "e-10 2 3)", "(0.00000000000000000000000000000000000000000000070064923216240861 2 3)",
        "(16777216." + std::string(300, '0') + "1 2 3)",
        // A terminator inside the text ends it.
        std::string("(1 2 3)\0(4 5) (6 7)", 19), std::string("(1 2\0 3)", 8),
        // Realistic data lines.
        "(3.804226 1.236068 3.000000) (0.314159 0.000000) (3.804226 1.236068)\r\n",
        "(-6.123e-01 +4.5E+00 -1.0e-2) (-3.14159 3.14159) (-0.6123 4.5)\n",
    };
    GuardedText guard;
    for (const std::string& line : cases) expect_same_as_sscanf(guard, line);
}

// Random lines built of the pieces a data file is made of, and of the ways it
// can go wrong. No piece ever forms an infinity, a NaN or a hexadecimal real.
class LineGenerator {
public:
    explicit LineGenerator(uint64_t seed) : rng_(seed) {}

    std::string line() {
        std::string s;
        if (chance(0.02)) s += blanks();
        const int groups[3] = {3, 2, 2};
        for (int g = 0; g < 3; ++g) {
            if (g > 0) s += blanks();
            s += paren('(');
            for (int i = 0; i < groups[g]; ++i) {
                if (i > 0 || chance(0.2)) s += blanks_maybe_none();
                s += number();
            }
            if (chance(0.2)) s += blanks();
            s += paren(')');
        }
        if (chance(0.3)) s += junk();
        if (chance(0.5)) s += chance(0.5) ? "\r\n" : "\n";
        if (chance(0.15)) s.resize(pick(0, static_cast<int>(s.size())));
        return s;
    }

private:
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    char digit() { return static_cast<char>('0' + pick(0, 9)); }
    std::string digits(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += digit();
        return s;
    }
    int digit_count() {
        if (chance(0.03)) return pick(40, 400);  // very long digit strings
        if (chance(0.2)) return 0;
        return pick(1, 12);
    }

    std::string blanks() {
        static const char kSpace[] = {' ', '\t', '\n', '\v', '\f', '\r'};
        std::string s;
        const int n = chance(0.7) ? 1 : pick(1, 4);
        for (int i = 0; i < n; ++i) s += chance(0.7) ? ' ' : kSpace[pick(0, 5)];
        return s;
    }
    std::string blanks_maybe_none() { return chance(0.1) ? std::string() : blanks(); }

    std::string paren(char want) {
        if (chance(0.97)) return std::string(1, want);
        const int kind = pick(0, 3);
        if (kind == 0) return "";
        if (kind == 1) return std::string(2, want);
        if (kind == 2) return std::string(1, want == '(' ? ')' : '(');
        return "[";
    }

    std::string junk() {
        // Letters and marks that cannot begin an infinity, a NaN or a hexadecimal real.
        static const char kJunk[] = "abcdefghjklmopqrstuvwyzABCDEFGHJKLMOPQRSTUVWYZ,;:/*#!?=_-+.e0123456789 ";
        std::string s;
        const int n = pick(1, 8);
        for (int i = 0; i < n; ++i) s += kJunk[pick(0, static_cast<int>(sizeof kJunk) - 2)];
        return s;
    }

    // A real as a printf would write it, or built digit by digit.
    std::string number() {
        if (chance(0.04)) return junk();  // text that is not a number
        if (chance(0.45)) return printed_real();
        std::string s;
        const int sign = pick(0, 5);
        if (sign == 0) s += '-';
        if (sign == 1) s += '+';
        int int_digits = digit_count();
        const bool leading_zero = chance(0.1);
        const bool point = chance(0.7);
        int frac_digits = point ? digit_count() : 0;
        if (leading_zero) s += std::string(static_cast<size_t>(pick(1, 5)), '0');
        s += digits(int_digits);
        // "0x" would start a hexadecimal real; keep a lone leading 0 from meeting an 'x'.
        if (point) s += '.';
        s += digits(frac_digits);
        if (chance(0.35)) {
            s += chance(0.5) ? 'e' : 'E';
            const int esign = pick(0, 2);
            if (esign == 0) s += '-';
            if (esign == 1) s += '+';
            int exp_digits = chance(0.1) ? 0 : pick(1, 3);
            if (chance(0.03)) exp_digits = pick(4, 30);
            if (chance(0.1)) s += std::string(static_cast<size_t>(pick(1, 4)), '0');
            s += digits(exp_digits);
        }
        return s;
    }

    std::string printed_real() {
        double v;
        const int kind = pick(0, 4);
        if (kind == 0) v = std::uniform_real_distribution<double>(-8, 8)(rng_);
        else if (kind == 1) v = std::ldexp(std::uniform_real_distribution<double>(-1, 1)(rng_), pick(-160, 140));
        else if (kind == 2) v = std::uniform_real_distribution<double>(-3.5, 3.5)(rng_);
        else if (kind == 3) {
            // Halfway between two floats, or next to it.
            const float f = static_cast<float>(std::ldexp(std::uniform_real_distribution<double>(0.5, 1)(rng_), pick(-140, 128)));
            v = (static_cast<double>(f) + static_cast<double>(std::nextafter(f, std::numeric_limits<float>::infinity()))) / 2;
            if (!std::isfinite(v)) v = 1.0;
        } else v = pick(-100000, 100000);
        char buf[512];
        const int precision = pick(0, 20);
        const int style = pick(0, 2);
        if (style == 0) std::snprintf(buf, sizeof buf, "%.*f", precision, v);
        else if (style == 1) std::snprintf(buf, sizeof buf, "%.*e", precision, v);
        else std::snprintf(buf, sizeof buf, "%.*g", precision + 1, v);
        return buf;
    }

    std::mt19937_64 rng_;
};

TEST(LineScanner, ThousandsOfGeneratedLinesMatchTheStandardScanner) {
    GuardedText guard;
    LineGenerator generator(20261231);
    int full_lines = 0;
    for (int i = 0; i < 200000; ++i) {
        const std::string line = generator.line();
        expect_same_as_sscanf(guard, line);
        if (HasFatalFailure()) return;
        if (with_sscanf(line.c_str()).count == 7) ++full_lines;
    }
    // The generator must produce well-formed lines too, not only broken ones.
    EXPECT_GT(full_lines, 20000);
}

TEST(LineScanner, EveryCutOfADataLineMatchesTheStandardScanner) {
    GuardedText guard;
    const std::string line = "( -3.804226e+00 1.2360680 +3.0E-1 ) ( .314159 -0. ) ( 3.8e1 1.236068e-2 )\r\n";
    for (size_t n = 0; n <= line.size(); ++n) expect_same_as_sscanf(guard, line.substr(0, n));
}

// Infinities and NaNs are outside the number form: the standard scanner of
// this platform would read them, this system's never did. A hexadecimal real
// is read as its leading 0, and the scan stops at the x.
TEST(LineScanner, InfinityNanAndHexadecimalFields) {
    struct Case {
        const char* line;
        int count;  // fields converted before the scan stops
        int zero_field;  // the field read as 0 from "0x...", or -1
    };
    const Case cases[] = {
        {"(inf 2 3) (4 5) (6 7)", 0, -1},  {"(-inf 2 3)", 0, -1},          {"(+INF 2 3)", 0, -1},
        {"(infinity 2 3)", 0, -1},         {"(nan 2 3)", 0, -1},           {"(NaN(123) 2 3)", 0, -1},
        {"(1 nan 3) (4 5) (6 7)", 1, -1},  {"(1 2 -Infinity)", 2, -1},     {"(0x1p3 2 3)", 1, 0},
        {"(1 0X10 3)", 2, 1},              {"(1 2 3) (-0x1.8p1 5)", 4, 3}, {"(1 2 3) (4 5) (6 +0x7)", 7, 6},
        {"(0x 2 3)", 1, 0},                {"(1 2 3) (4 5) (inf 7)", 5, -1}, {"(1 2 0x)", 3, 2},
        {"(1 2 3) (4 5) (6 0x7)", 7, 6},
    };
    for (const Case& c : cases) {
        IntersectionPoint point{kSentinel, kSentinel, kSentinel, kSentinel, kSentinel, kSentinel, kSentinel};
        EXPECT_EQ(scan_point_line(c.line, point), c.count) << c.line;
        const float fields[7] = {point.x, point.y, point.z, point.uF, point.vF, point.uG, point.vG};
        for (int i = c.count; i < 7; ++i) EXPECT_EQ(fields[i], kSentinel) << c.line << " field " << i;
        for (int i = 0; i < c.count; ++i) EXPECT_TRUE(std::isfinite(fields[i])) << c.line << " field " << i;
        if (c.zero_field >= 0) {
            EXPECT_EQ(fields[c.zero_field], 0.0f) << c.line;
        }
    }
    // The sign of the zero is kept.
    IntersectionPoint point{};
    ASSERT_EQ(scan_point_line("(-0x5 1 1)", point), 1);
    EXPECT_TRUE(std::signbit(point.x));
}

TEST(LineScanner, OnlyConvertedFieldsAreWritten) {
    IntersectionPoint point{1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(scan_point_line("(10 20 30) (40 50)\n", point), 5);
    EXPECT_EQ(point.x, 10.0f);
    EXPECT_EQ(point.vF, 50.0f);
    EXPECT_EQ(point.uG, 6.0f);
    EXPECT_EQ(point.vG, 7.0f);
    EXPECT_EQ(scan_point_line("\n", point), 0);
    EXPECT_EQ(point.x, 10.0f);
}

// The field scanner by itself, as another format's scanner uses it.
TEST(ScanFloatField, ReportsEndMismatchAndWhereItStopped) {
    struct Case {
        const char* text;
        int result;
        float value;     // when converted
        int stop;        // where p stands afterwards, when converted
    };
    const Case cases[] = {
        {"", kFieldInputEnd, 0, 0},     {" \t\r\n", kFieldInputEnd, 0, 0}, {"x", kFieldMismatch, 0, 0},
        {"-", kFieldMismatch, 0, 0},    {" 1.5]", kFieldConverted, 1.5f, 4}, {"2e", kFieldConverted, 2, 2},
        {"2e+]", kFieldConverted, 2, 3}, {"-.25e1x", kFieldConverted, -2.5f, 6}, {"7 8", kFieldConverted, 7, 1},
    };
    for (const Case& c : cases) {
        const char* p = c.text;
        float out = kSentinel;
        EXPECT_EQ(scan_float_field(p, out), c.result) << c.text;
        if (c.result == kFieldConverted) {
            EXPECT_EQ(out, c.value) << c.text;
            EXPECT_EQ(p - c.text, c.stop) << c.text;
        } else {
            EXPECT_EQ(out, kSentinel) << c.text;
        }
    }
}

}  // namespace
