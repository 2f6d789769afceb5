// Whole runs over hostile files: junk bytes, NUL bytes inside lines, bare
// carriage returns, a 1 MB line, numbers of hundreds of digits, huge
// exponents, captions of control characters and high bytes, very long
// subdivision codes, an input script of junk. Every run must end by itself,
// write its snapshot, exit as expected, and draw exactly what the valid lines
// mean: its picture equals the picture of a run given only those lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "support/run_program.h"

namespace {

using testing_support::Image;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;

// Two points that lie on both surfaces (within the check's tolerance), and
// a third line that fails the check.
const std::string kPointA = "(-2.788354 -0.027884 0.518276) (-3.131593 -2.525098) (-2.788354 -0.027884)";
const std::string kPointB = "(5.897232 0.994579 2.252544) (0.167080 0.042529) (5.897232 0.994579)";

// The files of one run; empty ones are not written.
struct Files {
    std::string data;
    std::string config;
    std::string subdiv;
    std::string script;  // headless input script (ENCONTRO_INPUT)
};

struct RunOutcome {
    RunResult result;
    Image image;
    bool snapshot_written = false;
};

RunOutcome run_files(const Files& files) {
    TempDir dir;
    dir.write("dados.txt", files.data);
    if (!files.config.empty()) dir.write("encontro.cfg", files.config);
    if (!files.subdiv.empty()) dir.write("subdiv.txt", files.subdiv);
    RunOptions options;
    options.args = {"dados.txt"};
    options.cwd = dir.path();
    options.env["ENCONTRO_SNAPSHOT"] = dir.file("shot.png");
    if (!files.script.empty()) options.env["ENCONTRO_INPUT"] = dir.write("input.txt", files.script);
    RunOutcome run;
    run.result = run_encontro(options);
    run.image = testing_support::read_png(dir.file("shot.png"));
    run.snapshot_written = run.image.ok();
    return run;
}

// Bytes from a fixed generator: every value but '(' (so no junk line can
// begin a point), the digits 1 to 4 (so none begins a subdivision code) and,
// when no_line_ends, the line feed.
std::string junk(size_t n, uint32_t seed, bool no_line_ends = false) {
    std::string out;
    uint32_t state = seed;
    while (out.size() < n) {
        state = state * 1664525u + 1013904223u;
        const char c = static_cast<char>(state >> 24);
        if (c == '(' || (c >= '1' && c <= '4') || (no_line_ends && c == '\n')) continue;
        out.push_back(c);
    }
    return out;
}

std::string repeat(char c, size_t n) { return std::string(n, c); }

// Number of differing pixels, or -1 when the sizes differ.
long differing_pixels(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height) return -1;
    long n = 0;
    for (size_t i = 0; i < a.index.size(); ++i) n += a.index[i] != b.index[i];
    return n;
}

struct HostileCase {
    const char* name;
    Files hostile;
    Files clean;  // the same run with only the valid lines
};


