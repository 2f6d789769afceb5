// Whole runs of the command line: refusals (status, message, the pointer to
// the help, nothing opened), help and version, a data file named like an
// option, options after the data file, --output and the display it chooses,
// standard input.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "support/run_program.h"

namespace {

using testing_support::read_png;
using testing_support::read_file_bytes;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;

// True when the file can be opened for reading, an empty one included. The tests use it to learn
// whether a run left a file behind at all, not whether its content is right.
bool exists(const std::string& path) { return std::ifstream(path).good(); }

// A page of the documentation, by its path in the source tree ("README.md", "docs/usage.md").
std::string documentation(const std::string& page) {
    // ENCONTRO_SOURCE_DIR must reach the compiler as a string literal. The page is read from the
    // source tree, not from the run's temporary directory, so the tree has to be in place when the
    // tests run.
    return read_file_bytes(std::string(ENCONTRO_SOURCE_DIR) + "/" + page);
}

// A whole data line with its newline, so a test can append it to a header as often as it needs:
// the header and one kPoint make the 2 lines that the JSON report counts.
const char kPoint[] = "(6.98 0.4 0.02) (0.05 0.02) (6.98 0.4)\n";  // not on the surfaces: drawing is not the point here

// GoogleTest builds a new fixture for each test, so each starts with its own TempDir. Runs within
// one test share that directory: a shot.png or a report left by an earlier run is still there for
// the next one, which matters where a test checks that a file is absent.
class CommandLineRun : public ::testing::Test {
protected:
    // Gives a data file with a header and no points, which is enough for refusals and help. Tests
    // that need points write dados.txt again, or another file, before their run.
    void SetUp() override {
        dir.write("dados.txt", "(ponto inter)\n");
        dir.write("encontro.cfg", "mouse=N\r\n");
    }
    // Runs the program in the temporary directory, so relative names such as r.json land there.
    // env is taken by value because the snapshot's path is added to it.
    RunResult run(const std::vector<std::string>& args, std::map<std::string, std::string> env = {}) {
        RunOptions options;
        options.args = args;
        options.cwd = dir.path();
        // emplace leaves an existing key alone, so a caller that passes its own ENCONTRO_SNAPSHOT
        // keeps it. Otherwise the picture goes to shot.png, whose presence shows that a run drew.
        env.emplace("ENCONTRO_SNAPSHOT", dir.file("shot.png"));
        options.env = env;
        return testing_support::run_encontro(options);
    }
    // EXPECT and not ASSERT, since ASSERT can only stand in a function that returns void. After a
    // failure the caller goes on with whatever was printed, which may be empty.
    std::string help_text() {
        const RunResult help = run({"--help"});
        EXPECT_EQ(help.exit_status, kExitDone);
        return help.out;
    }
    TempDir dir;
};

// args is the part of the command line that holds the problem; message is the first line expected,
// with its newline. The test appends the second line itself.
struct Refused {
    std::vector<std::string> args;
    const char* message;
};

// A refusal is the line naming the problem and the line pointing to the help,
// nothing more: the full help only for --help.
TEST_F(CommandLineRun, RefusalsGiveOneLineThenThePointerToTheHelpAndOpenNothing) {
    // Both spellings of the output option occur because the message repeats the one that was
    // given: '-o' in one case, '--output' in the other.
    const Refused cases[] = {
        {{"--bogus", "dados.txt"}, "encontro: unknown option '--bogus'\n"},
        {{"dados.txt", "--report-json"}, "encontro: option '--report-json' needs a value (FILE)\n"},
        {{"dados.txt", "--threads", "0"}, "encontro: option '--threads' needs a whole number from 1 to 1024, not '0'\n"},
        {{"-o", "x.gif", "dados.txt"}, "encontro: option '-o': 'x.gif' does not end in .png, .svg or .pdf\n"},
        {{"--output", "x.PDFX", "dados.txt"}, "encontro: option '--output': 'x.PDFX' does not end in .png, .svg or .pdf\n"},
        {{"dados.txt", "--rejects", "dados.txt"}, "encontro: option '--rejects': 'dados.txt' is the data file\n"},
        // Refused before the data file is looked for.
        {{"absent.txt", "--strict=yes"}, "encontro: option '--strict' takes no value\n"},
        // A lone argument that names nothing is read as an option.
        {{"--x"}, "encontro: unknown option '--x'\n"},
    };
    const std::string try_help = "Try 'encontro --help' for more information.\n";
    for (const Refused& c : cases) {
        // Report files asked for before the problem are not made either.
        std::vector<std::string> args = {"--rejects", "r.tsv", "--report-json", "r.json"};
        // With the report options in front, the --rejects case gives that option twice, r.tsv
        // first and dados.txt second, and the refusal expected names the second value.
        args.insert(args.end(), c.args.begin(), c.args.end());
        // A lone argument has to stay alone to fall under the rule for a single argument, so
        // {"--x"} replaces the whole list instead of following the four report arguments. In that
        // case no report file was asked for.
        if (c.args.size() == 1) args = c.args;
        const RunResult result = run(args);
        EXPECT_EQ(result.exit_status, kExitUsage) << c.message;
        EXPECT_EQ(result.out, "") << c.message;
        // Comparing the whole of standard error, and not searching in it, is what shows that
        // nothing follows the two lines.
        EXPECT_EQ(result.err, c.message + try_help);
        EXPECT_FALSE(exists(dir.file("shot.png"))) << c.message;  // graphics never started
        EXPECT_FALSE(exists(dir.file("r.tsv"))) << c.message;
        EXPECT_FALSE(exists(dir.file("r.json"))) << c.message;
    }
}

TEST_F(CommandLineRun, HelpAndVersionWhereverTheyStandDoNothingElse) {
    const std::string usage = help_text();
    // rfind with position 0 can match only at the start, so a result of 0 means "begins with".
    // Later tests use the same idiom.
    EXPECT_EQ(usage.rfind("Usage: encontro [OPTION]... DATA_FILE\n", 0), 0u);
    // Where the run's other inputs come from, which no option names.
    EXPECT_NE(usage.find("The settings come from encontro.cfg and, with x_subdiv=S, the cells from\n"
                         "subdiv.txt, both in the current directory.\n"),
              std::string::npos)
        << usage;
    // The last case puts an unknown option before --help. The help still wins, with the status of
    // success, although the same option beside a data file is refused.
    const std::vector<std::vector<std::string>> helps = {
        {"-h"}, {"dados.txt", "--help"}, {"--report", "-h", "dados.txt"}, {"--bogus", "--help"}};
    for (const auto& args : helps) {
        const RunResult result = run(args);
        EXPECT_EQ(result.exit_status, kExitDone);
        EXPECT_EQ(result.out, usage);
        EXPECT_EQ(result.err, "");
        EXPECT_FALSE(exists(dir.file("shot.png")));
    }
    for (const auto& args : std::vector<std::vector<std::string>>{{"--version"}, {"dados.txt", "--version"}}) {
        const RunResult result = run(args);
        EXPECT_EQ(result.exit_status, kExitDone);
        EXPECT_EQ(result.out, std::string("encontro ") + ENCONTRO_VERSION + "\n");
        EXPECT_EQ(result.err, "");
        EXPECT_FALSE(exists(dir.file("shot.png")));
    }
}

TEST_F(CommandLineRun, AStandardOutputThatCannotBeWrittenIsAFailure) {
    // Replaces the fixture's file with one that holds a point, so the two report cases have
    // something to check.
    dir.write("dados.txt", std::string("(ponto inter)\n") + kPoint);
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--help"}, "encontro: cannot write to standard output: No space left on device\n"},
        {{"--version"}, "encontro: cannot write to standard output: No space left on device\n"},
        {{"dados.txt", "--report"},
         "encontro: cannot write the check summary to standard output: No space left on device\n"},
        {{"dados.txt", "--report-json", "-"},
         "encontro: cannot write report to standard output: No space left on device\n"},
    };
    for (const Case& c : cases) {
        // Built by hand because run() has no way to redirect standard output.
        RunOptions options;
        options.args = c.args;
        options.cwd = dir.path();
        // On Linux, writes to /dev/full fail with ENOSPC, whose text is the "No space left on
        // device" of the messages. Output may be buffered, so the failure can surface as late as
        // the last flush.
        options.stdout_file = "/dev/full";
        const RunResult result = testing_support::run_encontro(options);
        EXPECT_EQ(result.exit_status, kExitFileNotWritten) << c.message;
        EXPECT_EQ(result.err, c.message);
    }
}

