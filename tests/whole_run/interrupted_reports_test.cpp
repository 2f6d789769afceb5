// Whole runs ended by SIGINT, SIGTERM or SIGHUP in the middle of their data:
// headless reading a FIFO that stays silent, following a regular file, and in
// a window. Each ends with 128 + the signal's number, having written its
// snapshot, its JSON report marked "interrupted": true, its rejects and its
// summary. A signal that was ignored when the program started stays ignored.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include "scene/window_identity.h"
#include "support/run_program.h"
#include "support/started_run.h"
#if ENCONTRO_TEST_WINDOW
#include "support/xvfb.h"
#endif

namespace {

using testing_support::RunOptions;
using testing_support::StartedRun;
using testing_support::TempDir;
using testing_support::read_file_bytes;

// A header, a point on both surfaces and one far from them: 3 lines, 2 points, 1 rejected.
const std::string kData =
    "(ponto inter)\n"
    "(-2.788354 -0.027884 0.518276) (-3.131593 -2.525098) (-2.788354 -0.027884)\n"
    "(9 9 9) (0.5 0.5) (0.5 0.5)\n";

// Upper limit on the wait for the run to come up and take its data. The waits poll, so a quick
// start costs little of it.
constexpr int kStartTimeoutMs = 20000;
// Counted from the signal to the end of the process. The run that ends by itself has no earlier
// start wait, so it gets six times this, 60 s, for its whole life.
constexpr int kEndTimeoutMs = 10000;

// The kind decides how the data are fed and also what proves that the run has taken them: an
// emptied pipe for a FIFO, a first snapshot for a followed file, and the window's appearance plus
// an emptied pipe for the window.
enum class Kind { silent_fifo, follow, window };

struct InterruptCase {
    const char* name;
    Kind kind;
    // Added to 128 for the expected exit status: SIGHUP (1) gives 129, SIGINT (2) gives 130 and
    // SIGTERM (15) gives 143.
    int signal_number;
};

// googletest finds this through argument-dependent lookup, so it has to stay in the namespace of
// InterruptCase; otherwise a failure shows the struct's raw bytes instead of the name.
void PrintTo(const InterruptCase& c, std::ostream* os) { *os << c.name; }

// Every kind is paired with every signal. The names become the last part of the test names, so
// they must be unique and hold only letters, digits and underscores.
const InterruptCase kCases[] = {
    {"sigint_reading_a_silent_fifo", Kind::silent_fifo, SIGINT},
    {"sigterm_reading_a_silent_fifo", Kind::silent_fifo, SIGTERM},
    {"sighup_reading_a_silent_fifo", Kind::silent_fifo, SIGHUP},
    {"sigint_following", Kind::follow, SIGINT},
    {"sigterm_following", Kind::follow, SIGTERM},
    {"sighup_following", Kind::follow, SIGHUP},
    {"sigint_in_a_window", Kind::window, SIGINT},
    {"sigterm_in_a_window", Kind::window, SIGTERM},
    {"sighup_in_a_window", Kind::window, SIGHUP},
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A missing file gives -1 and one just created gives 0, so a caller polling for a size above 0
// waits through both states.
long long file_size(const std::string& file) {
    struct stat status {};
    return ::stat(file.c_str(), &status) == 0 ? status.st_size : -1;
}

// The run's options: every report, the data file "points" in dir.
RunOptions reporting_run(const TempDir& dir, Kind kind) {
    dir.write("encontro.cfg", "mouse=N\n");
    RunOptions options;
    options.cwd = dir.path();
    options.args = {"--report-json", "report.json", "--rejects", "rejects.tsv", "--report", "points"};
    // The place at the front matters: tests below edit the arguments by index. With --follow
    // first, the value of --report-json is args[2]; without it, that value is args[1].
    if (kind == Kind::follow) options.args.insert(options.args.begin(), "--follow");
    options.env["ENCONTRO_SNAPSHOT"] = dir.file("shot.png");
    options.stdout_file = dir.file("summary.txt");
    return options;
}

class InterruptedReports : public ::testing::TestWithParam<InterruptCase> {};

// Everything the run leaves: status, reports, snapshot.
void expect_interrupted_outputs(const TempDir& dir, int status, int signal_number, bool exact_counts,
                                const std::string& err) {
    EXPECT_EQ(status, 128 + signal_number) << err;
    const std::string json = read_file_bytes(dir.file("report.json"));
    EXPECT_TRUE(contains(json, "\"interrupted\": true,")) << json;
    const std::string rejects = read_file_bytes(dir.file("rejects.tsv"));
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // text begins with the heading; any other text, an empty one included, gives npos.
    EXPECT_EQ(rejects.rfind("line\treason\tdistance_f\tdistance_g\ttext\n", 0), 0u) << rejects;
    EXPECT_TRUE(contains(read_file_bytes(dir.file("summary.txt")), "interrupted: the run was ended by a signal"));
    EXPECT_TRUE(testing_support::read_png(dir.file("shot.png")).ok()) << "no snapshot";
    if (exact_counts) {
        EXPECT_TRUE(contains(json, "\"lines\": 3,\n  \"points\": 2,\n  \"passed\": 1,\n  \"failed\": 1,")) << json;
        EXPECT_TRUE(contains(rejects, "\n3\toff_both\t")) << rejects;
    }
    EXPECT_FALSE(contains(err, "cannot write")) << err;
}

double milliseconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

TEST_P(InterruptedReports, AreWrittenMarkedInterruptedWithStatus128PlusTheSignal) {
    const InterruptCase& c = GetParam();
    TempDir dir;
    RunOptions options = reporting_run(dir, c.kind);
    std::optional<int> status;
    std::chrono::steady_clock::time_point signalled;
    std::string err;
    if (c.kind == Kind::window) {
#if ENCONTRO_TEST_WINDOW
        using testing_support::BackgroundRun;
        using testing_support::Xvfb;
        if (!Xvfb::available()) GTEST_SKIP() << "Xvfb or xdotool not installed";
        // Declared before the run so that it is destroyed after it: the display outlives the
        // program that draws on it.
        Xvfb xvfb(1920, 1080, 24);
        ASSERT_TRUE(xvfb.ok()) << "Xvfb did not start";
        ASSERT_EQ(mkfifo(dir.file("points").c_str(), 0644), 0);
        options.env["ENCONTRO_VIDEO"] = "window";
        options.env["ENCONTRO_SCALE"] = "1";
        // The window backend's run writes standard output to its own file.
        BackgroundRun run(options, xvfb.display());
        // Opening a FIFO for writing blocks until some process opens it for reading, so getting
        // past this line shows that the run has opened its data file.
        const int writer = open(dir.file("points").c_str(), O_WRONLY);
        ASSERT_GE(writer, 0);
        ASSERT_EQ(write(writer, kData.data(), kData.size()), static_cast<ssize_t>(kData.size()));
        ASSERT_NE(xvfb.find_window(window_title("points"), kStartTimeoutMs), 0u) << run.err();
        int pending = -1;
        // FIONREAD tells how many bytes are still unread in the pipe. Starting from -1 keeps a
        // failing ioctl from passing as an empty pipe; 2000 rounds of 5 ms allow at least 10 s.
        for (int i = 0; i < 2000 && !(ioctl(writer, FIONREAD, &pending) == 0 && pending == 0); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(pending, 0) << "the run did not read the FIFO";
        signalled = std::chrono::steady_clock::now();
        ASSERT_EQ(kill(run.pid(), c.signal_number), 0);
        status = run.wait_exit(kEndTimeoutMs);
        // Closed only after the wait: with the last writer gone the run would see the end of its
        // data and could finish by itself, not because of the signal.
        close(writer);
        err = run.err();
        // Copies the captured output to the place where the other kinds have theirs, so that one
        // set of checks reads summary.txt for all three.
        std::FILE* summary = std::fopen(dir.file("summary.txt").c_str(), "w");
        ASSERT_NE(summary, nullptr);
        std::fputs(run.out().c_str(), summary);
        std::fclose(summary);
#else
        GTEST_SKIP() << "built without the window";
#endif
    } else {
        // Stays -1 when a regular file is followed, which is how the close after the wait knows
        // that there is nothing to close.
        int writer = -1;
        if (c.kind == Kind::silent_fifo) {
            ASSERT_EQ(mkfifo(dir.file("points").c_str(), 0644), 0);
        } else {
            dir.write("points", kData);
            // The snapshot taken at the first step of the script says that the
            // file has been read to its end and its points counted.
            options.env["ENCONTRO_INPUT"] = dir.write("script.txt", "snap first.png\npass 1000000\n");
        }
        // A regular file is complete before the start, but a FIFO can be opened for writing only
        // afterwards: with no reader yet, that open would block and the run would never be
        // started.
        StartedRun run(options);
        if (c.kind == Kind::silent_fifo) {
            writer = open(dir.file("points").c_str(), O_WRONLY);
            ASSERT_GE(writer, 0);
            ASSERT_EQ(write(writer, kData.data(), kData.size()), static_cast<ssize_t>(kData.size()));
            ASSERT_TRUE(run.wait_until(
                [&] {
                    int pending = -1;
                    return ioctl(writer, FIONREAD, &pending) == 0 && pending == 0;
                },
                kStartTimeoutMs))
                << run.err();
        } else {
            ASSERT_TRUE(run.wait_until([&] { return file_size(dir.file("first.png")) > 0; }, kStartTimeoutMs))
                << run.err();
        }
        signalled = std::chrono::steady_clock::now();
        ASSERT_EQ(kill(run.pid(), c.signal_number), 0);
        const std::optional<int> raw = run.wait_end(kEndTimeoutMs);
        if (writer >= 0) close(writer);
        ASSERT_TRUE(raw.has_value()) << "still running after the signal";
        // A shell shows 143 both for a process killed by SIGTERM and for one that exits with 143.
        // The raw wait status tells them apart, and only a real exit means that the program
        // handled the signal.
        ASSERT_TRUE(WIFEXITED(*raw)) << "ended by the signal itself, without its reports";
        status = WEXITSTATUS(*raw);
        err = run.err();
    }
    // The time is only printed; the sole limit on it is the time-out of the wait above.
    std::printf("ended %.0f ms after the signal\n", milliseconds_since(signalled));
    ASSERT_TRUE(status.has_value()) << "still running after the signal";
    // Only the followed file is known to have been counted when the signal came.
    expect_interrupted_outputs(dir, *status, c.signal_number, c.kind == Kind::follow, err);
}

// The case name ends the test's full name, as in .../sigint_following, so a single case can be
// picked with a filter.
INSTANTIATE_TEST_SUITE_P(WholeRun, InterruptedReports, ::testing::ValuesIn(kCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A signalled run whose report cannot be written says which, with the reason.
TEST(InterruptedReportsUnwritten, AreNamedOnStandardError) {
    TempDir dir;
    RunOptions options = reporting_run(dir, Kind::follow);
    options.args[2] = "no-such-folder/report.json";  // --report-json's value
    dir.write("points", kData);
    options.env["ENCONTRO_INPUT"] = dir.write("script.txt", "snap first.png\npass 1000000\n");
    StartedRun run(options);
    ASSERT_TRUE(run.wait_until([&] { return file_size(dir.file("first.png")) > 0; }, kStartTimeoutMs)) << run.err();
    ASSERT_EQ(kill(run.pid(), SIGTERM), 0);
    const std::optional<int> status = run.wait_end(kEndTimeoutMs);
    ASSERT_TRUE(status.has_value() && WIFEXITED(*status)) << "still running, or ended by the signal itself";
    // The signal still decides the status: 128 + 15 = 143, even though one report could not be
    // written.
    EXPECT_EQ(WEXITSTATUS(*status), 128 + SIGTERM);
    // Compared as a whole, so a complaint about any other output would fail here too. The reason
    // given comes from the missing folder, not from the report file.
    EXPECT_EQ(run.err(), "encontro: cannot write report no-such-folder/report.json: No such file or directory\n");
    // The other outputs are written all the same.
    EXPECT_EQ(read_file_bytes(dir.file("rejects.tsv")).rfind("line\treason", 0), 0u);
    EXPECT_TRUE(testing_support::read_png(dir.file("shot.png")).ok());
}

// A run that ends by itself says so too: "interrupted": false.
TEST(InterruptedReportsNot, ARunThatEndsByItselfIsNotInterrupted) {
    TempDir dir;
    RunOptions options = reporting_run(dir, Kind::follow);
    // Relies on reporting_run having put --follow first for this kind. Without it the end of the
    // regular file ends the run, and no signal is sent.
    options.args.erase(options.args.begin());  // not following
    dir.write("points", kData);
    StartedRun run(options);
    const std::optional<int> status = run.wait_end(kEndTimeoutMs * 6);
    ASSERT_TRUE(status.has_value() && WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0) << run.err();
    const std::string json = read_file_bytes(dir.file("report.json"));
    EXPECT_TRUE(contains(json, "\"interrupted\": false,")) << json;
    EXPECT_TRUE(contains(json, "\"lines\": 3,\n  \"points\": 2,\n  \"passed\": 1,\n  \"failed\": 1,")) << json;
    EXPECT_FALSE(contains(read_file_bytes(dir.file("summary.txt")), "interrupted"));
}

// A signal ignored when the program started (nohup, a background job) is not
// caught: the run goes on reading; another signal still ends it.
class IgnoredSignals : public ::testing::TestWithParam<int> {};

TEST_P(IgnoredSignals, StayIgnored) {
    const int ignored = GetParam();
    TempDir dir;
    RunOptions options = reporting_run(dir, Kind::silent_fifo);
    // An ignored signal stays ignored across exec, while a caught one goes back to its default;
    // this is how a program can find SIGINT or SIGHUP already ignored when it starts.
    options.ignored_signals = {ignored};
    ASSERT_EQ(mkfifo(dir.file("points").c_str(), 0644), 0);
    StartedRun run(options);
    const int writer = open(dir.file("points").c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, kData.data(), kData.size()), static_cast<ssize_t>(kData.size()));
    // Waiting for the emptied pipe makes sure that the signal meets a run already reading its
    // data, not one still starting.
    ASSERT_TRUE(run.wait_until(
        [&] {
            int pending = -1;
            return ioctl(writer, FIONREAD, &pending) == 0 && pending == 0;
        },
        kStartTimeoutMs));
    // A result of 0 says only that the signal could be sent; whether it had an effect is seen in
    // the wait that follows.
    ASSERT_EQ(kill(run.pid(), ignored), 0);
    // Here the time-out is the expected result, so a passing case spends the full half second. The
    // writer is still open, so the run cannot end because its data ran out.
    EXPECT_FALSE(run.wait_end(500).has_value()) << "the ignored signal ended the run: " << run.err();
    // SIGTERM is not among the parameters, so it is never the ignored signal and can serve to end
    // the run in both cases.
    ASSERT_EQ(kill(run.pid(), SIGTERM), 0);
    const std::optional<int> status = run.wait_end(kEndTimeoutMs);
    close(writer);
    ASSERT_TRUE(status.has_value() && WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 128 + SIGTERM);
    EXPECT_TRUE(contains(read_file_bytes(dir.file("report.json")), "\"interrupted\": true,"));
}

// The name function knows two values: anything but SIGINT is called sighup, so a third signal in
// the list needs a name of its own, as googletest requires unique names.
INSTANTIATE_TEST_SUITE_P(WholeRun, IgnoredSignals, ::testing::Values(SIGINT, SIGHUP),
                         [](const auto& param_info) { return param_info.param == SIGINT ? "sigint" : "sighup"; });

}  // namespace