const HostileCase kCases[] = {
    {"junk_bytes_around_a_point",
     {junk(5000, 1) + "\n" + kPointA + "\n" + junk(5000, 2) + "\n", "", "", ""},
     {kPointA + "\n", "", "", ""}},
    {"junk_only", {junk(20000, 3), "", "", ""}, {"", "", "", ""}},
    {"nul_ends_the_text_of_a_line",
     {kPointB + std::string(1, '\0') + "junk\n" + std::string(1, '\0') + kPointA + "\n", "", "", ""},
     {kPointB + "\n", "", "", ""}},
    {"nul_bytes_everywhere", {std::string(3000, '\0') + "\n" + kPointA + "\n" + std::string(500, '\0'), "", "", ""},
     {kPointA + "\n", "", "", ""}},
    // Without a line feed, a carriage return does not end a line: the rest
    // of the line after the first point's last ")" is ignored.
    {"carriage_returns_only", {kPointA + "\r" + kPointB + "\r", "", "", ""}, {kPointA + "\n", "", "", ""}},
    {"carriage_returns_only_in_the_config",
     {kPointA + "\n", "tam=40\rnuf=5\rmouse=N\r", "", ""},
     {kPointA + "\n", "tam=40\r\n", "", ""}},
    {"one_megabyte_line_between_points",
     {kPointA + "\n" + repeat('7', 1 << 20) + "\n" + kPointB + "\n", "", "", ""},
     {kPointA + "\n" + kPointB + "\n", "", "", ""}},
    {"one_megabyte_junk_line_without_end", {kPointB + "\n" + junk(1 << 20, 4, true), "", "", ""},
     {kPointB + "\n", "", "", ""}},
    {"one_megabyte_config_line",
     {kPointA + "\n", "tam=20\n" + repeat('x', 1 << 20) + "\nnuf=10\n", "", ""},
     {kPointA + "\n", "tam=20\nnuf=10\n", "", ""}},
    {"three_hundred_digit_numbers",
     {"(" + repeat('9', 300) + " 0 0) (0 0) (0 0)\n(0." + repeat('0', 300) + "1 2 3) (1 2) (3 4)\n" + kPointA + "\n" +
          "(" + repeat('1', 300) + ")\n",
      "", "", ""},
     {kPointA + "\n", "", "", ""}},
    // Integers keep the low 16 bits of the exact number, however many digits
    // (10^60 is a multiple of 2^16); a line too long to be parsed is skipped.
    {"sixty_digit_integers_in_the_config",
     {kPointA + "\n", "xcentro=1" + repeat('0', 60) + "319\nycentro=-1" + repeat('0', 60) + "200\n", "", ""},
     {kPointA + "\n", "xcentro=319\nycentro=-200\n", "", ""}},
    {"three_hundred_digit_integer_in_the_config",
     {kPointA + "\n", "tam=" + repeat('7', 300) + "\nnuf=" + repeat('8', 300) + "5\n", "", ""},
     {kPointA + "\n", "", "", ""}},
    {"exponents_of_999",
     {"(1e999 0 0) (0 0) (0 0)\n(1e-999 1e-999 1e-999) (0 0) (1e-999 -1e-999)\n" + kPointB +
          "\n(-1e+999 1E999 -1e-999) (1e999 1e999) (1e999 1e999)\n",
      "", "", ""},
     {kPointB + "\n", "", "", ""}},
    {"junk_config_around_settings",
     {kPointA + "\n", junk(3000, 5) + "\ntam=45\n" + junk(3000, 6) + "\nxcentro=300\n" + junk(100, 7, true), "", ""},
     {kPointA + "\n", "tam=45\nxcentro=300\n", "", ""}},
    {"junk_subdivision_file",
     {kPointA + "\n", "x_subdiv=S\n", junk(4000, 8) + "\n23 14 [0.5]\n" + junk(3000, 9, true), ""},
     {kPointA + "\n", "x_subdiv=S\n", "23 14 [0.5]\n", ""}},
    // Captions: a control character of code 13 or less ends the caption;
    // other bytes without a glyph (14-31, 127, 128-255) are kept, draw nothing
    // and take their 8 columns, like a blank.
    {"caption_cut_at_a_control_character",
     {kPointA + "\n", "mens_dom_f=AB\x01" "CD\r\nmens_dom_g=\x0d\x0a", "", ""},
     {kPointA + "\n", "mens_dom_f=AB\r\nmens_dom_g=\r\n", "", ""}},
    {"caption_of_control_characters_without_glyphs",
     {kPointA + "\n", "mens_dom_f=A\x0e\x1f\x7f" "B\r\nmens_dom_g=\x10\x11G\r\n", "", ""},
     {kPointA + "\n", "mens_dom_f=A___B\r\nmens_dom_g=__G\r\n", "", ""}},
    {"caption_of_bytes_128_to_255",
     {kPointA + "\n", "mens_dom_f=Dom\xc3\xadnio\r\nmens_dom_g=\x80\xff\xfe" "G\r\n", "", ""},
     {kPointA + "\n", "mens_dom_f=Dom__nio\r\nmens_dom_g=___G\r\n", "", ""}},
    {"caption_longer_than_29_characters_is_cut",
     {kPointA + "\n", "mens_dom_f=" + repeat('F', 45) + "\r\nmens_dom_g=" + repeat('G', 28) + "\r\n", "", ""},
     {kPointA + "\n", "mens_dom_f=" + repeat('F', 29) + "\nmens_dom_g=" + repeat('G', 28) + "\n", "", ""}},
    // Subdivision codes longer than 49 characters are cut after 49, and the
    // rest of the word is read as the next code (as "%49s" reads it); a line
    // longer than 99 characters is read in pieces of 99.
    {"subdivision_code_of_300_characters",
     {kPointA + "\n", "x_subdiv=S\n", repeat('1', 300) + "\n", ""},
     {kPointA + "\n", "x_subdiv=S\n",
      repeat('1', 49) + " " + repeat('1', 49) + "\n" + repeat('1', 49) + " " + repeat('1', 49) + "\n" +
          repeat('1', 49) + " " + repeat('1', 49) + "\n111\n",
      ""}},
    {"subdivision_code_of_60_characters",
     {kPointA + "\n", "x_subdiv=S\n", "2" + repeat('3', 59) + " 14 [0.5]\n", ""},
     {kPointA + "\n", "x_subdiv=S\n", "2" + repeat('3', 48) + " " + repeat('3', 11) + "\n", ""}},
    {"subdivision_codes_of_letters_and_zeros",
     {kPointA + "\n", "x_subdiv=S\n", "2x0Z 9a\n", ""},
     {kPointA + "\n", "x_subdiv=S\n", "2444 44\n", ""}},
    {"subdivision_file_of_nul_bytes",
     {kPointA + "\n", "x_subdiv=S\n", std::string(2000, '\0'), ""},
     {kPointA + "\n", "x_subdiv=S\n", "", ""}},
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileFiles : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileFiles, EndsAndDrawsWhatTheValidLinesMean) {
    const HostileCase& c = GetParam();
    const RunOutcome hostile = run_files(c.hostile);
    ASSERT_FALSE(hostile.result.timed_out);
    EXPECT_EQ(hostile.result.exit_status, 0) << hostile.result.err;
    EXPECT_EQ(hostile.result.out, "");
    ASSERT_TRUE(hostile.snapshot_written);

    const RunOutcome clean = run_files(c.clean);
    ASSERT_FALSE(clean.result.timed_out);
    ASSERT_TRUE(clean.snapshot_written) << clean.result.err;
    EXPECT_EQ(hostile.image.palette, clean.image.palette);
    EXPECT_EQ(differing_pixels(hostile.image, clean.image), 0);
}

