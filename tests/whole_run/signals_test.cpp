// Whole runs ended by SIGINT or SIGTERM while they read an endless or silent
// data file, or draw for minutes: headless and in a window (under Xvfb), the
// run ends with 128 + the signal's number after writing its snapshot; a window
// closed ends it with status 0, the snapshot written too.
// Each run is signalled once it is seen reading (its count of bytes read) or
// drawing (its processor time), so the signal lands where it is meant to.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "scene/window_identity.h"
#include "support/run_program.h"
#include "support/started_run.h"
#if ENCONTRO_TEST_WINDOW
#include "support/xvfb.h"
#endif

namespace {

using testing_support::Image;
using testing_support::RunOptions;
using testing_support::StartedRun;
using testing_support::TempDir;

const std::string kPointA = "(-2.788354 -0.027884 0.518276) (-3.131593 -2.525098) (-2.788354 -0.027884)\n";

// Generous bounds that only a hang exceeds.
constexpr int kStartTimeoutMs = 20000;
constexpr int kEndTimeoutMs = 10000;

double milliseconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

bool same_picture(const Image& a, const Image& b) {
    return a.ok() && b.ok() && a.width == b.width && a.height == b.height && a.index == b.index &&
           a.palette == b.palette;
}

// The snapshot of a run that draws the scene and reads no point.
Image scene_without_points(const std::string& config) {
    TempDir dir;
    testing_support::SceneRun run = testing_support::run_scene(dir, "", config);
    EXPECT_EQ(run.result.exit_status, 0) << run.result.err;
    return run.image;
}

// Where a headless run is when it is signalled.
enum class Stage { reading_dev_zero, waiting_on_a_silent_fifo, reading_a_huge_sparse_file, drawing_for_minutes };

struct SignalCase {
    const char* name;
    Stage stage;
    int signal_number;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

const SignalCase kSignalCases[] = {
    {"sigint_reading_dev_zero", Stage::reading_dev_zero, SIGINT},
    {"sigterm_reading_dev_zero", Stage::reading_dev_zero, SIGTERM},
    {"sigint_waiting_on_a_silent_fifo", Stage::waiting_on_a_silent_fifo, SIGINT},
    {"sigterm_waiting_on_a_silent_fifo", Stage::waiting_on_a_silent_fifo, SIGTERM},
    {"sigint_reading_a_huge_sparse_file", Stage::reading_a_huge_sparse_file, SIGINT},
    {"sigint_drawing_for_minutes", Stage::drawing_for_minutes, SIGINT},
};

class HeadlessSignals : public ::testing::TestWithParam<SignalCase> {};

TEST_P(HeadlessSignals, EndTheRunWithTheSnapshotAndStatus128PlusTheSignal) {
    const SignalCase& c = GetParam();
    TempDir dir;
    const std::string config = c.stage == Stage::drawing_for_minutes ? "mouse=N\nnuf=32767\nnvf=32767\n" : "mouse=N\n";
    dir.write("encontro.cfg", config);
    RunOptions options;
    options.cwd = dir.path();
    options.env["ENCONTRO_SNAPSHOT"] = dir.file("shot.png");
    int fifo_writer = -1;
    switch (c.stage) {
    case Stage::reading_dev_zero: options.args = {"/dev/zero"}; break;
    case Stage::waiting_on_a_silent_fifo:
        ASSERT_EQ(mkfifo(dir.file("points").c_str(), 0644), 0);
        options.args = {"points"};
        break;
    case Stage::reading_a_huge_sparse_file: {
        const int fd = open(dir.file("huge.txt").c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, 5LL << 30), 0);  // 5 GiB of zero bytes, taking no room
        close(fd);
        options.args = {"huge.txt"};
        break;
    }
    case Stage::drawing_for_minutes: dir.write("dados.txt", ""); options.args = {"dados.txt"}; break;
    }
    StartedRun run(options);
    bool there = false;
    switch (c.stage) {
    case Stage::reading_dev_zero:
    case Stage::reading_a_huge_sparse_file:
        there = run.wait_until([&] { return run.bytes_read() > (64 << 20); }, kStartTimeoutMs);
        break;
    case Stage::waiting_on_a_silent_fifo:
        // The writer gives a header and stays silent; once the program has
        // taken those bytes from the FIFO it is waiting in its point reader.
        fifo_writer = open(dir.file("points").c_str(), O_WRONLY);
        ASSERT_GE(fifo_writer, 0);
        ASSERT_EQ(write(fifo_writer, "(ponto inter)\n", 14), 14);
        there = run.wait_until(
            [&] {
                int pending = -1;
                return ioctl(fifo_writer, FIONREAD, &pending) == 0 && pending == 0;
            },
            kStartTimeoutMs);
        break;
    case Stage::drawing_for_minutes:
        there = run.wait_until([&] { return run.cpu_ticks() > sysconf(_SC_CLK_TCK) / 2; }, kStartTimeoutMs);
        break;
    }
    ASSERT_TRUE(there) << "the run did not get to the stage: " << run.err();
    const auto signalled = std::chrono::steady_clock::now();
    ASSERT_EQ(kill(run.pid(), c.signal_number), 0);
    const std::optional<int> status = run.wait_end(kEndTimeoutMs);
    std::printf("ended %.0f ms after the signal\n", milliseconds_since(signalled));
    if (fifo_writer >= 0) close(fifo_writer);
    ASSERT_TRUE(status.has_value()) << "still running after the signal";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by the signal itself, without writing its snapshot";
    EXPECT_EQ(WEXITSTATUS(*status), 128 + c.signal_number);
    EXPECT_EQ(run.err(), "");
    const Image shot = testing_support::read_png(dir.file("shot.png"));
    ASSERT_TRUE(shot.ok()) << "no snapshot";
    if (c.stage != Stage::drawing_for_minutes) {
        EXPECT_TRUE(same_picture(shot, scene_without_points(config))) << "the snapshot is not the scene drawn";
    }
}

INSTANTIATE_TEST_SUITE_P(WholeRun, HeadlessSignals, ::testing::ValuesIn(kSignalCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Before graphics start there is nothing to snapshot: a signal ends the run by
// its default action, also while the data file, a FIFO, waits for its writer.
TEST(HeadlessSignalsBeforeGraphics, EndARunWaitingForAFifoWriter) {
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("points").c_str(), 0644), 0);
    RunOptions options;
    options.cwd = dir.path();
    options.args = {"points"};
    options.env["ENCONTRO_SNAPSHOT"] = dir.file("shot.png");
    StartedRun run(options);
    // Signalled once it is the program and sleeps: waiting in the FIFO's open.
    const std::string proc = "/proc/" + std::to_string(run.pid());
    ASSERT_TRUE(run.wait_until(
        [&] {
            char exe[4096] = {};
            std::ifstream stat(proc + "/stat");
            const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
            const size_t name_end = text.rfind(')');
            return readlink((proc + "/exe").c_str(), exe, sizeof exe - 1) > 0 &&
                   std::string(exe) == std::filesystem::canonical(ENCONTRO_BINARY).string() &&
                   name_end != std::string::npos && text.compare(name_end + 2, 1, "S") == 0;
        },
        kStartTimeoutMs));
    ASSERT_EQ(kill(run.pid(), SIGINT), 0);
    const std::optional<int> status = run.wait_end(kEndTimeoutMs);
    ASSERT_TRUE(status.has_value()) << "still running after the signal";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGINT);
    EXPECT_FALSE(testing_support::read_png(dir.file("shot.png")).ok());
}