TEST_F(CommandLineRun, HelpTextIsTheUsagePages) {
    // The usage page shows the help text as it is; the two must agree.
    const std::string page = documentation("docs/usage.md");
    const std::string usage = help_text();
    ASSERT_FALSE(usage.empty());
    // The fences on both sides make this a comparison of the whole block: a line added to the help
    // or to the page alone breaks the match. The help has to end in a newline for the closing
    // fence to follow it.
    EXPECT_NE(page.find("```\n" + usage + "```\n"), std::string::npos) << usage;
}

TEST_F(CommandLineRun, HelpNamesEveryExitStatusOfTheUsagePagesTable) {
    const std::string page = documentation("docs/usage.md");
    const size_t table = page.find("## Exit status\n");
    ASSERT_NE(table, std::string::npos);
    const std::string usage = help_text();
    const size_t listed = usage.find("Exit status: ");
    ASSERT_NE(listed, std::string::npos);
    const std::string statuses = usage.substr(listed);
    // Every row "| N |" or "| N, M |" of the table, up to the end of the table.
    std::vector<std::string> numbers;
    // The heading takes 15 characters with its newline, so a blank line after it puts the first
    // "\n\n" at table + 14. Searching from table + 16 skips that one and finds the blank line that
    // ends the table.
    for (size_t at = page.find("\n| ", table); at != std::string::npos && at < page.find("\n\n", table + 16);
         at = page.find("\n| ", at + 1)) {
        // at + 3 steps over "\n| " to the first cell, which ends before " |". A cell without
        // digits, such as a column title, adds no number.
        const std::string cell = page.substr(at + 3, page.find(" |", at + 3) - (at + 3));
        std::string number;
        // The comma added at the end closes the last number: "1, 2" is read as "1, 2,", so "1" is
        // stored at the first comma and "2" at the second.
        for (const char c : cell + ",") {
            if (c >= '0' && c <= '9') {
                number += c;
            } else if (!number.empty()) {
                numbers.push_back(number);
                number.clear();
            }
        }
    }
    // Guards the loop below, which would pass without checking anything if no row had been
    // recognised and the list were empty.
    ASSERT_GE(numbers.size(), 10u);
    for (const std::string& number : numbers) {
        // The characters on both sides keep a status from matching inside a longer number: 6 is
        // not found in " 64 ". A number that begins a line has a newline before it, hence the
        // second search.
        const bool named = statuses.find(" " + number + " ") != std::string::npos ||
                           statuses.find("\n" + number + " ") != std::string::npos;
        EXPECT_TRUE(named) << "status " << number << " is missing from the help:\n" << statuses;
    }
}

