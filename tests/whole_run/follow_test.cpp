// Whole runs with --follow, headless: the input script's steps give the file
// time to grow. Points appended while the domain windows are explored are
// drawn, a half line once its end has come, and the run ends with the picture
// and the report of a run on the finished file; a file that shrinks is
// reported and read again from its start.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/run_program.h"

using namespace testing_support;

namespace {

bool exists(const std::string& file) {
    struct stat status;
    return ::stat(file.c_str(), &status) == 0;
}

void append(const std::string& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out << bytes;
}

std::string example_data() { return read_file_bytes(std::string(ENCONTRO_SOURCE_DIR) + "/examples/dados.txt"); }

// The offset just after the n-th line end.
size_t after_line(const std::string& data, size_t n) {
    size_t at = 0;
    for (size_t i = 0; i < n; ++i) at = data.find('\n', at) + 1;
    return at;
}

// The program started in the background, headless, in dir.
class Background {
public:
    Background(const TempDir& dir, std::vector<std::string> args, const std::string& snapshot) {
        RunOptions options;
        options.cwd = dir.path();
        options.args = std::move(args);
        options.env = {{"ENCONTRO_VIDEO", "headless"},
                       {"ENCONTRO_SNAPSHOT", dir.file(snapshot)},
                       {"ENCONTRO_INPUT", dir.file("script.txt")}};
        const std::vector<std::string> env = program_environment(options.env);
        const std::string err = dir.file("stderr.txt");
        pid_ = fork();
        if (pid_ == 0) {
            if (!freopen(err.c_str(), "w", stderr) || !freopen("/dev/null", "w", stdout)) _exit(126);
            exec_encontro(options, env);
        }
    }
    ~Background() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // The exit status, or -1 when the run did not end within the time.
    int wait(int seconds = 60) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        int status = 0;
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t pid_ = -1;
};

bool wait_for_file(const std::string& file, int seconds = 60) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!exists(file)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Into F's window (its panel is drawn, the viewport left on it), a snapshot
// that tells the test the exploration has begun, then a long time to watch.
const char* kScript = "move 95 60\npass 5\nsnap first.png\npass 600\n";

TEST(Follow, AppendedPointsAreDrawnDuringTheExplorationAndTheEndIsTheFinishedFilesRun) {
    const std::string data = example_data();
    const size_t first_part = after_line(data, 1000);
    // The second part ends inside a line, whose rest comes later.
    const size_t half_line = after_line(data, 2000) + 25;
    TempDir dir;
    dir.write("script.txt", kScript);

    // The finished file, not followed: the picture and report to end with.
    dir.write("data.txt", data);
    {
        Background reference(dir, {"--report-json", "expected.json", "data.txt"}, "expected.png");
        ASSERT_EQ(reference.wait(), 0) << read_file_bytes(dir.file("stderr.txt"));
    }
    std::remove(dir.file("first.png").c_str());

    dir.write("data.txt", data.substr(0, first_part));
    Background run(dir, {"--follow", "--report-json", "report.json", "data.txt"}, "shot.png");
    ASSERT_TRUE(wait_for_file(dir.file("first.png"))) << read_file_bytes(dir.file("stderr.txt"));
    append(dir.file("data.txt"), data.substr(first_part, half_line - first_part));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    append(dir.file("data.txt"), data.substr(half_line));
    ASSERT_EQ(run.wait(), 0) << read_file_bytes(dir.file("stderr.txt"));

    const std::string expected = read_file_bytes(dir.file("expected.png"));
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(read_file_bytes(dir.file("shot.png")) == expected) << "the final picture differs";
    EXPECT_EQ(read_file_bytes(dir.file("report.json")), read_file_bytes(dir.file("expected.json")));
    // The points appended came after the exploration had begun.
    const Image first = read_png(dir.file("first.png"));
    const Image last = read_png(dir.file("shot.png"));
    ASSERT_TRUE(first.ok() && last.ok());
    EXPECT_GT(histogram(last)[14], histogram(first)[14] + 500);  // cor_inter
}

// Nothing observes the points (no report): they are drawn through prepared
// pixel writes by two threads as the file grows, and the run still ends with
// the picture of the finished file's points plotted one by one.
TEST(Follow, WithoutAReportTheAppendedPointsEndInThePictureOfPlottingEachPoint) {
    const std::string data = example_data();
    const size_t first_part = after_line(data, 700);
    const size_t half_line = after_line(data, 1900) + 31;
    TempDir dir;
    dir.write("script.txt", kScript);
    dir.write("data.txt", data);
    {
        Background reference(dir, {"--report-json", "expected.json", "--threads", "1", "data.txt"}, "expected.png");
        ASSERT_EQ(reference.wait(), 0) << read_file_bytes(dir.file("stderr.txt"));
    }
    std::remove(dir.file("first.png").c_str());

    dir.write("data.txt", data.substr(0, first_part));
    Background run(dir, {"--follow", "--threads", "2", "data.txt"}, "shot.png");
    ASSERT_TRUE(wait_for_file(dir.file("first.png"))) << read_file_bytes(dir.file("stderr.txt"));
    append(dir.file("data.txt"), data.substr(first_part, half_line - first_part));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    append(dir.file("data.txt"), data.substr(half_line));
    ASSERT_EQ(run.wait(), 0) << read_file_bytes(dir.file("stderr.txt"));
    const std::string expected = read_file_bytes(dir.file("expected.png"));
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(read_file_bytes(dir.file("shot.png")) == expected) << "the final picture differs";
}

TEST(Follow, ACompareFileIsReadOnceAndTheFollowedPointsAreDrawnAfterIt) {
    const std::string data = example_data();
    const size_t first_part = after_line(data, 1000);
    TempDir dir;
    dir.write("script.txt", kScript);
    dir.write("other.txt", data.substr(0, after_line(data, 1500)));

    // The finished file with the compare file, not followed: the report to end with.
    dir.write("data.txt", data);
    {
        Background reference(dir, {"--report-json", "expected.json", "--compare", "other.txt", "data.txt"},
                             "expected.png");
        ASSERT_EQ(reference.wait(), 0) << read_file_bytes(dir.file("stderr.txt"));
    }
    std::remove(dir.file("first.png").c_str());

    dir.write("data.txt", data.substr(0, first_part));
    Background run(dir, {"--follow", "--compare", "other.txt", "--report-json", "report.json", "data.txt"},
                   "shot.png");
    ASSERT_TRUE(wait_for_file(dir.file("first.png"))) << read_file_bytes(dir.file("stderr.txt"));
    append(dir.file("data.txt"), data.substr(first_part));
    ASSERT_EQ(run.wait(), 0) << read_file_bytes(dir.file("stderr.txt"));
    EXPECT_EQ(read_file_bytes(dir.file("stderr.txt")), "");
    const std::string expected = read_file_bytes(dir.file("expected.json"));
    ASSERT_NE(expected.find("\"compare\": {"), std::string::npos);
    EXPECT_EQ(read_file_bytes(dir.file("report.json")), expected);
    // The compare file's first 1499 points, all drawn before the exploration,
    // hold the first 999 of the data file; the points appended after are drawn
    // over them in the data file's colour.
    const Image first = read_png(dir.file("first.png")), last = read_png(dir.file("shot.png"));
    ASSERT_TRUE(first.ok() && last.ok());
    EXPECT_GT(histogram(first)[10], 500);
    EXPECT_LT(histogram(last)[10], histogram(first)[10]);
    EXPECT_GT(histogram(last)[14], histogram(first)[14] + 500);
}

TEST(Follow, AFileThatShrinksIsReportedAndReadAgainFromItsStart) {
    const std::string data = example_data();
    const std::string before = data.substr(0, after_line(data, 1001));  // the header and 1000 points
    const std::string after = data.substr(after_line(data, 1001), after_line(data, 1501) - after_line(data, 1001));
    TempDir dir;
    dir.write("script.txt", "pass 5\nsnap first.png\npass 400\n");

    // The same drawing in one file: what was drawn stays, the new content is drawn after it.
    dir.write("data.txt", before + after);
    {
        Background reference(dir, {"data.txt"}, "expected.png");
        ASSERT_EQ(reference.wait(), 0);
    }
    std::remove(dir.file("first.png").c_str());

    dir.write("data.txt", before);
    Background run(dir, {"--follow", "data.txt"}, "shot.png");
    ASSERT_TRUE(wait_for_file(dir.file("first.png"))) << read_file_bytes(dir.file("stderr.txt"));
    dir.write("data.txt", after);  // truncated, then written again
    ASSERT_EQ(run.wait(), 0) << read_file_bytes(dir.file("stderr.txt"));
    EXPECT_NE(read_file_bytes(dir.file("stderr.txt")).find("encontro: data.txt shrank; reading it again from its start"),
              std::string::npos)
        << read_file_bytes(dir.file("stderr.txt"));
    EXPECT_TRUE(read_file_bytes(dir.file("shot.png")) == read_file_bytes(dir.file("expected.png")));
}

// The followed name leads to new content, as `tail -F` sees it: another file
// renamed over it, or the file rewritten in place with more bytes than were
// read (so its size alone never says so). The new content is read from its
// start, what was drawn stays, and the counts add up.
enum class Change { renamed_over, deleted_and_made_again, rewritten_larger_in_place };

class FollowByName : public ::testing::TestWithParam<Change> {};

TEST_P(FollowByName, NewContentIsReadFromItsStart) {
    const std::string data = example_data();
    const std::string before = data.substr(0, after_line(data, 1001));  // the header and 1000 points
    const std::string after = data.substr(after_line(data, 1001));      // the other 1934 points: more bytes
    ASSERT_GT(after.size(), before.size());
    TempDir dir;
    dir.write("script.txt", "pass 5\nsnap first.png\npass 400\n");
    dir.write("data.txt", before + after);
    {
        Background reference(dir, {"data.txt"}, "expected.png");
        ASSERT_EQ(reference.wait(), 0);
    }
    std::remove(dir.file("first.png").c_str());

    dir.write("data.txt", before);
    Background run(dir, {"--follow", "--report-json", "report.json", "data.txt"}, "shot.png");
    ASSERT_TRUE(wait_for_file(dir.file("first.png"))) << read_file_bytes(dir.file("stderr.txt"));
    std::string message;
    if (GetParam() == Change::renamed_over) {
        dir.write("new.txt", after);
        ASSERT_EQ(std::rename(dir.file("new.txt").c_str(), dir.file("data.txt").c_str()), 0);
        message = "encontro: data.txt was replaced by another file; reading the new one from its start\n";
    } else if (GetParam() == Change::deleted_and_made_again) {
        ASSERT_EQ(std::remove(dir.file("data.txt").c_str()), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // looked at while the name leads nowhere
        dir.write("data.txt", after);
        message = "encontro: data.txt was replaced by another file; reading the new one from its start\n";
    } else {
        // Written over from the first byte, never truncated: the file only grows.
        std::FILE* file = std::fopen(dir.file("data.txt").c_str(), "r+b");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(after.data(), 1, after.size(), file), after.size());
        std::fclose(file);
        message = "encontro: data.txt was rewritten; reading it again from its start\n";
    }
    ASSERT_EQ(run.wait(), 0) << read_file_bytes(dir.file("stderr.txt"));
    EXPECT_EQ(read_file_bytes(dir.file("stderr.txt")), message);
    EXPECT_TRUE(read_file_bytes(dir.file("shot.png")) == read_file_bytes(dir.file("expected.png")))
        << "the new content was not drawn";
    EXPECT_NE(read_file_bytes(dir.file("report.json")).find("\"points\": 2934,"), std::string::npos)
        << read_file_bytes(dir.file("report.json")) << read_file_bytes(dir.file("stderr.txt"));
}

INSTANTIATE_TEST_SUITE_P(WholeRun, FollowByName,
                         ::testing::Values(Change::renamed_over, Change::deleted_and_made_again,
                                           Change::rewritten_larger_in_place),
                         [](const auto& param_info) {
                             switch (param_info.param) {
                             case Change::renamed_over: return std::string("renamed_over");
                             case Change::deleted_and_made_again: return std::string("deleted_and_made_again");
                             case Change::rewritten_larger_in_place: break;
                             }
                             return std::string("rewritten_larger_in_place");
                         });

// Without following, the end of the data ends the reading: the same file
// appended to after the points were drawn shows only what was there.
TEST(Follow, WithoutItAppendedPointsAreNotRead) {
    const std::string data = example_data();
    TempDir dir;
    dir.write("script.txt", "pass 5\nsnap first.png\npass 100\n");
    dir.write("data.txt", data.substr(0, after_line(data, 1000)));
    Background run(dir, {"data.txt"}, "shot.png");
    ASSERT_TRUE(wait_for_file(dir.file("first.png")));
    append(dir.file("data.txt"), data.substr(after_line(data, 1000)));
    ASSERT_EQ(run.wait(), 0);
    EXPECT_TRUE(read_png(dir.file("shot.png")).index == read_png(dir.file("first.png")).index);
}

}  // namespace