#if ENCONTRO_TEST_WINDOW

using testing_support::BackgroundRun;
using testing_support::XvfbTest;

// In a window, a run reading an endless or silent input ends with its
// snapshot when signalled (status 128 + the signal, as headless) or when its
// window is closed (status 0).
struct WindowSignalCase {
    const char* name;
    const char* data;    // the data file's name: an endless device, or a FIFO made by the test
    std::string config;
    int signal_number;  // 0: the window is closed instead, as by a window manager
};

void PrintTo(const WindowSignalCase& c, std::ostream* os) { *os << c.name; }

const WindowSignalCase kWindowSignalCases[] = {
    {"sigint_reading_dev_zero", "/dev/zero", "mouse=N\n", SIGINT},
    {"sigterm_reading_dev_zero", "/dev/zero", "mouse=N\n", SIGTERM},
    {"sigint_waiting_on_a_silent_fifo", "points", "mouse=N\n", SIGINT},
    {"sigint_reading_a_huge_sparse_subdivision_file", "dados.txt", "mouse=N\nx_subdiv=S\n", SIGINT},
    {"window_closed_reading_dev_zero", "/dev/zero", "mouse=N\n", 0},
    {"window_closed_waiting_on_a_silent_fifo", "points", "mouse=N\n", 0},
};

