// The code-line scan of the subdivision file against the standard library's
// sscanf with "%49s %49s": the same count of converted words, the same words,
// and untouched buffers where nothing is converted. What follows the codes
// (the cell size in brackets, or anything else) is not read.
#include "support/printable.h"
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "datafiles/subdivision.h"

namespace {

struct ScanResult {
    int fields;
    char code_f[kCellCodeSize];
    char code_g[kCellCodeSize];
};

void prefill(ScanResult& r) {
    std::memset(r.code_f, '#', sizeof r.code_f);
    std::memset(r.code_g, '@', sizeof r.code_g);
}

ScanResult scan_ours(const char* line) {
    ScanResult r;
    prefill(r);
    r.fields = scan_code_line(line, r.code_f, r.code_g);
    return r;
}

ScanResult scan_standard(const char* line) {
    ScanResult r;
    prefill(r);
    r.fields = std::sscanf(line, "%49s %49s", r.code_f, r.code_g);
    return r;
}

// Compares the whole of both buffers, so bytes past the terminator count too.
void expect_same_as_standard(const std::string& line) {
    const ScanResult ours = scan_ours(line.c_str());
    const ScanResult standard = scan_standard(line.c_str());
    SCOPED_TRACE("line \"" + testing_support::printable(line) + "\"");
    ASSERT_EQ(ours.fields, standard.fields);
    EXPECT_EQ(0, std::memcmp(ours.code_f, standard.code_f, sizeof ours.code_f));
    EXPECT_EQ(0, std::memcmp(ours.code_g, standard.code_g, sizeof ours.code_g));
}

struct HandCase {
    const char* line;
    int fields;  // what the standard scan converts
};

class CodeLineScanCase : public ::testing::TestWithParam<HandCase> {};

TEST_P(CodeLineScanCase, MatchesStandardScan) {
    const HandCase& c = GetParam();
    EXPECT_EQ(scan_ours(c.line).fields, c.fields) << testing_support::printable(c.line);
    expect_same_as_standard(c.line);
}

const std::string k49(49, '3');
const std::string k50 = std::string(49, '1') + "2";
const std::string k60 = std::string(49, '4') + "12341234123";
const std::string k98 = std::string(98, '2');
const std::string k49_line = k49 + " " + k49 + " [0.5]\n";
const std::string k50_line = k50 + " 14 [0.5]\n";
const std::string k60_line = k60 + "\n";
const std::string k98_line = k98 + "\n";
const std::string k50_second = "1 " + k50 + " [2]\n";

const HandCase kHandCases[] = {
    {"23 14 [0.785398]\n", 2},
    {"23 14 [0.785398]\r\n", 2},
    {"23 14\n", 2},
    {"23 14", 2},
    {"23\n", 1},
    {"23", 1},
    {"", -1},
    {"\n", -1},
    {"   \t \r\n", -1},
    {" 23 14 [1]\n", 2},
    {"\t23\t14\t[\t1\t]\n", 2},
    {"23 14 [ 1.5 ]", 2},
    {"23\r14\r[1]", 2},
    {"23\v14\f[1]", 2},
    {"23 14 []\n", 2},
    {"23 14 [\n", 2},
    {"23 14 [", 2},
    {"23 14 1.5]\n", 2},
    {"23 14 (1.5)\n", 2},
    {"23 14 [x]\n", 2},
    {"23 14 [.]\n", 2},
    {"23 14 [-]\n", 2},
    {"23 14 [+]", 2},
    {"23 14 [-", 2},
    {"23 14 [e5]", 2},
    {"23 14 [.e1]", 2},
    {"23 14 [1e]", 2},
    {"23 14 [1e+]", 2},
    {"23 14 [100ergs]", 2},
    {"23 14 [1.5e-3] junk after\n", 2},
    {"23 14 [1.5] [2.5]", 2},
    {"23 14 [1..5]", 2},
    {"23 14 [.5]", 2},
    {"23 14 [-.5e+2]", 2},
    {"23 14 [3.40282347e+38]", 2},
    {"23 14 [1e39]", 2},
    {"23 14 [-1e-50]", 2},
    {"23 14 [1.401298464e-45]", 2},
    {"23 14 [0.1000000000000000055511151231257827]", 2},
    {"23 14 [inf]", 2},
    {"23 14 [-INF]", 2},
    {"23 14 [infinity]", 2},
    {"23 14 [infinit]", 2},
    {"23 14 [infx]", 2},
    {"23 14 [in]", 2},
    {"23 14 [nan]", 2},
    {"23 14 [-nan]", 2},
    {"23 14 [NaN(123)]", 2},
    {"23 14 [na]", 2},
    {"23 14 [0x1p-2]", 2},
    {"23 14 [0X1.8P3]", 2},
    {"23 14 [0x]", 2},
    {"23 14 [-0x]", 2},
    {"23 14 [0x.]", 2},
    {"23 14 [0xg]", 2},
    {"23 14 [0x1e+3]", 2},
    {"23 14 [0x1p]", 2},
    {"23 14 [00x1]", 2},
    {"23 14[1]", 2},
    {"23 14] [1]", 2},
    {"23[1] 14 [1]", 2},
    {"1\xff 2\x80 [1]", 2},
    {"23 14 [\xff]", 2},
    {k49_line.c_str(), 2},
    {k50_line.c_str(), 2},
    {k60_line.c_str(), 2},
    {k98_line.c_str(), 2},
    {k50_second.c_str(), 2},
};

INSTANTIATE_TEST_SUITE_P(HandPicked, CodeLineScanCase, ::testing::ValuesIn(kHandCases));

// A NUL inside the buffer ends the text for both scans alike.
TEST(CodeLineScan, NulEndsTheLine) {
    const char line[] = "23 1\0" "4 [5]\n";
    const ScanResult ours = scan_ours(line);
    EXPECT_EQ(ours.fields, 2);
    EXPECT_STREQ(ours.code_g, "1");
    expect_same_as_standard(std::string(line, 4));
    const char first[] = "2\0" "3 14 [1]";
    EXPECT_EQ(scan_ours(first).fields, 1);
    EXPECT_EQ(scan_ours("\0" "23").fields, -1);
}

// The 49-character limit: a longer word is cut there and its rest becomes the
// next field, and no byte past the 50-byte buffer is ever written.
TEST(CodeLineScan, LongWordIsCutAfter49Characters) {
    const std::string word = std::string(49, '1') + "2341";
    const ScanResult r = scan_ours((word + " 33 [1]").c_str());
    EXPECT_EQ(r.fields, 2);
    EXPECT_EQ(std::string(r.code_f), std::string(49, '1'));
    EXPECT_STREQ(r.code_g, "2341");
}

// Random lines, built from the pieces a code line is made of and from a
// small alphabet of troublesome characters.
class RandomLines {
public:
    explicit RandomLines(uint32_t seed) : rng_(seed) {}