INSTANTIATE_TEST_SUITE_P(WholeRun, HostileFiles, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HostileCase>& case_info) { return case_info.param.name; });

// The valid points of the table really are drawn: a picture with a point
// differs from the picture without it (so the comparisons above can fail).
TEST(HostileFilesBaseline, ThePointsOfTheTableAreDrawn) {
    const RunOutcome none = run_files({"", "", "", ""});
    const RunOutcome a = run_files({kPointA + "\n", "", "", ""});
    const RunOutcome b = run_files({kPointB + "\n", "", "", ""});
    ASSERT_TRUE(none.snapshot_written && a.snapshot_written && b.snapshot_written);
    EXPECT_GT(differing_pixels(none.image, a.image), 0);
    EXPECT_GT(differing_pixels(a.image, b.image), 0);
}

// Input scripts of junk stop the program before anything is drawn, with a
// message that names the file and the line; well-formed scripts with hostile
// values run to their end.
struct ScriptCase {
    const char* name;
    std::string script;
    int exit_status;
    std::string message;  // expected in standard error ("" for none)
    bool snapshot;
};

void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

const ScriptCase kScripts[] = {
    {"junk_bytes", junk(3000, 10), 2, "input.txt:1: cannot understand", false},
    {"junk_after_good_lines", "buttons 2\nmove 80 85\n" + junk(200, 11, true) + "\nkey q\n", 2,
     "input.txt:3: cannot understand", false},
    {"nul_byte_inside_a_command", "move 80" + std::string(1, '\0') + " 85\n", 2, "input.txt:1: cannot understand",
     false},
    {"line_of_two_thousand_characters", "# " + repeat('x', 2000) + "\n", 2, "input.txt:1: line too long", false},
    {"buttons_after_a_command", "move 1 1\nbuttons 3\n", 2, "input.txt:2: cannot understand", false},
    {"number_out_of_range", "move 99999999999999999999 0\n", 2, "input.txt:1: cannot understand", false},
    {"comments_blank_lines_and_crlf", "# only comments\r\n\r\n   \r\n#move 1 1\r\n", 0, "", true},
    {"moves_to_the_ends_of_the_16_bit_range",
     "move 32767 -32768\ndown left\nup left\nmove -32768 32767\ndown right\nup right\nmove 80 85\n", 0, "", true},
    {"thousands_of_clicks", [] {
         std::string s;
         for (int i = 0; i < 2000; ++i) s += "move " + std::to_string(5 + i % 151) + " 85\ndown left\nup left\n";
         return s;
     }(), 0, "", true},
};

class HostileScripts : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(HostileScripts, EndAsTheyShould) {
    const ScriptCase& c = GetParam();
    const RunOutcome run = run_files({kPointA + "\n", "mouse=S\n", "", c.script});
    ASSERT_FALSE(run.result.timed_out);
    EXPECT_EQ(run.result.exit_status, c.exit_status) << run.result.err;
    EXPECT_EQ(run.result.out, "");
    if (c.message.empty()) EXPECT_EQ(run.result.err, "");
    else EXPECT_NE(run.result.err.find(c.message), std::string::npos) << run.result.err;
    EXPECT_EQ(run.snapshot_written, c.snapshot);
}

INSTANTIATE_TEST_SUITE_P(WholeRun, HostileScripts, ::testing::ValuesIn(kScripts),
                         [](const ::testing::TestParamInfo<ScriptCase>& case_info) { return case_info.param.name; });

// A script of nothing but comments runs the exploration loop, which leaves at
// once: the picture is the one of a run without a mouse.
TEST(HostileScriptsBaseline, EmptyScriptDrawsThePlainPicture) {
    const RunOutcome with_script = run_files({kPointA + "\n", "mouse=S\n", "", "# nothing\n"});
    const RunOutcome without = run_files({kPointA + "\n", "mouse=N\n", "", ""});
    ASSERT_TRUE(with_script.snapshot_written && without.snapshot_written);
    EXPECT_EQ(differing_pixels(with_script.image, without.image), 0);
}

}  // namespace
