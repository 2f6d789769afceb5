// --interactive in a real window on a virtual X display (Xvfb): a drag with
// the left button turns the view, the wheel zooms, a drag with Shift moves
// it, and the view printed is the one a headless run of the same input
// prints; the picture shown then is the one that run draws.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "support/run_program.h"
#include "support/xvfb.h"

using namespace testing_support;

namespace {

constexpr int kWindowTimeoutMs = 10000;
const char* const kTitle = "encontro \xE2\x80\x94 dados.txt";

std::string example(const std::string& name) {
    return read_file_bytes(std::string(ENCONTRO_SOURCE_DIR) + "/examples/" + name);
}

class InteractiveWindowRun : public ::testing::Test {
protected:
    void SetUp() override {
#if !ENCONTRO_TEST_WINDOW
        GTEST_SKIP() << "built without the window backend";
#endif
        if (!Xvfb::available()) GTEST_SKIP() << "Xvfb or xdotool not installed";
        xvfb_ = std::make_unique<Xvfb>(1280, 1024, 24);
        ASSERT_TRUE(xvfb_->ok()) << "Xvfb did not start";
    }

    static void write_example(const TempDir& dir) {
        dir.write("dados.txt", example("dados.txt"));
        dir.write("encontro.cfg", example("encontro.cfg"));
        dir.write("subdiv.txt", example("subdiv.txt"));
    }

    // Waits until the window shows picture above the bottom rows (where the
    // pointer is kept); the differences then, -1 when no screenshot came.
    long wait_for_top(unsigned long window, const RgbImage& picture, std::string* where) {
        const RgbImage want = crop(picture, 0, 0, 640, 460);
        long differences = -1;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWindowTimeoutMs);
        do {
            const RgbImage seen = xvfb_->screenshot(window);
            if (seen.ok()) differences = count_differences(crop(seen, 0, 0, 640, 460), want, where);
            if (differences == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } while (std::chrono::steady_clock::now() < until);
        return differences;
    }

    // Waits until the window's top rows (above the pointer) differ from
    // before and then stay as they are for a while: the program has seen
    // what changed them and drawn it. False when that did not come within
    // the time-out.
    bool wait_for_change(unsigned long window, const RgbImage& before, int rows) {
        const RgbImage was = crop(before, 0, 0, 640, rows);
        RgbImage last;
        bool changed = false;
        std::string where;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWindowTimeoutMs);
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            const RgbImage seen = xvfb_->screenshot(window);
            if (!seen.ok()) continue;
            const RgbImage top = crop(seen, 0, 0, 640, rows);
            if (changed && count_differences(top, last, &where) == 0) return true;
            changed = changed || count_differences(top, was, &where) != 0;
            last = top;
        } while (std::chrono::steady_clock::now() < until);
        return false;
    }

    std::unique_ptr<Xvfb> xvfb_;
};

TEST_F(InteractiveWindowRun, DragAndWheelTurnAndZoomAsTheScriptDoes) {
    // The same session headless: press, move, release; a notch; Shift and a drag.
    TempDir headless;
    write_example(headless);
    headless.write("input.txt",
                   "move 500 300\ndown left\nmove 547 281\nup left\nmove 450 250\nwheel up\n"
                   "move 420 200\nshift down\ndown left\nmove 431 215\nup left\nshift up\n"
                   "move 630 470\nkey v\nsnap shown.png\nkey q\n");
    headless.write("start.txt", "move 630 470\nsnap start.png\nkey q\n");
    RunOptions headless_options;
    headless_options.args = {"--interactive", "dados.txt"};
    headless_options.cwd = headless.path();
    headless_options.env = {{"ENCONTRO_INPUT", headless.file("input.txt")}};
    const RunResult want = run_encontro(headless_options);
    ASSERT_EQ(want.exit_status, 0) << want.err;
    ASSERT_NE(want.out.find("teta=-0.42999999999999999\n"), std::string::npos) << want.out;
    const Image shown = read_png(headless.file("shown.png"));
    ASSERT_TRUE(shown.ok());
    headless_options.env = {{"ENCONTRO_INPUT", headless.file("start.txt")}};
    ASSERT_EQ(run_encontro(headless_options).exit_status, 0);
    const Image start = read_png(headless.file("start.png"));
    ASSERT_TRUE(start.ok());

    TempDir dir;
    write_example(dir);
    RunOptions options;
    options.args = {"--interactive", "dados.txt"};
    options.cwd = dir.path();
    options.env = {{"ENCONTRO_VIDEO", "window"}, {"ENCONTRO_SCALE", "1"}};
    BackgroundRun run(options, xvfb_->display());
    const unsigned long window = xvfb_->find_window(kTitle, kWindowTimeoutMs);
    ASSERT_NE(window, 0u) << run.err();
    const WindowGeometry g = xvfb_->geometry(window);
    ASSERT_EQ(g.width, 640);
    // Once the points are drawn the run is ready for the mouse.
    xvfb_->move_pointer(g.x + 630, g.y + 470);
    std::string where;
    ASSERT_EQ(wait_for_top(window, snapshot_colours(start), &where), 0) << where;
    // NOTE: as a hand does, each drag's button is let go, and the pointer
    // moved on from the wheel, only once the view has followed. (A press, its
    // moves and its release that reach the program in one go, as they may
    // from xdotool on a loaded machine, read as a click.)
    xvfb_->move_pointer(g.x + 500, g.y + 300);
    RgbImage before = xvfb_->screenshot(window);
    xvfb_->button_down(1);
    xvfb_->move_pointer(g.x + 530, g.y + 290);
    ASSERT_TRUE(wait_for_change(window, before, 260)) << "the first drag did not turn the view";
    xvfb_->move_pointer(g.x + 547, g.y + 281);
    xvfb_->button_up(1);
    xvfb_->move_pointer(g.x + 450, g.y + 250);
    before = xvfb_->screenshot(window);
    xvfb_->click(4);
    ASSERT_TRUE(wait_for_change(window, before, 230)) << "the wheel did not zoom the view";
    xvfb_->move_pointer(g.x + 420, g.y + 200);
    xvfb_->run("xdotool keydown shift");
    before = xvfb_->screenshot(window);
    xvfb_->button_down(1);
    xvfb_->move_pointer(g.x + 431, g.y + 215);
    ASSERT_TRUE(wait_for_change(window, before, 190)) << "the drag with Shift did not move the view";
    xvfb_->button_up(1);
    xvfb_->run("xdotool keyup shift");
    xvfb_->move_pointer(g.x + 630, g.y + 470);
    // What the window shows once the pointer is away: the headless run's screen and the arrow.
    EXPECT_EQ(wait_for_top(window, snapshot_colours(shown), &where), 0) << where;
    xvfb_->key(window, "v");
    xvfb_->key(window, "q");
    const auto status = run.wait_exit(kWindowTimeoutMs);
    ASSERT_TRUE(status.has_value()) << "q did not end the run";
    EXPECT_EQ(*status, 0) << run.err();
    EXPECT_EQ(run.out(), want.out);
}

}  // namespace
