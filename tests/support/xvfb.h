// A virtual X display for whole-run tests of the window: starts Xvfb, runs the
// program on it in the background, finds its window, takes screenshots and
// sends pointer and keyboard input (through xwd, xdotool and xwininfo).
#pragma once
#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "explore/mouse_services.h"
#include "support/run_program.h"

namespace testing_support {

// A screenshot: one 0xRRGGBB value a pixel.
struct RgbImage {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
    uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
    bool ok() const { return width > 0; }
};

// Where a window lies on the screen.
struct WindowGeometry {
    int x = 0, y = 0, width = 0, height = 0;
};

class Xvfb {
public:
    // True when the Xvfb, xdotool and xwd programs can be found on PATH.
    static bool available();
    // Starts Xvfb with one screen of the given size and depth on a free display.
    Xvfb(int width = 1920, int height = 1080, int depth = 24);
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    bool ok() const { return !display_.empty(); }
    // True when the openbox window manager can be found on PATH.
    static bool window_manager_available();
    // Starts openbox on this display and waits until it manages windows; false when it did not.
    bool start_window_manager();
    // Ends the X server at once (SIGKILL), as a crash would; the display is gone afterwards.
    void kill_server();
    const std::string& display() const { return display_; }  // ":N"

    // Runs a shell command with DISPLAY set to this display; returns its standard output.
    std::string run(const std::string& command, int* status = nullptr) const;
    // Waits up to timeout_ms for a visible window whose name (_NET_WM_NAME, else
    // WM_NAME) is exactly name; its id or 0.
    unsigned long find_window(const std::string& name, int timeout_ms) const;
    // True while a window with this id exists and is mapped.
    bool window_visible(unsigned long window) const;
    WindowGeometry geometry(unsigned long window) const;
    // The window's contents; an empty image when it cannot be read.
    RgbImage screenshot(unsigned long window) const;
    // Waits until the window shows expected (or timeout_ms runs out); returns the last screenshot.
    RgbImage wait_for_picture(unsigned long window, const RgbImage& expected, int timeout_ms) const;
    // Moves the pointer to screen pixel (x, y) of the whole display.
    void move_pointer(int x, int y) const;
    // Moves the pointer to pixel (x, y) of the window.
    void move_pointer_in(unsigned long window, int x, int y) const;
    // Clicks button 1 (left), 2 (middle) or 3 (right) where the pointer is.
    void click(int button) const;
    // Presses or releases a button where the pointer is (for buttons held down).
    void button_down(int button) const;
    void button_up(int button) const;
    // Gives the window the keyboard focus and presses a key (an X keysym name: "a", "Return", "Up").
    void key(unsigned long window, const std::string& keysym) const;
    // True when the cursor that the X server shows now is invisible (every pixel
    // transparent), read through XFixes; nothing when it cannot be read.
    std::optional<bool> cursor_hidden() const;
    // The window's icon (_NET_WM_ICON, the first image) as 0xRRGGBB; empty when it has none.
    RgbImage icon(unsigned long window) const;
    // Destroys the window from outside the program (XDestroyWindow).
    void destroy_window(unsigned long window) const;
    // Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW).
    void close_window(unsigned long window) const;
    // Moves the window to the screen's top-left corner and changes its size
    // (so that it stays on the screen, where screenshots can read it).
    void resize_window(unsigned long window, int width, int height) const;

private:
    pid_t pid_ = -1;
    pid_t window_manager_ = -1;
    std::string display_;
};

// The program started in the background with a display, so a test can drive it.
class BackgroundRun {
public:
    // Starts the binary with options.args in options.cwd and a clean
    // environment holding options.env, DISPLAY and PATH; standard output and
    // error go to files in the working directory.
    BackgroundRun(const RunOptions& options, const std::string& display);
    ~BackgroundRun();  // kills the program if it still runs
    BackgroundRun(const BackgroundRun&) = delete;
    BackgroundRun& operator=(const BackgroundRun&) = delete;

    pid_t pid() const { return pid_; }
    // Milliseconds since the program was started.
    double elapsed_ms() const;
    // The exit status (or 128 + signal) once it ended within timeout_ms; nothing otherwise.
    std::optional<int> wait_exit(int timeout_ms);
    // True while the program has not ended.
    bool running();
    // CPU time used so far (user + system), in milliseconds; -1 when unknown.
    double cpu_ms() const;
    // What the program wrote to standard output and error.
    std::string out() const;
    std::string err() const;

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::string out_file_, err_file_;
    int64_t start_ns_ = 0;
};

// The fixture of tests on a virtual X display of their own. SetUp starts the
// display at the size the constructor was given: the test is skipped where
// Xvfb or xdotool is missing, and fails when Xvfb does not start. (Builds
// without the window back end compile none of the tests that use it.)
class XvfbTest : public ::testing::Test {
protected:
    explicit XvfbTest(int width = 1920, int height = 1080) : width_(width), height_(height) {}
    void SetUp() override { start_display(width_, height_); }

    // Starts the display (a fixture that needs another size per test calls it itself).
    void start_display(int width, int height);
    // Starts the program in a window on this display (ENCONTRO_VIDEO=window is added to options.env).
    std::unique_ptr<BackgroundRun> start_in_window(RunOptions options) const;

    std::unique_ptr<Xvfb> xvfb_;

private:
    int width_, height_;
};

// Each pixel of a snapshot mapped through its own palette, scaled up by a whole factor.
RgbImage snapshot_colours(const Image& snapshot, int scale = 1);
// The picture with a pointer image drawn over it, its hot spot at (x, y):
// screen-mask bits keep the picture, cursor-mask bits flip to white.
RgbImage with_pointer(RgbImage picture, const CursorMask& mask, int hot_x, int hot_y, int x, int y);
// The number of pixels where two images differ (all of them when the sizes differ);
// the first difference is described in where.
long count_differences(const RgbImage& a, const RgbImage& b, std::string* where = nullptr);
// The part of an image inside a rectangle.
RgbImage crop(const RgbImage& image, int x, int y, int width, int height);

}  // namespace testing_support