class WindowSignals : public XvfbTest, public ::testing::WithParamInterface<WindowSignalCase> {};

TEST_P(WindowSignals, EndAReadingRunLikeClosingTheWindow) {
    const WindowSignalCase& c = GetParam();
    TempDir dir;
    dir.write("encontro.cfg", c.config);
    dir.write("dados.txt", "");
    const bool fifo = std::string(c.data) == "points";
    if (fifo) {
        ASSERT_EQ(mkfifo(dir.file("points").c_str(), 0644), 0);
    }
    const bool sparse = c.config.find("x_subdiv") != std::string::npos;
    if (sparse) {
        const int fd = open(dir.file("subdiv.txt").c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, 5LL << 30), 0);
        close(fd);
    }
    RunOptions options;
    options.args = {c.data};
    options.cwd = dir.path();
    options.env["ENCONTRO_VIDEO"] = "window";
    options.env["ENCONTRO_SCALE"] = "1";
    options.env["ENCONTRO_SNAPSHOT"] = dir.file("shot.png");
    BackgroundRun run(options, xvfb_->display());
    int fifo_writer = -1;
    if (fifo) {
        fifo_writer = open(dir.file("points").c_str(), O_WRONLY);
        ASSERT_GE(fifo_writer, 0);
        ASSERT_EQ(write(fifo_writer, "(ponto inter)\n", 14), 14);
    }
    // Reading is under way once the window shows and, for an endless input,
    // once it has read well beyond its settings.
    // The window's title names the data file by its base name.
    const unsigned long window = xvfb_->find_window(window_title(c.data), kStartTimeoutMs);
    ASSERT_NE(window, 0u) << run.err();
    if (!fifo) {
        const std::string io = "/proc/" + std::to_string(run.pid()) + "/io";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
        long long read_bytes = 0;
        while (read_bytes <= (64 << 20) && std::chrono::steady_clock::now() < deadline && run.running()) {
            std::ifstream in(io);
            std::string key;
            while (in >> key)
                if (key == "rchar:") in >> read_bytes;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_GT(read_bytes, 64 << 20) << "the run did not get to its reading";
    } else {
        // The header taken from the FIFO: the scene is drawn, the points are being read.
        int pending = -1;
        for (int i = 0; i < kStartTimeoutMs / 5 && !(ioctl(fifo_writer, FIONREAD, &pending) == 0 && pending == 0); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(pending, 0) << "the run did not get to its reading";
    }
    const auto signalled = std::chrono::steady_clock::now();
    if (c.signal_number != 0) {
        ASSERT_EQ(kill(run.pid(), c.signal_number), 0);
    } else {
        xvfb_->close_window(window);
    }
    const std::optional<int> status = run.wait_exit(kEndTimeoutMs);
    std::printf("ended %.0f ms after the signal\n", milliseconds_since(signalled));
    if (fifo_writer >= 0) close(fifo_writer);
    ASSERT_TRUE(status.has_value()) << "still running after the signal";
    EXPECT_EQ(*status, c.signal_number != 0 ? 128 + c.signal_number : 0) << run.err();
    EXPECT_TRUE(same_picture(testing_support::read_png(dir.file("shot.png")), scene_without_points(c.config)))
        << "the snapshot is not the scene drawn";
}

INSTANTIATE_TEST_SUITE_P(WholeRun, WindowSignals, ::testing::ValuesIn(kWindowSignalCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

#endif

}  // namespace
