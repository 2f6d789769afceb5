// The exploration loop in a real window on a virtual X display (Xvfb): the
// pointer moved into F's window shows the panel texts and the ring-and-cross
// pointer image; a click shows the marker. The window must show what the
// headless run of the same input shows, plus the pointer image.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "explore/explore.h"
#include "support/run_program.h"
#include "support/xvfb.h"

using namespace testing_support;

namespace {

const char* const kConfig = "uminf=-7.5\numaxf=7.5\nvminf=-3.75\nvmaxf=3.75\n";
constexpr int kWindowTimeoutMs = 10000;
// The window of a run on dados.txt.
const char* const kTitle = "encontro \xE2\x80\x94 dados.txt";

class ExploreWindowRun : public XvfbTest {
protected:
    ExploreWindowRun() : XvfbTest(1280, 1024) {}

    std::unique_ptr<BackgroundRun> start(const TempDir& dir) {
        dir.write("dados.txt", "");
        dir.write("encontro.cfg", kConfig);
        RunOptions options;
        options.args = {"dados.txt"};
        options.cwd = dir.path();
        options.env = {{"ENCONTRO_SCALE", "1"}};
        return start_in_window(options);
    }

    // The final picture of a headless run of the same program with this input script.
    static RgbImage headless_picture(const std::string& script) {
        TempDir dir;
        dir.write("input.txt", script);
        SceneRun run = run_scene(dir, "", kConfig, {{"ENCONTRO_INPUT", dir.file("input.txt")}});
        EXPECT_EQ(run.result.exit_status, 0) << run.result.err;
        EXPECT_TRUE(run.image.ok()) << "no headless snapshot";
        return snapshot_colours(run.image);
    }

    // Waits until the window shows expected (or the time runs out); the last screenshot.
    RgbImage wait_for_picture(unsigned long window, const RgbImage& expected, int timeout_ms = kWindowTimeoutMs) {
        return xvfb_->wait_for_picture(window, expected, timeout_ms);
    }
};

TEST_F(ExploreWindowRun, PointerInFShowsThePanelAndTheRingAndCross) {
    const RgbImage texts = headless_picture("move 65 130\n");
    ASSERT_TRUE(texts.ok());
    TempDir dir;
    auto run = start(dir);
    unsigned long window = xvfb_->find_window(kTitle, kWindowTimeoutMs);
    ASSERT_NE(window, 0u) << run->err();
    const WindowGeometry g = xvfb_->geometry(window);
    ASSERT_EQ(g.width, 640);
    xvfb_->move_pointer(g.x + 65, g.y + 130);
    const RgbImage want = with_pointer(texts, crosshair_cursor, 8, 8, 65, 130);
    std::string where;
    EXPECT_EQ(count_differences(wait_for_picture(window, want), want, &where), 0) << where;

    // Out of both windows: the panels empty again and the arrow image.
    const RgbImage empty = headless_picture("move 400 300\n");
    xvfb_->move_pointer(g.x + 400, g.y + 300);
    const RgbImage want_out = with_pointer(empty, arrow_cursor, 2, 2, 400, 300);
    EXPECT_EQ(count_differences(wait_for_picture(window, want_out), want_out, &where), 0) << where;

    xvfb_->key(window, "a");
    EXPECT_TRUE(run->wait_exit(5000).has_value());
}

// A click marks the point, whether the button is held long enough for a poll
// of the loop to find it down or pressed and released at once (as a touchpad
// tap is), with and without a window manager.
TEST_F(ExploreWindowRun, AClickShowsTheMarker) {
    const RgbImage texts = headless_picture("move 65 130\n");
    const RgbImage marked = headless_picture("move 65 130\ndown left\nup left\n");
    ASSERT_TRUE(texts.ok() && marked.ok());
    struct Case {
        const char* name;
        bool held;     // mouse down, 100 ms, mouse up; else one quick click
        bool manager;  // under openbox
    };
    const Case cases[] = {
        {"held click", true, false},
        {"quick click", false, false},
        {"quick click under openbox", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.manager) {
            if (!Xvfb::window_manager_available()) GTEST_SKIP() << "openbox not installed";
            ASSERT_TRUE(xvfb_->start_window_manager());
        }
        TempDir dir;
        auto run = start(dir);
        unsigned long window = xvfb_->find_window(kTitle, kWindowTimeoutMs);
        ASSERT_NE(window, 0u) << run->err();
        const WindowGeometry g = xvfb_->geometry(window);
        xvfb_->move_pointer(g.x + 65, g.y + 130);
        // The loop is running once the panel shows the texts.
        const RgbImage want_texts = with_pointer(texts, crosshair_cursor, 8, 8, 65, 130);
        std::string where;
        ASSERT_EQ(count_differences(wait_for_picture(window, want_texts), want_texts, &where), 0) << where;
        if (c.held) {
            xvfb_->run("xdotool mousedown 1");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            xvfb_->run("xdotool mouseup 1");
        } else {
            xvfb_->click(1);
        }
        const RgbImage want = with_pointer(marked, crosshair_cursor, 8, 8, 65, 130);
        EXPECT_EQ(count_differences(wait_for_picture(window, want), want, &where), 0) << where;
        xvfb_->key(window, "a");
        EXPECT_TRUE(run->wait_exit(5000).has_value());
    }
}

}  // namespace