TEST_F(CommandLineRun, CheckReportPageShowsTheExamplesRealSummary) {
    const std::string page = documentation("docs/check-report.md");
    // The example's data replaces the fixture's, while the settings stay those of the fixture's
    // encontro.cfg.
    dir.write("dados.txt", read_file_bytes(std::string(ENCONTRO_SOURCE_DIR) + "/examples/dados.txt"));
    const RunResult result = run({"--report", "dados.txt"});
    ASSERT_EQ(result.exit_status, kExitDone) << result.err;
    ASSERT_FALSE(result.out.empty());
    // The match runs from the command to the closing fence, so the page has to show the summary
    // whole.
    EXPECT_NE(page.find("$ encontro --report dados.txt\n" + result.out + "```\n"), std::string::npos)
        << result.out;
}

// The check report page's file with failures, as it shows it: its summary and
// its rejects are what the program prints for that file.
TEST_F(CommandLineRun, CheckReportPageShowsTheFailingFilesRealSummaryAndRejects) {
    const std::string page = documentation("docs/check-report.md");
    const std::string opening = "A file with failures (`bad.txt`):\n\n```\n";
    const size_t start = page.find(opening);
    ASSERT_NE(start, std::string::npos);
    const size_t data_start = start + opening.size();
    // The opening ends with the code fence, so data_start is the first character of the data and
    // the next fence closes it. The run thus gets exactly the file that a reader of the page sees.
    const size_t data_end = page.find("```\n", data_start);
    ASSERT_NE(data_end, std::string::npos);
    dir.write("bad.txt", page.substr(data_start, data_end - data_start));

    const RunResult report = run({"--report", "bad.txt"});
    ASSERT_EQ(report.exit_status, kExitDone) << report.err;
    // One failure of each of four kinds, 1 + 1 + 1 + 1 = 4. Without this check the page and the
    // program could agree on a file that no longer shows them all.
    ASSERT_NE(report.out.find("4   off F only 1, off G only 1, off both 1, not a number 1"), std::string::npos)
        << report.out;
    EXPECT_NE(page.find("$ encontro --report bad.txt\n" + report.out + "```\n"), std::string::npos)
        << report.out;

    const RunResult rejects = run({"--rejects", "-", "bad.txt"});
    ASSERT_EQ(rejects.exit_status, kExitDone) << rejects.err;
    ASSERT_FALSE(rejects.out.empty());
    // Shown inside a list item: each line indented by two blanks.
    std::string indented;
    std::istringstream lines(rejects.out);
    // getline drops the newline, so it is put back along with the indent: "a\nb\n" becomes "  a\n
    // b\n".
    for (std::string line; std::getline(lines, line);) indented += "  " + line + "\n";
    EXPECT_NE(page.find("  ```\n" + indented + "  ```\n"), std::string::npos) << rejects.out;
}

