// The command line as a table: what each argument list asks for, and the one
// line each refusal gives.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "support/run_program.h"

namespace {

// Reads argv = {"encontro", args...} in dir (so that "existing file" rules see dir's files).
CommandLine read(const std::vector<std::string>& args) {
    // The first word takes the place of the program name in argv[0]; the arguments under test
    // start at index 1.
    std::vector<std::string> strings = {"encontro"};
    strings.insert(strings.end(), args.begin(), args.end());
    // Static, because the returned record holds char pointers into these strings and is used after
    // this function returns. The next call replaces the contents, so a test must finish with the
    // strings of one record before it calls read again.
    static std::vector<std::string> kept;  // the parsed record points into these
    // Filled completely before any pointer is taken: growing the vector afterwards could move the
    // strings and leave argv dangling.
    kept = strings;
    std::vector<char*> argv;
    for (std::string& s : kept) argv.push_back(s.data());
    // argv ends with a null pointer, as main receives it, but the count leaves it out: for
    // {"dados.txt"} the count is 2 and argv has three entries.
    argv.push_back(nullptr);
    return read_command_line(static_cast<int>(kept.size()), argv.data());
}

// Runs the cases in a fresh directory holding the given files.
class CommandLineTable : public ::testing::Test {
protected:
    // The files are empty because only their existence matters here. "--x" and "-h" are named like
    // options so that the table can tell an existing file from an option; "--y" is deliberately
    // not created, and adding it would change the result of its row.
    void SetUp() override {
        // Saved before the change of directory, since TearDown needs it to get back. getcwd
        // returns null if the path does not fit, and the assertion then ends SetUp before anything
        // has moved.
        ASSERT_NE(getcwd(old_dir, sizeof old_dir), nullptr);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        dir.write("dados.txt", "");
        dir.write("--x", "");
        dir.write("-h", "");
    }
    // Leaves the directory while dir still exists: the members of the fixture are destroyed only
    // after TearDown, and the next test must start from the original directory.
    void TearDown() override { ASSERT_EQ(chdir(old_dir), 0); }
    testing_support::TempDir dir;
    char old_dir[4096] = {};
};

// An argument list, without the program name, and the full text expected for it.
struct Refusal {
    std::vector<std::string> args;
    const char* problem;
};

// The message quotes the option as it was typed: "-o" and "--output" each get their own text for
// the same mistake. A clash between two files names the other option by its long form, so "-o
// a.png --rejects a.png" mentions '--output'. A missing value and an empty one also differ:
// "--threads" at the end needs a value, while "--threads=" is a bad number ''.
TEST_F(CommandLineTable, EachRefusalNamesItsOption) {
    const Refusal cases[] = {
        {{"--bogus", "dados.txt"}, "unknown option '--bogus'"},
        {{"dados.txt", "-x"}, "unknown option '-x'"},
        {{"dados.txt", "--reports"}, "unknown option '--reports'"},
        {{"dados.txt", "--REPORT"}, "unknown option '--REPORT'"},
        {{"dados.txt", "-o"}, "option '-o' needs a value (FILE)"},
        {{"dados.txt", "--output"}, "option '--output' needs a value (FILE)"},
        {{"dados.txt", "--report-json"}, "option '--report-json' needs a value (FILE)"},
        {{"dados.txt", "--rejects"}, "option '--rejects' needs a value (FILE)"},
        {{"dados.txt", "--threads"}, "option '--threads' needs a value (N)"},
        {{"dados.txt", "--threads", "0"}, "option '--threads' needs a whole number from 1 to 1024, not '0'"},
        {{"dados.txt", "--threads", "-2"}, "option '--threads' needs a whole number from 1 to 1024, not '-2'"},
        {{"dados.txt", "--threads", "+2"}, "option '--threads' needs a whole number from 1 to 1024, not '+2'"},
        {{"dados.txt", "--threads", "2.5"}, "option '--threads' needs a whole number from 1 to 1024, not '2.5'"},
        {{"dados.txt", "--threads", "1025"}, "option '--threads' needs a whole number from 1 to 1024, not '1025'"},
        {{"dados.txt", "--threads", "99999999999999999999"},
         "option '--threads' needs a whole number from 1 to 1024, not '99999999999999999999'"},
        {{"dados.txt", "--threads="}, "option '--threads' needs a whole number from 1 to 1024, not ''"},
        {{"dados.txt", "-o", "x.gif"}, "option '-o': 'x.gif' does not end in .png, .svg or .pdf"},
        {{"dados.txt", "--output=x"}, "option '--output': 'x' does not end in .png, .svg or .pdf"},
        {{"dados.txt", "-o", "x.png.txt"},
         "option '-o': 'x.png.txt' does not end in .png, .svg or .pdf"},
        {{"dados.txt", "-o", "fig.svgz"}, "option '-o': 'fig.svgz' does not end in .png, .svg or .pdf"},
        {{"dados.txt", "-o", "fig.pdf.eps"}, "option '-o': 'fig.pdf.eps' does not end in .png, .svg or .pdf"},
        {{"dados.txt", "--report-json="}, "option '--report-json' needs a file name"},
        {{"dados.txt", "--rejects", ""}, "option '--rejects' needs a file name"},
        {{"dados.txt", "--report=yes"}, "option '--report' takes no value"},
        {{"dados.txt", "--strict=1"}, "option '--strict' takes no value"},
        {{"dados.txt", "--rejects", "dados.txt"}, "option '--rejects': 'dados.txt' is the data file"},
        {{"dados.txt", "--report-json", "./dados.txt"}, "option '--report-json': './dados.txt' is the data file"},
        {{"dados.txt", "--rejects", "r.tsv", "--report-json", "r.tsv"},
         "option '--rejects': 'r.tsv' is also the file of '--report-json'"},
        {{"dados.txt", "-o", "a.png", "--rejects", "a.png"},
         "option '--rejects': 'a.png' is also the file of '--output'"},
        // The first problem is the one reported.
        {{"--threads", "0", "--bogus", "dados.txt"},
         "option '--threads' needs a whole number from 1 to 1024, not '0'"},
    };
    for (const Refusal& c : cases) {
        const CommandLine command = read(c.args);
        // Not an ASSERT, so one wrong row does not hide the rows after it; the expected text tells
        // which row failed.
        EXPECT_EQ(command.action, CommandAction::refuse) << c.problem;
        EXPECT_EQ(command.problem, c.problem);
    }
}

// Covers both ways of giving a value, "--rejects=r.tsv" and "--threads 3", and an ending in
// capitals. "-" is taken as the value of --report-json, not as the data file. The last word,
// "more", comes after the data file is settled and is ignored.
TEST_F(CommandLineTable, OptionsBeforeAndAfterTheDataFile) {
    const CommandLine command = read({"--report", "dados.txt", "--strict", "-o", "out.PNG", "--report-json", "-",
                                      "--rejects=r.tsv", "--threads", "3", "--follow", "--show-rejected", "more"});
    // The options are meaningful only for a run, so the test stops here on any other action.
    ASSERT_EQ(command.action, CommandAction::run);
    const RunOptions& o = command.options;
    EXPECT_STREQ(o.data_file, "dados.txt");
    EXPECT_TRUE(o.report);
    EXPECT_TRUE(o.strict);
    EXPECT_STREQ(o.output, "out.PNG");
    EXPECT_STREQ(o.report_json, "-");
    EXPECT_STREQ(o.rejects, "r.tsv");
    EXPECT_EQ(o.threads, 3);
    EXPECT_TRUE(o.follow);
    EXPECT_TRUE(o.show_rejected);
}

TEST_F(CommandLineTable, PlainRunAsksForNothing) {
    const CommandLine command = read({"dados.txt", "ignored", "also-ignored"});
    ASSERT_EQ(command.action, CommandAction::run);
    const RunOptions& o = command.options;
    EXPECT_STREQ(o.data_file, "dados.txt");
    EXPECT_FALSE(o.report || o.strict || o.show_rejected || o.follow);
    EXPECT_EQ(o.output, nullptr);
    EXPECT_EQ(o.report_json, nullptr);
    EXPECT_EQ(o.rejects, nullptr);
    // 0 means that no count was given. It cannot be mistaken for a typed value, because "--threads
    // 0" is refused.
    EXPECT_EQ(o.threads, 0);
}

// data_file stays null in rows that do not run, and the loop does not compare it there.
struct DataFileCase {
    std::vector<std::string> args;
    CommandAction action;
    const char* data_file;  // when action is run
};

// The number of arguments matters: "--x" alone is the data file because SetUp created it, whereas
// with other arguments it has to follow "--". In "--rejects --strict dados.txt" the word
// "--strict" is consumed as a file name, which leaves dados.txt as the data file.
TEST_F(CommandLineTable, WhatNamesTheDataFile) {
    const DataFileCase cases[] = {
        // A lone argument that names an existing file is the data file, as it always was.
        {{"--x"}, CommandAction::run, "--x"},
        {{"-h"}, CommandAction::run, "-h"},
        // A lone argument naming nothing is read as an option.
        {{"--y"}, CommandAction::refuse, nullptr},
        {{"--help"}, CommandAction::help, nullptr},
        {{"--version"}, CommandAction::version, nullptr},
        // With more arguments, -- reaches a file named like an option.
        {{"--report", "--", "--x"}, CommandAction::run, "--x"},
        {{"--", "--x", "--report"}, CommandAction::run, "--x"},
        {{"--", "-h", "--strict"}, CommandAction::run, "-h"},
        // "-" is standard input, an argument, never an option.
        {{"-"}, CommandAction::run, "-"},
        {{"--report", "-"}, CommandAction::run, "-"},
        // No data file: the old usage text.
        {{}, CommandAction::old_usage, nullptr},
        {{"--"}, CommandAction::old_usage, nullptr},
        {{"--report"}, CommandAction::old_usage, nullptr},
        {{"--strict", "--", }, CommandAction::old_usage, nullptr},
        // A value is taken whatever it looks like; it is never the data file.
        {{"--rejects", "--strict", "dados.txt"}, CommandAction::run, "dados.txt"},
        // Help and version win wherever they stand, over problems too.
        {{"dados.txt", "--bogus", "-h"}, CommandAction::help, nullptr},
        {{"--threads", "0", "--version", "dados.txt"}, CommandAction::version, nullptr},
        {{"--version", "--help"}, CommandAction::version, nullptr},
        // After --, help is a file name.
        {{"dados.txt", "--", "--help"}, CommandAction::run, "dados.txt"},
    };
    for (const DataFileCase& c : cases) {
        const CommandLine command = read(c.args);
        // The arguments joined by spaces label a failure, since several rows share the same action
        // and file. The row with no arguments prints an empty label.
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        EXPECT_EQ(command.action, c.action) << shown;
        if (c.action == CommandAction::run) {
            EXPECT_STREQ(command.options.data_file, c.data_file) << shown;
        }
    }
}

// The short and long spellings fill the same field, so "--output b.png" replaces the "a.png" given
// with -o, and "--threads=5" replaces the 2.
TEST_F(CommandLineTable, AnOptionGivenTwiceKeepsItsLaterValue) {
    const CommandLine command = read({"dados.txt", "-o", "a.png", "--output", "b.png", "--threads", "2",
                                      "--threads=5"});
    ASSERT_EQ(command.action, CommandAction::run);
    EXPECT_STREQ(command.options.output, "b.png");
    EXPECT_EQ(command.options.threads, 5);
}

TEST_F(CommandLineTable, AcceptedValues) {
    // The ending is matched without regard to case. "-o.png" starts like an option but stands
    // where a value is expected, so it is taken as the file name.
    const char* outputs[] = {"a.png", "A.PNG", "dir/x.Png", "-o.png", "fig.svg", "FIG.SVG", "f.Pdf", "x.pdf"};
    for (const char* out : outputs) {
        const CommandLine command = read({"dados.txt", "-o", out});
        EXPECT_EQ(command.action, CommandAction::run) << out;
        EXPECT_STREQ(command.options.output, out);
    }
    // Both ends of the range are accepted; 1025 is among the refusals. Leading zeros do not make a
    // number octal or invalid: "007" is 7.
    const char* counts[] = {"1", "8", "1024", "007"};
    const int expected[] = {1, 8, 1024, 7};
    // The bound is the length of both arrays; a new count needs its expected value and a larger
    // bound.
    for (int i = 0; i < 4; ++i) {
        const CommandLine command = read({"dados.txt", "--threads", counts[i]});
        EXPECT_EQ(command.action, CommandAction::run) << counts[i];
        EXPECT_EQ(command.options.threads, expected[i]);
    }
    // Standard output may take both reports.
    EXPECT_EQ(read({"dados.txt", "--report-json", "-", "--rejects", "-"}).action, CommandAction::run);
}

TEST_F(CommandLineTable, FigureWidthsInEveryUnit) {
    struct Case {
        const char* width;
        double points;
    };
    // An inch is 72 points and 2.54 cm, so one centimetre is about 28.35 points and "16cm" about
    // 453.54.
    const double cm = 72 / 2.54;
    const Case cases[] = {
        {"16cm", 16 * cm},   {"8.5cm", 8.5 * cm}, {"85mm", 8.5 * cm}, {"3.35in", 3.35 * 72}, {"240pt", 240},
        {".5in", 36},        {"7.cm", 7 * cm},    {"200cm", 200 * cm}, {"2000mm", 200 * cm}, {"0.01pt", 0.01},
    };
    for (const Case& c : cases) {
        // Each width is checked twice, by the conversion alone and then through the whole command
        // line. The small tolerance allows for rounding, as "85mm" and 8.5 * cm may be computed by
        // different steps.
        EXPECT_NEAR(figure_width_in_points(c.width), c.points, 1e-9) << c.width;
        const CommandLine command = read({"dados.txt", "--figure", "paper", "--figure-width", c.width, "-o", "f.pdf"});
        ASSERT_EQ(command.action, CommandAction::run) << c.width << ": " << command.problem;
        EXPECT_TRUE(command.options.paper_figure);
        EXPECT_NEAR(command.options.figure_width_pt, c.points, 1e-9) << c.width;
    }
    // 0 is the answer for a width that is not accepted, which works because a zero width is itself
    // refused. The upper limit is 200 cm, about 5669.29 points, so "5670pt" and "79in" (200.66 cm)
    // are just beyond it. Exponents, spaces, capitals in the unit and a number without a unit or
    // digits are refused as well.
    for (const char* width : {"16", "0cm", "0.0mm", "-1cm", "200.001cm", "2000.01mm", "79in", "5670pt", "1e2pt",
                              "16 cm", " 16cm", "16Cm", "16cms", "cm", ".cm", "1.2.3cm", "99999999999cm"})
        EXPECT_EQ(figure_width_in_points(width), 0) << width;
    const CommandLine colours = read({"dados.txt", "--colour-by=distance"});
    EXPECT_EQ(colours.action, CommandAction::run);
    EXPECT_TRUE(colours.options.colour_by_distance);
    // Two calls in one expression are fine here because only flags are looked at, not strings that
    // the second call would replace.
    EXPECT_FALSE(read({"dados.txt"}).options.colour_by_distance || read({"dados.txt"}).options.paper_figure);
}

TEST(CommandLineHelp, ListsEveryOption) {
    char* text = nullptr;
    size_t size = 0;
    // The stream allocates the buffer itself. text and size are reliable only after a flush or
    // close, hence the fclose before the copy, and the caller must free the buffer.
    std::FILE* out = open_memstream(&text, &size);
    print_option_help(out);
    std::fclose(out);
    const std::string help(text, size);
    free(text);
    // The spaces are part of the search: "--report " cannot be satisfied by "--report-json", and
    // the padded "--" cannot be satisfied by the start of a longer option.
    for (const char* option : {"-o, --output FILE", "--report ", "--report-json FILE", "--rejects FILE", "--strict",
                               "--show-rejected", "--follow", "--threads N", "--colour-by WHAT", "--figure paper",
                               "--figure-width W", "-h, --help", "--version", "    --  "}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
    // rfind from position 0 can match only at the very start, so this checks that the help begins
    // with the usage line.
    EXPECT_EQ(help.rfind("Usage: encontro [OPTION]... DATA_FILE\n", 0), 0u);
    EXPECT_STREQ(program_version(), ENCONTRO_VERSION);
}

// One number sets both tolerances, and a pair separated by a comma sets f and then g; without the
// option both are 0.1. Hexadecimal is read too: 0x1p-3 is 1/8, or 0.125. The long decimal is the
// smallest positive double, which must not be turned into zero or refused.
TEST_F(CommandLineTable, ToleranceValuesAreReadForFAndG) {
    struct Case {
        std::vector<std::string> args;
        double f, g;
    };
    const Case cases[] = {
        {{"dados.txt"}, 0.1, 0.1},
        {{"dados.txt", "--tolerance", "0.5"}, 0.5, 0.5},
        {{"dados.txt", "--tolerance=1e-6,2E-3"}, 1e-6, 2e-3},
        {{"--tolerance", "0x1p-3", "dados.txt"}, 0.125, 0.125},
        {{"dados.txt", "--tolerance", "4.9406564584124654e-324"}, 4.9406564584124654e-324, 4.9406564584124654e-324},
        {{"dados.txt", "--tolerance", "1", "--tolerance", "2,3"}, 2, 3},  // the later one
    };
    for (const Case& c : cases) {
        const CommandLine command = read(c.args);
        ASSERT_EQ(command.action, CommandAction::run) << command.problem;
        // Compared exactly: the text must give the very same double as the literal in the table.
        EXPECT_EQ(command.options.tolerance_f, c.f);
        EXPECT_EQ(command.options.tolerance_g, c.g);
    }
}

// options_given is about syntax, not effect: "--" counts although it sets nothing, while "--x"
// alone does not count because it names an existing file.
TEST_F(CommandLineTable, TheRecordSaysWhetherAnyOptionWasGiven) {
    struct Case {
        std::vector<std::string> args;
        bool given;
        const char* compare;
    };
    const Case cases[] = {
        {{"dados.txt"}, false, nullptr},
        {{"--", "dados.txt"}, true, nullptr},  // "--" is a word of the options' syntax
        {{"--x"}, false, nullptr},  // a lone argument naming a file is the data file
        {{"dados.txt", "--threads", "2"}, true, nullptr},
        {{"-o", "a.png", "dados.txt"}, true, nullptr},
        {{"dados.txt", "--compare", "other.txt"}, true, "other.txt"},
        {{"dados.txt", "--compare=-"}, true, "-"},
    };
    for (const Case& c : cases) {
        const CommandLine command = read(c.args);
        ASSERT_EQ(command.action, CommandAction::run) << command.problem;
        EXPECT_EQ(command.options_given, c.given) << c.args.size();
        // Checks first that both are null or both are set; the text is compared only when there
        // are two strings.
        EXPECT_EQ(command.options.compare == nullptr, c.compare == nullptr);
        if (c.compare != nullptr && command.options.compare != nullptr) {
            EXPECT_STREQ(command.options.compare, c.compare);
        }
    }
}

}  // namespace
