// A window on a FIFO whose writer pauses: the scene is shown before the first
// point comes, the points that came are shown during the pause, and Ctrl+C
// ends the run while the writer still holds the FIFO open. And a window
// following a file that grows while the program waits for a key.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/run_program.h"
#include "support/xvfb.h"

using namespace testing_support;

namespace {

constexpr int kWindowTimeoutMs = 15000;
const char* kConfig = "mouse=N\n";

std::string example_data() {
    std::ifstream in(std::string(ENCONTRO_SOURCE_DIR) + "/examples/dados.txt", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The example's header and first half of its lines.
std::string first_half(const std::string& data) {
    size_t at = 0;
    for (size_t lines = 0, half = static_cast<size_t>(std::count(data.begin(), data.end(), '\n')) / 2; lines < half;
         ++lines)
        at = data.find('\n', at) + 1;
    return data.substr(0, at);
}

RgbImage headless_picture(const std::string& data) {
    TempDir dir;
    SceneRun run = run_scene(dir, data, kConfig);
    EXPECT_EQ(run.result.exit_status, 0) << run.result.err;
    return snapshot_colours(run.image);
}

// Writes into a FIFO on request; holds it open until told to close it.
class FifoWriter {
public:
    explicit FifoWriter(const std::string& fifo) : thread_([this, fifo] { run(fifo); }) {}
    ~FifoWriter() {
        done_ = true;
        thread_.join();
    }
    void send(const std::string& bytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_ += bytes;
    }

private:
    void run(const std::string& fifo) {
        // NOTE: a non-blocking open fails until the program opens the FIFO to
        // read, so that the test cannot hang here when the program does not start.
        int fd = -1;
        while (fd < 0 && !done_) {
            fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (fd < 0) return;
        ::fcntl(fd, F_SETFL, 0);
        while (!done_) {
            std::string bytes;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                bytes.swap(pending_);
            }
            // NOTE: once the program has ended, writing fails (EPIPE; SIGPIPE is ignored by the test).
            for (size_t at = 0; at < bytes.size();) {
                const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
                if (n <= 0) break;
                at += static_cast<size_t>(n);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::close(fd);
    }

    std::mutex mutex_;
    std::string pending_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// Each test on a virtual X display of its own.
class StreamWindow : public XvfbTest {};

TEST_F(StreamWindow, ShowsTheSceneAndThePointsWhileThePipePausesAndEndsOnCtrlC) {
    ::signal(SIGPIPE, SIG_IGN);
    const std::string data = example_data();
    const std::string half = first_half(data);
    const RgbImage scene_only = headless_picture("");
    const RgbImage half_drawn = headless_picture(half);
    ASSERT_TRUE(scene_only.ok() && half_drawn.ok());
    ASSERT_GT(count_differences(scene_only, half_drawn), 1000);

    TempDir dir;
    dir.write("encontro.cfg", kConfig);
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    FifoWriter writer(dir.file("fifo"));
    RunOptions options;
    options.args = {"fifo"};
    options.cwd = dir.path();
    options.env = {{"ENCONTRO_VIDEO", "window"}, {"ENCONTRO_SCALE", "1"}};
    BackgroundRun run(options, xvfb_->display());
    const unsigned long window = xvfb_->find_window("encontro \xE2\x80\x94 fifo", kWindowTimeoutMs);
    ASSERT_NE(window, 0u) << run.err();

    // Nothing has come yet: the wire-frames and the rest of the scene.
    std::string where;
    EXPECT_EQ(count_differences(xvfb_->wait_for_picture(window, scene_only, kWindowTimeoutMs), scene_only, &where), 0)
        << where;
    // Half of the points, then a pause.
    writer.send(half);
    EXPECT_EQ(count_differences(xvfb_->wait_for_picture(window, half_drawn, kWindowTimeoutMs), half_drawn, &where), 0)
        << where;
    EXPECT_TRUE(run.running());

    // Ctrl+C while the read waits (the writer still holds the FIFO open).
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(run.pid(), SIGINT), 0);
    EXPECT_TRUE(run.wait_exit(10000).has_value()) << "the run did not end";
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count();
    std::printf("Ctrl+C ended the run after %.0f ms\n", ms);
}

// Following in a window: while the program waits for a key, points appended
// to the file are drawn, until the window shows the finished file's picture.
TEST_F(StreamWindow, FollowingDrawsAppendedPointsWhileTheWindowWaitsForAKey) {
    const std::string data = example_data();
    const std::string half = first_half(data);
    const RgbImage half_drawn = headless_picture(half);
    const RgbImage all_drawn = headless_picture(data);
    ASSERT_GT(count_differences(half_drawn, all_drawn), 1000);

    TempDir dir;
    dir.write("encontro.cfg", kConfig);
    dir.write("dados.txt", half);
    RunOptions options;
    options.args = {"--follow", "dados.txt"};
    options.cwd = dir.path();
    options.env = {{"ENCONTRO_VIDEO", "window"}, {"ENCONTRO_SCALE", "1"}};
    BackgroundRun run(options, xvfb_->display());
    const unsigned long window = xvfb_->find_window("encontro \xE2\x80\x94 dados.txt", kWindowTimeoutMs);
    ASSERT_NE(window, 0u) << run.err();
    std::string where;
    EXPECT_EQ(count_differences(xvfb_->wait_for_picture(window, half_drawn, kWindowTimeoutMs), half_drawn, &where), 0)
        << where;
    {
        std::ofstream out(dir.file("dados.txt"), std::ios::binary | std::ios::app);
        out << data.substr(half.size());
    }
    EXPECT_EQ(count_differences(xvfb_->wait_for_picture(window, all_drawn, kWindowTimeoutMs), all_drawn, &where), 0)
        << where;
    xvfb_->key(window, "a");
    EXPECT_EQ(run.wait_exit(10000), std::optional<int>(0)) << run.err();
}

}  // namespace