// The README's short example: the same file with failures as the check report
// page, the first lines of its summary, and its rejects, as the program prints them.
TEST_F(CommandLineRun, ReadmeShowsTheFailingFilesRealSummaryHeadAndRejects) {
    const std::string readme = documentation("README.md");
    const std::string page = documentation("docs/check-report.md");
    // Returns the text between the opening and the next fence. If the opening is missing, the
    // result is a message that quotes it; two different openings give different messages, so the
    // comparison of the two pages cannot pass by both blocks being absent. Without a closing fence
    // the text runs to its end, as substr clamps the length.
    const auto block_after = [](const std::string& text, const std::string& opening) {
        const size_t start = text.find(opening);
        if (start == std::string::npos) return std::string("(no block after: " + opening + ")");
        const size_t from = start + opening.size();
        return text.substr(from, text.find("```\n", from) - from);
    };
    const std::string data = block_after(readme, "(`bad.txt`):\n\n```\n");
    ASSERT_EQ(data, block_after(page, "A file with failures (`bad.txt`):\n\n```\n"));
    dir.write("bad.txt", data);

    const RunResult report = run({"--report", "bad.txt"});
    ASSERT_EQ(report.exit_status, kExitDone) << report.err;
    const std::string shown = block_after(readme, "$ encontro --report bad.txt\n");
    // An empty extract would count as the beginning of any output, so the README's lines must
    // first be seen to reach the count of failures.
    ASSERT_NE(shown.find("  failed                 4"), std::string::npos) << shown;
    EXPECT_EQ(report.out.rfind(shown, 0), 0u) << "shown:\n" << shown << "printed:\n" << report.out;

    const RunResult rejects = run({"--rejects", "-", "bad.txt"});
    ASSERT_EQ(rejects.exit_status, kExitDone) << rejects.err;
    ASSERT_FALSE(rejects.out.empty());
    // The README has to show the rejects whole and without an indent, unlike the list item of the
    // check report page.
    EXPECT_EQ(block_after(readme, "$ encontro --rejects - bad.txt\n"), rejects.out);
}

TEST_F(CommandLineRun, ADataFileNamedLikeAnOption) {
    dir.write("--x", std::string("(ponto inter)\n") + kPoint);
    // Alone, as the old program took it: the data file.
    const RunResult alone = run({"--x"});
    EXPECT_EQ(alone.exit_status, kExitDone) << alone.err;
    EXPECT_TRUE(exists(dir.file("shot.png")));
    // With options: after --.
    const RunResult after = run({"--report-json", "r.json", "--", "--x"});
    EXPECT_EQ(after.exit_status, kExitDone) << after.err;
    // The 2 lines are the header and the one kPoint. The fixture's dados.txt has a header alone,
    // so the figures also tell the two files apart.
    EXPECT_NE(read_file_bytes(dir.file("r.json")).find("\"data_file\": \"--x\",\n  \"header\": true,\n  \"lines\": 2,"),
              std::string::npos);
    // Without --, it is an option.
    const RunResult unknown = run({"--report", "--x"});
    // The file --x exists here as in the runs before: its presence does not make the argument a
    // data file once another argument stands beside it.
    EXPECT_EQ(unknown.exit_status, kExitUsage);
    EXPECT_EQ(unknown.err.rfind("encontro: unknown option '--x'\n", 0), 0u);
}

