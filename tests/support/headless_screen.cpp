/*
 * Starts and stops headless graphics for tests inside the test process and reads the screen back,
 * through the drawing interface or straight from the framebuffer. Environment variables carry the
 * configuration, so they are set before each initgraph. The fixture also resets global settings
 * and windows, and remembers whether graphics are open so that they are closed only after a
 * successful start.
 */
#include "support/headless_screen.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>

#include "config/settings.h"
#include "explore/marker.h"
#include "platform/machine/graphics.h"
#include "platform/machine/screen.h"
#include "scene/domain_window.h"

namespace testing_support {

// Unsetting these first keeps values inherited from the calling shell out of the test.
void headless_environment(const char* mode) {
    unsetenv("ENCONTRO_SNAPSHOT");
    unsetenv("ENCONTRO_INPUT");
    unsetenv("ENCONTRO_SCALE");
    setenv("ENCONTRO_MODE", mode, 1);
    setenv("ENCONTRO_VIDEO", "headless", 1);
}

// On failure the variables stay set; close_headless clears the mode and video ones.
bool open_headless(const char* mode) {
    headless_environment(mode);
    int driver = gfx::DETECT, graphics_mode = 0;
    gfx::initgraph(&driver, &graphics_mode, "");
    return gfx::graphresult() == gfx::grOk;
}

// NOTE: the snapshot knob goes first, so that closing writes no file a test left named.
void close_headless() {
    unsetenv("ENCONTRO_SNAPSHOT");
    gfx::closegraph();
    unsetenv("ENCONTRO_MODE");
    unsetenv("ENCONTRO_VIDEO");
}

int count_colour(unsigned colour) {
    int n = 0;
    for (int y = 0; y <= gfx::getmaxy(); ++y)
        for (int x = 0; x <= gfx::getmaxx(); ++x) n += gfx::getpixel(x, y) == colour;
    return n;
}

// Leaves the viewport set to the whole screen, whatever the test had chosen before.
std::vector<unsigned> screen_pixels() {
    gfx::setviewport(0, 0, gfx::getmaxx(), gfx::getmaxy(), 1);
    std::vector<unsigned> pixels;
    for (int y = 0; y <= gfx::getmaxy(); ++y)
        for (int x = 0; x <= gfx::getmaxx(); ++x) pixels.push_back(gfx::getpixel(x, y));
    return pixels;
}

std::vector<uint8_t> framebuffer() {
    const platform::Screen& s = platform::screen();
    // The two pointers form a range, so the result is a copy that later drawing does not change.
    return {s.pixels, s.pixels + s.width * s.height};
}

uint8_t pixel_at(int x, int y) { return platform::screen().pixels[y * platform::screen().width + x]; }

void fill_with_pattern() {
    gfx::setviewport(0, 0, gfx::getmaxx(), gfx::getmaxy(), 1);
    // As 7 is odd, any 16 neighbouring pixels of a row take all 16 values; each row is shifted by
    // 3.
    for (int y = 0; y <= gfx::getmaxy(); ++y)
        for (int x = 0; x <= gfx::getmaxx(); ++x) gfx::putpixel(x, y, (x * 7 + y * 3) % 16);
}

void HeadlessScreen::SetUp() {
    settings = Settings{};
    reset_domain_windows();
    reset_marker();
    open_graphics();
}

void HeadlessScreen::open_graphics(const std::string& script) {
    if (open_) gfx::closegraph();
    // Cleared before the asserts, which return early, so that TearDown does not close graphics
    // that never started.
    open_ = false;
    headless_environment();
    if (!script.empty()) {
        char name[] = "/tmp/encontro-test-script-XXXXXX";
        int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        script_file_ = name;
        std::ofstream(script_file_) << script;
        // This must follow headless_environment, which unsets the same variable.
        setenv("ENCONTRO_INPUT", script_file_.c_str(), 1);
    }
    int driver = gfx::DETECT, mode = 0;
    gfx::initgraph(&driver, &mode, "");
    ASSERT_EQ(gfx::graphresult(), gfx::grOk);
    open_ = true;
}

void HeadlessScreen::TearDown() {
    if (open_) close_headless();
    open_ = false;
    // close_headless leaves this variable alone.
    unsetenv("ENCONTRO_INPUT");
    if (!script_file_.empty()) unlink(script_file_.c_str());
    settings = Settings{};
    reset_domain_windows();
}

}  // namespace testing_support
