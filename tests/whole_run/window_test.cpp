// Whole runs in a real window on a virtual X display (Xvfb): the window shows
// exactly what the headless snapshot of the same run holds, scaled by a whole
// factor and letterboxed; a key or closing the window ends the run; waiting
// costs almost no CPU. Timing figures are printed, never asserted.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "support/run_program.h"
#include "support/xvfb.h"

using namespace testing_support;

namespace {

// A run that draws the axes and both wire-frames and then waits for one key
// without ever showing the pointer (mouse off).
const char* kData = "cabecalho\n(1 2 3) (0.5 0.5) (0.5 0.5)\n";
const char* kConfig = "mouse=N\neixos=S\n";

constexpr int kWindowTimeoutMs = 10000;

class WindowRun : public ::testing::Test {
protected:
    void SetUp() override {
#if !ENCONTRO_TEST_WINDOW
        GTEST_SKIP() << "built without the window backend";
#endif
        if (!Xvfb::available()) GTEST_SKIP() << "Xvfb or xdotool not installed";
        xvfb_ = std::make_unique<Xvfb>(1920, 1080, 24);
        ASSERT_TRUE(xvfb_->ok()) << "Xvfb did not start";
    }

    // Starts the program in a window on the data and config files in dir.
    std::unique_ptr<BackgroundRun> start(const TempDir& dir, const std::string& data, const std::string& config,
                                         std::map<std::string, std::string> env = {}) {
        dir.write("dados.txt", data);
        if (!config.empty()) dir.write("encontro.cfg", config);
        RunOptions options;
        options.args = {"dados.txt"};
        options.cwd = dir.path();
        options.env = std::move(env);
        options.env.emplace("ENCONTRO_VIDEO", "window");
        return std::make_unique<BackgroundRun>(options, xvfb_->display());
    }

    // The colours of the headless snapshot of the same run.
    static Image headless_snapshot(const std::string& data, const std::string& config) {
        TempDir dir;
        SceneRun run = run_scene(dir, data, config);
        EXPECT_EQ(run.result.exit_status, 0) << run.result.err;
        EXPECT_TRUE(run.image.ok()) << "no headless snapshot";
        return run.image;
    }

    // Waits until the window shows expected (or the time runs out); the last screenshot.
    RgbImage wait_for_picture(unsigned long window, const RgbImage& expected, int timeout_ms = kWindowTimeoutMs) {
        return xvfb_->wait_for_picture(window, expected, timeout_ms);
    }

    std::unique_ptr<Xvfb> xvfb_;
};

TEST_F(WindowRun, PictureAtScaleOneMatchesTheHeadlessSnapshot) {
    Image expected = headless_snapshot(kData, kConfig);
    ASSERT_TRUE(expected.ok());
    TempDir dir;
    auto run = start(dir, kData, kConfig, {{"ENCONTRO_SCALE", "1"}});
    unsigned long window = xvfb_->find_window("encontro", kWindowTimeoutMs);
    ASSERT_NE(window, 0u) << run->err();
    WindowGeometry g = xvfb_->geometry(window);
    EXPECT_EQ(g.width, 640);
    EXPECT_EQ(g.height, 480);
    RgbImage want = snapshot_colours(expected);
    std::string where;
    EXPECT_EQ(count_differences(wait_for_picture(window, want), want, &where), 0) << where;
    xvfb_->key(window, "a");
    EXPECT_TRUE(run->wait_exit(5000).has_value());
}

TEST_F(WindowRun, AutomaticScaleIsTheLargestWholeFactorThatFits) {
    Image expected = headless_snapshot(kData, kConfig);
    ASSERT_TRUE(expected.ok());
    TempDir dir;
    auto run = start(dir, kData, kConfig);
    unsigned long window = xvfb_->find_window("encontro", kWindowTimeoutMs);
    ASSERT_NE(window, 0u) << run->err();
    WindowGeometry g = xvfb_->geometry(window);
    std::printf("[ figure ] scale chosen on a 1920x1080 screen: %d (window %dx%d)\n", g.width / 640, g.width,
                g.height);
    // 3 x 480 = 1440 rows do not fit in 1080; 2 x 480 = 960 do.
    EXPECT_EQ(g.width, 1280);
    EXPECT_EQ(g.height, 960);
    // Each screen pixel becomes a sharp 2 x 2 block: no smoothing.
    RgbImage want = snapshot_colours(expected, 2);
    std::string where;
    EXPECT_EQ(count_differences(wait_for_picture(window, want), want, &where), 0) << where;
}

// An ENCONTRO_SCALE that is not a whole number from 1 to 16 is ignored: the automatic
// factor (2 on this screen) applies.
TEST_F(WindowRun, ScaleKnob) {
    const struct {
        const char* value;
        int width;
    } cases[] = {{"1", 640}, {"2", 1280}, {"3", 1920}, {"0", 1280}, {"-1", 1280},
                 {"abc", 1280}, {"1.5", 1280}, {"", 1280}, {"2x", 1280},
                 {"17", 1280}, {"99999999999999999999", 1280}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("ENCONTRO_SCALE=") + c.value);
        TempDir dir;
        auto run = start(dir, kData, kConfig, {{"ENCONTRO_SCALE", c.value}});
        unsigned long window = xvfb_->find_window("encontro", kWindowTimeoutMs);
        ASSERT_NE(window, 0u) << run->err();
        WindowGeometry g = xvfb_->geometry(window);
        EXPECT_EQ(g.width, c.width);
        EXPECT_EQ(g.height, c.width * 3 / 4);
        xvfb_->close_window(window);
        EXPECT_TRUE(run->wait_exit(5000).has_value());
    }
}