    std::string line() {
        switch (pick(4)) {
            case 0: return noise();
            default: return structured();
        }
    }

private:
    std::mt19937 rng_;

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    char from(const char* alphabet) { return alphabet[pick(static_cast<int>(std::strlen(alphabet)))]; }

    std::string blanks() {
        static const char kSpace[] = " \t\r\n\v\f";
        std::string s;
        const int n = pick(3) == 0 ? 0 : 1 + pick(3);
        for (int i = 0; i < n; ++i) s += pick(2) ? ' ' : from(kSpace);
        return s;
    }

    std::string word() {
        static const char kCode[] = "12341234123412340a9xZ[].-";
        int n;
        switch (pick(6)) {
            case 0: n = 47 + pick(6); break;  // around the 49-character limit
            case 1: n = 53 + pick(40); break;
            default: n = 1 + pick(8);
        }
        std::string s;
        for (int i = 0; i < n; ++i) s += from(kCode);
        return s;
    }

    std::string number() {
        static const char kNumber[] = "0123456789012345678901234567890.eE+-xXpPabcdfinINtyAF";
        static const char* const kWhole[] = {"inf", "-inf", "infinity", "nan", "-nan", "NAN(7)", "0x1.8p3",
                                             "1e38", "3.5e39", "1e-46", "0.1", "-0", "0x", "1e", "."};
        if (pick(5) == 0) return kWhole[pick(static_cast<int>(std::size(kWhole)))];
        std::string s;
        if (pick(3) == 0) s += pick(2) ? '-' : '+';
        if (pick(3) == 0) s += "0x";
        const int n = pick(12);
        for (int i = 0; i < n; ++i) s += pick(3) ? from("0123456789") : from(kNumber);
        return s;
    }

    std::string structured() {
        std::string s;
        if (pick(6) == 0) s += blanks();
        if (pick(10) != 0) s += word();
        s += blanks();
        if (pick(8) != 0) s += word();
        s += blanks();
        if (pick(6) != 0) s += pick(10) ? '[' : from("]({x");
        s += blanks();
        if (pick(8) != 0) s += number();
        if (pick(4) != 0) s += blanks();
        if (pick(4) != 0) s += ']';
        if (pick(4) == 0) s += word();
        if (pick(2) == 0) s += pick(3) ? "\n" : "\r\n";
        if (s.size() > 99) s.resize(99);  // one read of the subdivision file
        return s;
    }

    std::string noise() {
        static const char kNoise[] = "1234 \t\r\n[]+-.eEx0nNiIfp\x7f\xff\x80\x01";
        std::string s;
        const int n = pick(40);
        for (int i = 0; i < n; ++i) s += from(kNoise);
        return s;
    }
};

TEST(CodeLineScan, RandomLinesMatchStandardScan) {
    RandomLines lines(20261231u);
    int converted[4] = {};
    for (int i = 0; i < 50000; ++i) {
        const std::string line = lines.line();
        expect_same_as_standard(line);
        if (HasFailure()) return;
        ++converted[scan_standard(line.c_str()).fields + 1];
    }
    // Every outcome of the scan occurred many times, so each path was compared.
    // No line converts 0 fields: a word is there, or the text ended first.
    for (int fields : {-1, 1, 2}) EXPECT_GT(converted[fields + 1], 200) << fields;
    EXPECT_EQ(converted[1], 0);
}

}  // namespace