TEST_F(CommandLineRun, OptionsAfterTheDataFileAndExtraArgumentsIgnored) {
    dir.write("dados.txt", std::string("(ponto inter)\n") + kPoint);
    // absent.txt does not exist, so success shows that a second file name is not opened, and the
    // JSON on standard output shows that the option behind it still counts.
    const RunResult result = run({"dados.txt", "absent.txt", "--report-json", "-"});
    EXPECT_EQ(result.exit_status, kExitDone) << result.err;
    EXPECT_EQ(result.out.rfind("{\n  \"data_file\": \"dados.txt\",\n  \"header\": true,\n  \"lines\": 2,\n", 0), 0u)
        << result.out;
}

TEST_F(CommandLineRun, WithoutADataFileTheOldUsageText) {
    const std::string old_usage =
        "\n*** Constroi graficos usando o arquivo de dados padrao ***\n"
        "\nForma de usar: encontro arq_origem\n"
        "\nExemplo: encontro dados.txt\n";
    // Three command lines that name no data file: an empty one, a known option alone, and a --
    // with nothing after it. The text goes to standard output and standard error stays empty, the
    // reverse of the refusals.
    for (const auto& args : std::vector<std::vector<std::string>>{{}, {"--report"}, {"--strict", "--"}}) {
        const RunResult result = run(args);
        EXPECT_EQ(result.exit_status, kExitUsage);
        EXPECT_EQ(result.out, old_usage);
        EXPECT_EQ(result.err, "");
    }
}

TEST_F(CommandLineRun, OutputMakesTheRunHeadlessWithoutEncontroVideo) {
    dir.write("dados.txt", std::string("(ponto inter)\n") + kPoint);
    // run() is not used here: it passes ENCONTRO_SNAPSHOT and has no way to set no_display_choice.
    RunOptions options;
    options.cwd = dir.path();
    options.no_display_choice = true;  // no ENCONTRO_VIDEO, no DISPLAY
    // Without --output the window is wanted, and there is no display for it.
    options.args = {"dados.txt"};
    const RunResult window = testing_support::run_encontro(options);
    EXPECT_EQ(window.exit_status, kExitNoGraphics) << window.err;

    options.args = {"-o", "out.png", "dados.txt"};
    const RunResult headless = testing_support::run_encontro(options);
    EXPECT_EQ(headless.exit_status, kExitDone) << headless.err;
    EXPECT_EQ(headless.out, "");
    const auto image = read_png(dir.file("out.png"));
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 480);

    // The same bytes as the snapshot of a headless run.
    const RunResult snapshot = run({"dados.txt"});
    EXPECT_EQ(snapshot.exit_status, kExitDone) << snapshot.err;
    EXPECT_EQ(read_file_bytes(dir.file("out.png")), read_file_bytes(dir.file("shot.png")));

    // ENCONTRO_VIDEO, when set, still decides.
    options.env = {{"ENCONTRO_VIDEO", "none"}};
    // The value none outranks the display that --output would choose, so the run ends without
    // graphics and leaves no picture.
    options.args = {"--output", "none.png", "dados.txt"};
    const RunResult none = testing_support::run_encontro(options);
    EXPECT_EQ(none.exit_status, kExitNoGraphics);
    EXPECT_FALSE(exists(dir.file("none.png")));
}

TEST_F(CommandLineRun, StandardInputReadsLikeTheFile) {
    const std::string data = dir.write("dados.txt", std::string("(ponto inter)\n") + kPoint + kPoint);
    RunOptions options;
    options.cwd = dir.path();
    options.args = {"-", "--report-json", "-"};
    options.stdin_file = data;
    // The picture needs a name of its own, since run() below writes shot.png in the same directory
    // and both are compared at the end.
    options.env = {{"ENCONTRO_SNAPSHOT", dir.file("stdin.png")}};
    const RunResult from_stdin = testing_support::run_encontro(options);
    ASSERT_EQ(from_stdin.exit_status, kExitDone) << from_stdin.err;
    const RunResult from_file = run({"dados.txt", "--report-json", "-"});
    ASSERT_EQ(from_file.exit_status, kExitDone) << from_file.err;
    std::string expected = from_file.out;
    // The two reports should differ in the file's name alone. 11 is the length of dados.txt with
    // its two quotes. If the name were not in the report, replace would throw on the position
    // npos.
    expected.replace(expected.find("\"dados.txt\""), 11, "\"-\"");
    EXPECT_EQ(from_stdin.out, expected);
    EXPECT_EQ(read_file_bytes(dir.file("stdin.png")), read_file_bytes(dir.file("shot.png")));
}

}  // namespace