// A resized window shows the picture at the largest whole factor that fits,
// centred on black bars, and shows it again at once after the change.
TEST_F(WindowRun, ResizedWindowIsLetterboxedAndRedrawn) {
    Image expected = headless_snapshot(kData, kConfig);
    ASSERT_TRUE(expected.ok());
    TempDir dir;
    auto run = start(dir, kData, kConfig, {{"ENCONTRO_SCALE", "1"}});
    unsigned long window = xvfb_->find_window("encontro", kWindowTimeoutMs);
    ASSERT_NE(window, 0u) << run->err();
    wait_for_picture(window, snapshot_colours(expected));

    const struct {
        int width, height, scale;
    } sizes[] = {{1000, 700, 1}, {1400, 1000, 2}, {1300, 500, 1}, {700, 1000, 1}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        xvfb_->resize_window(window, s.width, s.height);
        int left = (s.width - 640 * s.scale) / 2, top = (s.height - 480 * s.scale) / 2;
        RgbImage want;
        want.width = s.width;
        want.height = s.height;
        want.rgb.assign(static_cast<size_t>(s.width) * s.height, 0x000000);
        RgbImage picture = snapshot_colours(expected, s.scale);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                want.rgb[static_cast<size_t>(y + top) * s.width + x + left] = picture.at(x, y);
        std::string where;
        EXPECT_EQ(count_differences(wait_for_picture(window, want, 5000), want, &where), 0) << where;
    }
    xvfb_->key(window, "a");
    EXPECT_TRUE(run->wait_exit(5000).has_value());
}

// Every key that gives a character or a special key code ends the final key
// wait; the program then ends by itself.
TEST_F(WindowRun, KeyEndsTheRun) {
    for (const char* key : {"a", "space", "Return", "Escape", "BackSpace", "Tab", "Up", "F1", "ctrl+c", "7"}) {
        SCOPED_TRACE(key);
        TempDir dir;
        auto run = start(dir, kData, kConfig, {{"ENCONTRO_SCALE", "1"}});
        unsigned long window = xvfb_->find_window("encontro", kWindowTimeoutMs);
        ASSERT_NE(window, 0u) << run->err();
        auto pressed = std::chrono::steady_clock::now();
        xvfb_->key(window, key);
        auto status = run->wait_exit(5000);
        ASSERT_TRUE(status.has_value()) << "still running 5 s after the key";
        EXPECT_LT(*status, 128) << "ended by a signal";
        std::printf("[ figure ] key %s to end of process: %.0f ms\n", key,
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - pressed).count());
        EXPECT_FALSE(xvfb_->window_visible(window));
    }
}

// Modifier keys alone are no keys: the run goes on until a real key comes.
TEST_F(WindowRun, ModifierKeysAloneDoNotEndTheRun) {
    TempDir dir;
    auto run = start(dir, kData, kConfig, {{"ENCONTRO_SCALE", "1"}});
    unsigned long window = xvfb_->find_window("encontro", kWindowTimeoutMs);
    ASSERT_NE(window, 0u) << run->err();
    for (const char* key : {"shift", "ctrl", "alt", "super", "Caps_Lock"}) xvfb_->key(window, key);
    EXPECT_FALSE(run->wait_exit(1000).has_value()) << "a modifier key ended the run";
    xvfb_->key(window, "b");
    EXPECT_TRUE(run->wait_exit(5000).has_value());
}

// Closing the window, as a window manager's close button does, ends the run.
TEST_F(WindowRun, ClosingTheWindowEndsTheRun) {
    TempDir dir;
    auto run = start(dir, kData, kConfig, {{"ENCONTRO_SCALE", "1"}});
    unsigned long window = xvfb_->find_window("encontro", kWindowTimeoutMs);
    ASSERT_NE(window, 0u) << run->err();
    xvfb_->close_window(window);
    auto status = run->wait_exit(5000);
    ASSERT_TRUE(status.has_value()) << "still running 5 s after the window was closed";
    EXPECT_LT(*status, 128) << "ended by a signal";
}

