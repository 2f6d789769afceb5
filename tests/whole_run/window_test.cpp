// Whole runs in a real window on a virtual X display (Xvfb): the window shows
// exactly what the headless snapshot of the same run holds, scaled by a whole
// factor and letterboxed; a key or closing the window ends the run; waiting
// costs almost no CPU. Timing figures are printed, never asserted.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

#include "explore/explore.h"

#include "support/run_program.h"
#include "support/xvfb.h"

using namespace testing_support;

namespace {

// A run that draws the axes and both wire-frames and then waits for one key
// without ever showing the pointer (mouse off).
const char* kData = "cabecalho\n(1 2 3) (0.5 0.5) (0.5 0.5)\n";
const char* kConfig = "mouse=N\neixos=S\n";

constexpr int kWindowTimeoutMs = 10000;
// The window of a run on dados.txt.
const char* const kTitle = "encontro \xE2\x80\x94 dados.txt";

class WindowRun : public XvfbTest {
protected:
    // Starts the program in a window on the data and config files in dir.
    std::unique_ptr<BackgroundRun> start(const TempDir& dir, const std::string& data, const std::string& config,
                                         std::map<std::string, std::string> env = {}) {
        dir.write("dados.txt", data);
        if (!config.empty()) dir.write("encontro.cfg", config);
        RunOptions options;
        options.args = {"dados.txt"};
        options.cwd = dir.path();
        options.env = std::move(env);
        return start_in_window(options);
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
};

TEST_F(WindowRun, PictureAtScaleOneMatchesTheHeadlessSnapshot) {
    Image expected = headless_snapshot(kData, kConfig);
    ASSERT_TRUE(expected.ok());
    TempDir dir;
    auto run = start(dir, kData, kConfig, {{"ENCONTRO_SCALE", "1"}});
    unsigned long window = xvfb_->find_window(kTitle, kWindowTimeoutMs);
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
    unsigned long window = xvfb_->find_window(kTitle, kWindowTimeoutMs);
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

// An ENCONTRO_SCALE that is not a whole number from 1 to 16 in digits is
// ignored: the automatic factor (2 on this screen) applies. One that does not
// fit the desktop is reduced to the largest that does, with one line on stderr.
TEST_F(WindowRun, ScaleKnob) {
    const std::string reduced = "encontro: ENCONTRO_SCALE=%s does not fit the desktop's usable area (1920 x 1080); using 2\n";
    const struct {
        const char* value;
        int width;
        bool reduced;
    } cases[] = {{"1", 640, false},     {"2", 1280, false},   {"01", 640, false},  {"3", 1280, true},
                 {"16", 1280, true},    {"0", 1280, false},   {"-1", 1280, false}, {"abc", 1280, false},
                 {"1.5", 1280, false},  {"", 1280, false},    {"2x", 1280, false}, {" 1", 1280, false},
                 {"+1", 1280, false},   {"1 ", 1280, false},  {"17", 1280, false},
                 {"99999999999999999999", 1280, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("ENCONTRO_SCALE=") + c.value);
        TempDir dir;
        auto run = start(dir, kData, kConfig, {{"ENCONTRO_SCALE", c.value}});
        unsigned long window = xvfb_->find_window(kTitle, kWindowTimeoutMs);
        ASSERT_NE(window, 0u) << run->err();
        WindowGeometry g = xvfb_->geometry(window);
        EXPECT_EQ(g.width, c.width);
        EXPECT_EQ(g.height, c.width * 3 / 4);
        xvfb_->close_window(window);
        EXPECT_TRUE(run->wait_exit(5000).has_value());
        char line[200];
        std::snprintf(line, sizeof line, reduced.c_str(), c.value);
        EXPECT_EQ(run->err(), c.reduced ? std::string(line) : std::string());
    }
}

// A resized window shows the picture at the largest whole factor that fits,
// centred on black bars, and shows it again at once after the change.
TEST_F(WindowRun, ResizedWindowIsLetterboxedAndRedrawn) {
    Image expected = headless_snapshot(kData, kConfig);
    ASSERT_TRUE(expected.ok());
    TempDir dir;
    auto run = start(dir, kData, kConfig, {{"ENCONTRO_SCALE", "1"}});
    unsigned long window = xvfb_->find_window(kTitle, kWindowTimeoutMs);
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
        unsigned long window = xvfb_->find_window(kTitle, kWindowTimeoutMs);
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
    unsigned long window = xvfb_->find_window(kTitle, kWindowTimeoutMs);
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
    unsigned long window = xvfb_->find_window(kTitle, kWindowTimeoutMs);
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
    unsigned long window = xvfb_->find_window(kTitle, kWindowTimeoutMs);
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
    unsigned long window = xvfb_->find_window(kTitle, kWindowTimeoutMs);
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
        unsigned long window = xvfb_->find_window(kTitle, kWindowTimeoutMs);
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


// The picture at a whole factor, centred in a black window of the given size.
RgbImage letterboxed(const RgbImage& picture, int scale, int width, int height) {
    RgbImage image;
    image.width = width;
    image.height = height;
    image.rgb.assign(static_cast<size_t>(width) * height, 0x000000);
    const int left = (width - picture.width * scale) / 2, top = (height - picture.height * scale) / 2;
    for (int y = 0; y < picture.height * scale; ++y)
        for (int x = 0; x < picture.width * scale; ++x)
            image.rgb[static_cast<size_t>(y + top) * width + x + left] = picture.at(x / scale, y / scale);
    return image;
}

// The picture of a headless run of the same files with this input script.
RgbImage headless_picture(const std::string& data, const std::string& config, const std::string& script) {
    TempDir dir;
    dir.write("input.txt", script);
    SceneRun run = run_scene(dir, data, config, {{"ENCONTRO_INPUT", dir.file("input.txt")}});
    EXPECT_EQ(run.result.exit_status, 0) << run.result.err;
    return snapshot_colours(run.image);
}

// Waits until the cursor the X server shows is hidden (or shown); the last answer.
std::optional<bool> wait_for_cursor(const Xvfb& xvfb, bool hidden, int timeout_ms = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::optional<bool> now;
    do {
        now = xvfb.cursor_hidden();
        if (now == hidden) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < deadline);
    return now;
}

// Waits until the window has the given size; its last geometry.
WindowGeometry wait_for_size(const Xvfb& xvfb, unsigned long window, int width, int height, int timeout_ms = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    WindowGeometry g;
    do {
        g = xvfb.geometry(window);
        if (g.width == width && g.height == height) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < deadline);
    return g;
}

// The title names the data file by its base name; the icon is a small
// picture of both surfaces, light cyan F over light red G on black.
TEST_F(WindowRun, TitleNamesTheDataFileAndTheIconShowsBothSurfaces) {
    TempDir dir;
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
    dir.write("sub/pontos.txt", kData);
    dir.write("encontro.cfg", kConfig);
    RunOptions options;
    options.args = {"sub/pontos.txt"};
    options.cwd = dir.path();
    options.env = {{"ENCONTRO_VIDEO", "window"}, {"ENCONTRO_SCALE", "1"}};
    BackgroundRun run(options, xvfb_->display());
    unsigned long window = xvfb_->find_window("encontro \xE2\x80\x94 pontos.txt", kWindowTimeoutMs);
    ASSERT_NE(window, 0u) << run.err();
    RgbImage icon = xvfb_->icon(window);
    ASSERT_EQ(icon.width, 64);
    ASSERT_EQ(icon.height, 64);
    long f = 0, g = 0, other = 0;
    for (uint32_t pixel : icon.rgb) {
        if (pixel == 0x55FFFF) ++f;
        else if (pixel == 0xFF5555) ++g;
        else if (pixel != 0) ++other;
    }
    EXPECT_GT(f, 200);
    EXPECT_GT(g, 100);
    EXPECT_EQ(other, 0);
    xvfb_->key(window, "a");
    EXPECT_TRUE(run.wait_exit(5000).has_value());
}

// The desktop's cursor shows wherever the program draws no pointer of its
// own: while it draws, in the final key wait (mouse=N), over the letterbox
// bars; over the picture in the exploration loop it is hidden, and the
// program's pointer is drawn only there.
TEST_F(WindowRun, HostCursorShowsWhereTheProgramDrawsNoPointer) {
    {
        SCOPED_TRACE("drawing a large scene");
        TempDir dir;
        auto run = start(dir, kData, "nuf=6000\nnvf=600\n", {{"ENCONTRO_SCALE", "1"}});
        unsigned long window = xvfb_->find_window(kTitle, kWindowTimeoutMs);
        ASSERT_NE(window, 0u) << run->err();
        // NOTE: every phase moves to a point of its own: xdotool's --sync
        // waits long for a pointer that is already where it is sent.
        xvfb_->move_pointer_in(window, 100, 100);
        EXPECT_EQ(xvfb_->cursor_hidden(), false);
        xvfb_->close_window(window);
        EXPECT_TRUE(run->wait_exit(5000).has_value());
    }
    {
        SCOPED_TRACE("final key wait");
        TempDir dir;
        auto run = start(dir, kData, kConfig, {{"ENCONTRO_SCALE", "1"}});
        unsigned long window = xvfb_->find_window(kTitle, kWindowTimeoutMs);
        ASSERT_NE(window, 0u) << run->err();
        wait_for_picture(window, snapshot_colours(headless_snapshot(kData, kConfig)));
        xvfb_->move_pointer_in(window, 200, 150);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(xvfb_->cursor_hidden(), false);
        xvfb_->key(window, "a");
        EXPECT_TRUE(run->wait_exit(5000).has_value());
    }
    SCOPED_TRACE("exploration");
    const std::string config = "eixos=S\n";
    TempDir dir;
    auto run = start(dir, kData, config, {{"ENCONTRO_SCALE", "1"}});
    unsigned long window = xvfb_->find_window(kTitle, kWindowTimeoutMs);
    ASSERT_NE(window, 0u) << run->err();
    xvfb_->move_pointer_in(window, 400, 300);
    EXPECT_EQ(wait_for_cursor(*xvfb_, true), true) << "over the picture, the program draws its pointer";
    // A larger window: the picture at factor 1 between bars 180 wide and 110 high.
    xvfb_->resize_window(window, 1000, 700);
    ASSERT_EQ(wait_for_size(*xvfb_, window, 1000, 700).width, 1000);
    xvfb_->move_pointer_in(window, 50, 350);
    EXPECT_EQ(wait_for_cursor(*xvfb_, false), false) << "over a bar the desktop's cursor shows";
    // The pointer drawn nowhere, the program's pointer at the picture's edge (0, 240).
    const RgbImage bare = letterboxed(headless_picture(kData, config, "move 0 240\n"), 1, 1000, 700);
    std::string where;
    EXPECT_EQ(count_differences(wait_for_picture(window, bare), bare, &where), 0) << where;
    xvfb_->move_pointer_in(window, 180 + 400, 110 + 300);
    EXPECT_EQ(wait_for_cursor(*xvfb_, true), true);
    const RgbImage arrow =
        letterboxed(with_pointer(headless_picture(kData, config, "move 400 300\n"), arrow_cursor, 2, 2, 400, 300), 1,
                    1000, 700);
    EXPECT_EQ(count_differences(wait_for_picture(window, arrow), arrow, &where), 0) << where;
    xvfb_->key(window, "a");
    EXPECT_TRUE(run->wait_exit(5000).has_value());
}

// Runs with and without a window manager (openbox).
class DesktopWindowRun : public WindowRun, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        WindowRun::SetUp();
        if (IsSkipped() || HasFatalFailure() || !GetParam()) return;
        if (!Xvfb::window_manager_available()) GTEST_SKIP() << "openbox not installed";
        ASSERT_TRUE(xvfb_->start_window_manager()) << "openbox did not start";
    }
};

// Alt+Enter and F11 toggle desktop fullscreen without ending the run: the
// picture takes the largest whole factor that fits the screen (2 on 1920 x
// 1080, centred), and the pointer still lands on the exact screen pixel.
TEST_P(DesktopWindowRun, AltEnterAndF11ToggleFullscreen) {
    const std::string config = "uminf=-7.5\numaxf=7.5\nvminf=-3.75\nvmaxf=3.75\n";
    TempDir dir;
    auto run = start(dir, "", config, {{"ENCONTRO_SCALE", "1"}});
    unsigned long window = xvfb_->find_window(kTitle, kWindowTimeoutMs);
    ASSERT_NE(window, 0u) << run->err();
    const struct {
        const char* key;
        int x, y;  // screen pixel the pointer is put on while fullscreen
    } toggles[] = {{"alt+Return", 65, 130}, {"F11", 100, 40}};
    for (const auto& toggle : toggles) {
        SCOPED_TRACE(toggle.key);
        const std::string script = "move " + std::to_string(toggle.x) + " " + std::to_string(toggle.y) + "\n";
        const RgbImage panel =
            with_pointer(headless_picture("", config, script), crosshair_cursor, 8, 8, toggle.x, toggle.y);
        xvfb_->key(window, toggle.key);
        WindowGeometry g = wait_for_size(*xvfb_, window, 1920, 1080);
        ASSERT_EQ(g.width, 1920);
        ASSERT_EQ(g.height, 1080);
        EXPECT_EQ(g.x, 0);
        EXPECT_EQ(g.y, 0);
        ASSERT_TRUE(run->running()) << "the toggle ended the run";
        // The screen pixel at factor 2 behind bars of 320 and 60, in the
        // middle of its 2 x 2 block.
        xvfb_->move_pointer(320 + 2 * toggle.x + 1, 60 + 2 * toggle.y + 1);
        const RgbImage want = letterboxed(panel, 2, 1920, 1080);
        std::string where;
        EXPECT_EQ(count_differences(wait_for_picture(window, want), want, &where), 0) << where;
        xvfb_->key(window, toggle.key);
        g = wait_for_size(*xvfb_, window, 640, 480);
        EXPECT_EQ(g.width, 640);
        EXPECT_EQ(g.height, 480);
        ASSERT_TRUE(run->running()) << "the toggle ended the run";
    }
    xvfb_->key(window, "a");
    EXPECT_TRUE(run->wait_exit(5000).has_value());
}

// The window cannot be made smaller than the picture at factor 1.
TEST_P(DesktopWindowRun, ResizeBelowTheMinimumIsRefused) {
    TempDir dir;
    auto run = start(dir, kData, kConfig, {{"ENCONTRO_SCALE", "1"}});
    unsigned long window = xvfb_->find_window(kTitle, kWindowTimeoutMs);
    ASSERT_NE(window, 0u) << run->err();
    const struct {
        int width, height, want_width, want_height;
    } cases[] = {{300, 200, 640, 480}, {800, 300, 800, 480}, {500, 600, 640, 600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        xvfb_->resize_window(window, c.width, c.height);
        WindowGeometry g = wait_for_size(*xvfb_, window, c.want_width, c.want_height);
        EXPECT_EQ(g.width, c.want_width);
        EXPECT_EQ(g.height, c.want_height);
    }
    xvfb_->key(window, "a");
    EXPECT_TRUE(run->wait_exit(5000).has_value());
}

// A close request (the window manager's close button) and a window destroyed
// from outside both end the run like the close button: status 0, the snapshot
// written, waiting for a key or exploring, with or without a window manager.
TEST_P(DesktopWindowRun, ClosedOrDestroyedFromOutsideEndsTheRun) {
    const struct {
        const char* how;
        bool destroy;
    } ends[] = {{"close request", false}, {"destroyed from outside", true}};
    for (const auto& end : ends) {
        for (const char* config : {"mouse=N\n", "mouse=S\n"}) {
            SCOPED_TRACE(std::string(end.how) + ", " + config);
            TempDir dir;
            auto run = start(dir, kData, config, {{"ENCONTRO_SNAPSHOT", dir.file("shot.png")}});
            unsigned long window = xvfb_->find_window(kTitle, kWindowTimeoutMs);
            ASSERT_NE(window, 0u) << run->err();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            const double asked_ms = run->elapsed_ms();
            if (end.destroy) xvfb_->destroy_window(window);
            else xvfb_->close_window(window);
            auto status = run->wait_exit(5000);
            ASSERT_TRUE(status.has_value()) << "still running 5 s after the window was closed";
            std::printf("%s, %.7s: ended %.0f ms after\n", end.how, config, run->elapsed_ms() - asked_ms);
            EXPECT_EQ(*status, 0);
            EXPECT_EQ(run->err(), "");
            EXPECT_TRUE(read_png(dir.file("shot.png")).ok());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, DesktopWindowRun, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "Openbox" : "NoWindowManager";
                         });

// Destroying the window from outside the program counts as closing it.
TEST_F(WindowRun, WindowDestroyedFromOutsideCountsAsClosed) {
    for (const char* config : {"mouse=N\n", "mouse=S\n"}) {
        SCOPED_TRACE(config);
        TempDir dir;
        auto run = start(dir, kData, config, {{"ENCONTRO_SNAPSHOT", dir.file("shot.png")}});
        unsigned long window = xvfb_->find_window(kTitle, kWindowTimeoutMs);
        ASSERT_NE(window, 0u) << run->err();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        xvfb_->destroy_window(window);
        auto status = run->wait_exit(2000);
        ASSERT_TRUE(status.has_value()) << "still running 2 s after the window was destroyed";
        EXPECT_EQ(*status, 0);
        EXPECT_EQ(run->err(), "");
        EXPECT_TRUE(read_png(dir.file("shot.png")).ok());
    }
}

// The X server dies under the program, ten times, idle, drawing and exploring:
// each run ends within 2 s with status 74, says once which display it lost,
// and writes its snapshot from the framebuffer (the whole picture when idle).
TEST(WindowDisplayDeath, EndsTheRunWithItsStatusAndTheSnapshot) {
#if !ENCONTRO_TEST_WINDOW
    GTEST_SKIP() << "built without the window backend";
#endif
    if (!Xvfb::available()) GTEST_SKIP() << "Xvfb or xdotool not installed";
    Image idle_picture;
    {
        TempDir dir;
        idle_picture = run_scene(dir, kData, kConfig).image;
        ASSERT_TRUE(idle_picture.ok());
    }
    const struct {
        const char* phase;
        const char* config;
    } phases[] = {{"idle", kConfig}, {"drawing", "nuf=6000\nnvf=600\nmouse=N\n"}, {"exploring", "mouse=S\n"}};
    for (int round = 0; round < 10; ++round) {
        const auto& phase = phases[round % 3];
        SCOPED_TRACE(std::string(phase.phase) + ", round " + std::to_string(round));
        Xvfb xvfb(1280, 1024, 24);
        ASSERT_TRUE(xvfb.ok());
        TempDir dir;
        dir.write("dados.txt", kData);
        dir.write("encontro.cfg", phase.config);
        RunOptions options;
        options.args = {"dados.txt"};
        options.cwd = dir.path();
        options.env = {{"ENCONTRO_VIDEO", "window"}, {"ENCONTRO_SNAPSHOT", dir.file("shot.png")}};
        BackgroundRun run(options, xvfb.display());
        unsigned long window = xvfb.find_window(kTitle, kWindowTimeoutMs);
        ASSERT_NE(window, 0u) << run.err();
        if (std::string(phase.phase) == "exploring") xvfb.move_pointer_in(window, 130, 260);
        // Drawing that scene takes seconds; the window has opened once it is seen.
        const bool drawing = std::string(phase.phase) == "drawing";
        std::this_thread::sleep_for(std::chrono::milliseconds(drawing ? 200 : 500));
        if (drawing) {
            ASSERT_TRUE(run.running());
        }
        xvfb.kill_server();
        auto killed = std::chrono::steady_clock::now();
        auto status = run.wait_exit(2000);
        ASSERT_TRUE(status.has_value()) << "still running 2 s after the display died";
        std::printf("[ figure ] %s: display killed to end of process: %.0f ms\n", phase.phase,
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - killed).count());
        EXPECT_EQ(*status, 74) << run.err();
        EXPECT_EQ(run.err(), "encontro: lost the connection to the display " + xvfb.display() + "; the run ends\n");
        Image shot = read_png(dir.file("shot.png"));
        ASSERT_TRUE(shot.ok()) << "no snapshot";
        EXPECT_EQ(shot.width, 640);
        EXPECT_EQ(shot.height, 480);
        if (std::string(phase.phase) == "idle") {
            EXPECT_EQ(shot.index, idle_picture.index);
        }
    }
}

}  // namespace

// Without a display the window cannot open: graphics fail with the program's
// message on standard output, exactly as ever, and one line on standard error
// after it that gives the reason and the way to a PNG; no other line.
TEST(WindowWithoutDisplay, GraphicsFailWithTheMessageAndTheReason) {
#if !ENCONTRO_TEST_WINDOW
    GTEST_SKIP() << "built without the window backend";
#endif
    const struct {
        std::map<std::string, std::string> env;
        const char* reason;  // what the line says
    } cases[] = {
        {{{"DISPLAY", ":4095"}, {"WAYLAND_DISPLAY", "no-such-display"}},
         "cannot open the X display \":4095\""},
        {{{"DISPLAY", ":4095"}, {"WAYLAND_DISPLAY", "no-such-display"}},
         "cannot reach the Wayland display \"no-such-display\" (XDG_RUNTIME_DIR is not set)"},
        {{}, "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"},
        {{{"SDL_VIDEODRIVER", "no-such-driver"}}, "SDL_VIDEODRIVER=no-such-driver"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        TempDir dir;
        dir.write("dados.txt", kData);
        RunOptions options;
        options.args = {"dados.txt"};
        options.cwd = dir.path();
        options.env = c.env;
        options.env["ENCONTRO_VIDEO"] = "window";
        RunResult result = run_encontro(options);
        EXPECT_FALSE(result.timed_out);
        EXPECT_EQ(result.exit_status, 69);
        EXPECT_EQ(result.out, "\n\nERRO: Nao foi possivel mudar para o modo grafico\n");
        EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
        EXPECT_EQ(result.err.rfind("encontro: no window: ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find("; ENCONTRO_VIDEO=headless draws into a PNG file instead\n"), std::string::npos)
            << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
}
