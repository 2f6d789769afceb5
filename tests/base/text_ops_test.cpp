/*
 * Checks helpers that work on zero-terminated texts: a prefix comparison and a suffix test that
 * ignore letter case, searches for a character, and two functions that shorten a text in place.
 * Most tests walk a table of cases, and the tests share no state. Positions are zero-based 16-bit
 * numbers, and -1 has two opposite meanings: agreement in the comparison, absence in the searches.
 * The editing functions change the buffer they are given, so each case gets a fresh writable copy.
 */
#include "base/text_ops.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct CompareCase {
    const char* a;
    const char* b;
    int16_t n;
    // This is -1 when the compared characters agree, otherwise the position of the first
    // difference: "tam" against "tam_eixos" over 9 gives 3, where the terminating zero meets '_'.
    int16_t expected;
};

TEST(ComparePrefixNocase, FollowsTheComparisonRule) {
    const CompareCase cases[] = {
        {"tam", "tam", 3, -1},
        {"TAM", "tam", 3, -1},
        {"Tam", "tAM", 3, -1},
        {"tamanho", "tam", 3, -1},         // a key may go on past the compare length
        {"tam_eixos", "tam", 3, -1},
        {"tam_eixos", "tam_eixos", 9, -1},
        {"tam", "tam_eixos", 9, 3},        // a key shorter than the compare length never matches
        {"ta", "tam", 3, 2},
        {"", "tam", 3, 0},
        {"pontilhaXYZ", "pontilhado", 8, -1},
        {"pontil", "pontilhado", 8, 6},
        {"xcentro", "ycentro", 7, 0},
        {"fim", "fi", 2, -1},
        {"abc", "abc", 10, -1},            // equal and ending together before n
        {"abc", "abd", 10, 2},
        {"a_b", "A_B", 3, -1},
        {"a_b", "a-b", 3, 1},              // only letters are folded
        {"[", "{", 1, 0},                  // '[' and '{' are no letters: no folding
        {"@", "`", 1, 0},
        {"\xe1", "\xc1", 1, 0},            // bytes above 127 are compared as they are
        {"abc", "xyz", 0, -1},             // an empty prefix always agrees
        {"", "", 5, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(compare_prefix_nocase(c.a, c.b, c.n), c.expected) << c.a << " / " << c.b << " / " << c.n;
}

struct FindCase {
    char c;
    const char* text;
    int16_t first;
    int16_t last;
};

TEST(FindChar, FirstAndLastPositions) {
    const FindCase cases[] = {
        {'=', "tam=40", 3, 3},
        {'=', "a=b=c", 1, 3},
        {'=', "=", 0, 0},
        {'=', "tam40", -1, -1},
        {'=', "", -1, -1},
        {'.', ".X", 0, 0},
        {'.', "NAME.V2.EXE", 4, 7},
        {'/', "/opt/a.b/NAME", 0, 8},
        {';', "tam=40;x;y", 6, 8},
        {'\0', "abc", 3, 3},   // the terminating zero is where the text ends
        {'\0', "", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(find_first_char(c.c, c.text), c.first) << c.text;
        EXPECT_EQ(find_last_char(c.c, c.text), c.last) << c.text;
    }
}

TEST(FindChar, PositionsNeverWrapOnVeryLongTexts) {
    // Past 32767 characters a 16-bit position cannot reach; the search stops
    // there instead of returning a wrapped (negative or wrong) position.
    std::string text(40000, 'a');
    text[32766] = 'b';
    // In 16 bits 39000 would wrap to 39000 - 65536 = -26536, so the searches must report -1 for
    // it. Position 32766 still fits below the int16_t limit of 32767.
    text[39000] = 'c';
    EXPECT_EQ(find_first_char('b', text.c_str()), 32766);
    EXPECT_EQ(find_last_char('b', text.c_str()), 32766);
    EXPECT_EQ(find_first_char('c', text.c_str()), -1);
    EXPECT_EQ(find_last_char('c', text.c_str()), -1);
}

struct KeepCase {
    const char* text;
    int16_t start;
    // The end is inclusive: 0 to 2 keeps three characters.
    int16_t end;
    // Null depends on start and end before the end is clamped: 4 to 4 on "tam=" gives an empty
    // text and no null, although the clamped end, 3, lies below the start.
    bool null_result;
    const char* expected;
};

TEST(KeepSubstring, KeepsTheClampedRange) {
    const KeepCase cases[] = {
        {"tam=40", 0, 2, false, "tam"},
        {"tam=40", 4, 6, false, "40"},        // end past the last character is clamped
        {"tam=40", 4, 100, false, "40"},
        {"tam=40", 4, 5, false, "40"},
        {"tam=40", 3, 3, false, "="},
        {"tam=", 4, 4, false, ""},            // start beyond the clamped end: empty text
        {"abc", -5, 1, false, "ab"},          // negative start taken as 0
        {"abc", 0, 2, false, "abc"},
        {"", 0, 0, false, ""},
        {"abc", 2, 1, true, "abc"},           // start > end: null result, text unchanged
        {"abc", 0, -1, true, "abc"},
        {"abc", 0, -2, true, "abc"},
        {"abc", -1, -2, true, "abc"},
    };
    for (const auto& c : cases) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%s", c.text);
        char* result = keep_substring(buffer, c.start, c.end);
        if (c.null_result) EXPECT_EQ(result, nullptr) << c.text << " " << c.start << ".." << c.end;
        else EXPECT_EQ(result, buffer) << c.text << " " << c.start << ".." << c.end;
        // This holds after a null result too, where the buffer must still have its original text.
        EXPECT_STREQ(buffer, c.expected) << c.text << " " << c.start << ".." << c.end;
    }
}

TEST(KeepSubstring, WritesNothingPastTheText) {
    // The bytes after the first zero are markers: the end of 30000 must be clamped to 2, and
    // moving "bc" to the front must not disturb them.
    char buffer[8] = {'a', 'b', 'c', '\0', 'X', 'Y', 'Z', '\0'};
    keep_substring(buffer, 1, 30000);
    EXPECT_STREQ(buffer, "bc");
    EXPECT_EQ(buffer[4], 'X');
    EXPECT_EQ(buffer[5], 'Y');
}

struct RemoveCase {
    const char* text;
    char c;
    const char* expected;
};

TEST(RemoveCharAll, RemovesEveryOccurrence) {
    const RemoveCase cases[] = {
        {"x centro = 300", ' ', "xcentro=300"},
        {"   ", ' ', ""},
        {"", ' ', ""},
        {"\ttam\t=\t4\t", '\t', "tam=4"},
        {"tam=4\r\n", ' ', "tam=4\r\n"},      // other white space stays
        {"aaa", 'a', ""},
        {"abc", 'z', "abc"},
        {"abc", '\0', "abc"},
    };
    for (const auto& c : cases) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%s", c.text);
        EXPECT_EQ(remove_char_all(buffer, c.c), buffer);
        EXPECT_STREQ(buffer, c.expected) << '"' << c.text << '"';
    }
}

TEST(RemoveCharAll, HandlesALongText) {
    std::string text;
    // Blanks fall on the multiples of 3 from 0 to 49998, 16667 of them, which leaves 33333
    // letters, more than a 16-bit position can count.
    for (int i = 0; i < 50000; ++i) text += (i % 3 == 0) ? ' ' : 'k';
    std::vector<char> buffer(text.begin(), text.end());
    // The function receives no length, and the copied range brings no terminating zero, so one is
    // added.
    buffer.push_back('\0');
    remove_char_all(buffer.data(), ' ');
    EXPECT_EQ(std::string(buffer.data()), std::string(33333, 'k'));
}

TEST(EndsWithNocase, MatchesTheEndInAnyLetterCase) {
    struct Case {
        const char* text;
        const char* suffix;
        bool expected;
    };
    // A text shorter than the suffix cannot match, while an empty suffix does. In the last pair
    // 0xC7 and 0xE7 differ just in the bit that separates ASCII letter cases, yet bytes above 127
    // are not folded.
    const Case cases[] = {
        {"fig.svg", ".svg", true}, {"FIG.SVG", ".svg", true}, {"fig.Pdf", ".PDF", true},
        {"fig.svgz", ".svg", false}, {"svg", ".svg", false}, {".svg", ".svg", true},
        {"", "", true},            {"x", "", true},           {"fig.sv\xc7", ".sv\xe7", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ends_with_nocase(c.text, c.suffix), c.expected) << c.text << " " << c.suffix;
}

}  // namespace