// Measures the CPU time that the idle program uses over about 3 s.
double idle_cpu_percent(BackgroundRun& run) {
    // Let the drawing finish first.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    double cpu_before = run.cpu_ms();
    auto before = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    double cpu_after = run.cpu_ms();
    double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count();
    if (cpu_before < 0 || cpu_after < 0) return -1;
    return 100.0 * (cpu_after - cpu_before) / wall;
}

TEST_F(WindowRun, WaitingForTheKeyCostsAlmostNoCpu) {
    TempDir dir;
    auto run = start(dir, kData, kConfig);
    unsigned long window = xvfb_->find_window("encontro", kWindowTimeoutMs);
    ASSERT_NE(window, 0u) << run->err();
    double percent = idle_cpu_percent(*run);
    std::printf("[ figure ] idle CPU in the final key wait: %.2f %% of one core\n", percent);
    ASSERT_GE(percent, 0) << "CPU time of the program could not be read";
    EXPECT_LT(percent, 2.0);
    xvfb_->key(window, "a");
    EXPECT_TRUE(run->wait_exit(5000).has_value());
}

// Exploring the domain windows with the mouse, the idle program (polling for
// a key in the exploration loop) also costs almost no CPU.
TEST_F(WindowRun, IdleExplorationCostsAlmostNoCpu) {
    TempDir dir;
    auto run = start(dir, kData, "mouse=S\neixos=S\n");
    unsigned long window = xvfb_->find_window("encontro", kWindowTimeoutMs);
    ASSERT_NE(window, 0u) << run->err();
    xvfb_->move_pointer(1919, 1079);  // out of the window: no pointer events at all
    double percent = idle_cpu_percent(*run);
    std::printf("[ figure ] idle CPU in the exploration loop: %.2f %% of one core\n", percent);
    ASSERT_GE(percent, 0) << "CPU time of the program could not be read";
    EXPECT_LT(percent, 2.0);
    ASSERT_TRUE(run->running()) << "the exploration loop ended by itself";
    xvfb_->key(window, "a");
    EXPECT_TRUE(run->wait_exit(5000).has_value());
}

// Paints a square of side 2 * half around (x, y) black, so a pointer there
// takes no part in a comparison.
void blank_square(RgbImage& image, int x, int y, int half) {
    for (int row = y - half; row < y + half; ++row)
        for (int col = x - half; col < x + half; ++col)
            if (col >= 0 && col < image.width && row >= 0 && row < image.height)
                image.rgb[static_cast<size_t>(row) * image.width + col] = 0;
}

// Start to first full picture with the default settings (the mouse on) and an
// empty data file: the time until the window shows the whole headless picture.
// The pointer that the exploration loop then shows at the screen's centre is
// left out of the comparison.
TEST_F(WindowRun, TimeToFirstPicture) {
    Image expected = headless_snapshot("", "");
    ASSERT_TRUE(expected.ok());
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        RgbImage want = snapshot_colours(expected, scale);
        blank_square(want, 320 * scale, 240 * scale, 24 * scale);
        TempDir dir;
        auto run = start(dir, "", "", {{"ENCONTRO_SCALE", std::to_string(scale)}});
        unsigned long window = xvfb_->find_window("encontro", kWindowTimeoutMs);
        ASSERT_NE(window, 0u) << run->err();
        double mapped = run->elapsed_ms();
        RgbImage shot;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWindowTimeoutMs);
        do {
            shot = xvfb_->screenshot(window);
            if (shot.ok()) blank_square(shot, 320 * scale, 240 * scale, 24 * scale);
            if (count_differences(shot, want) == 0) break;
        } while (std::chrono::steady_clock::now() < deadline);
        double shown = run->elapsed_ms();
        std::string where;
        EXPECT_EQ(count_differences(shot, want, &where), 0) << where;
        std::printf("[ figure ] scale %d: start to window mapped: %.0f ms; start to first full picture: %.0f ms\n",
                    scale, mapped, shown);
        xvfb_->key(window, "a");
        EXPECT_TRUE(run->wait_exit(5000).has_value());
    }
}

}  // namespace

// Without a display the window cannot open: graphics fail with the program's
// message and no window.
TEST(WindowWithoutDisplay, GraphicsFailWithTheMessage) {
#if !ENCONTRO_TEST_WINDOW
    GTEST_SKIP() << "built without the window backend";
#endif
    TempDir dir;
    dir.write("dados.txt", kData);
    RunOptions options;
    options.args = {"dados.txt"};
    options.cwd = dir.path();
    options.env = {{"ENCONTRO_VIDEO", "window"}, {"DISPLAY", ":4095"}, {"WAYLAND_DISPLAY", "no-such-display"}};
    RunResult result = run_encontro(options);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.out, "\n\nERRO: Nao foi possivel mudar para o modo grafico\n");
}
