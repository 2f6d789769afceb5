/*
 * Gives each test its own headless graphics session and helpers to paint and read back the whole
 * screen. SetUp puts the shared settings and marker back to their starting state and opens a
 * session without a script; a test that needs keyboard input calls open_graphics again with one.
 * The environment variables must be in place before initgraph, so they are set first.
 */
#include "explore/headless_screen.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>

#include "config/settings.h"
#include "explore/marker.h"
#include "platform/graphics.h"

namespace mouse_test {

void HeadlessScreen::SetUp() {
    settings = Settings{};
    reset_marker();
    open_graphics();
}

void HeadlessScreen::open_graphics(const std::string& script) {
    // Closes the session SetUp opened before starting another; open_ stays false until initgraph
    // succeeds, so TearDown does not close a session that failed to start.
    if (open_) gfx::closegraph();
    open_ = false;
    setenv("ENCONTRO_VIDEO", "headless", 1);
    unsetenv("ENCONTRO_MODE");
    unsetenv("ENCONTRO_SNAPSHOT");
    unsetenv("ENCONTRO_INPUT");
    if (!script.empty()) {
        // mkstemp writes the final name into this array, so it cannot be a string literal.
        char name[] = "/tmp/encontro-mouse-script-XXXXXX";
        int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        script_file_ = name;
        std::ofstream(script_file_) << script;
        setenv("ENCONTRO_INPUT", script_file_.c_str(), 1);
    }
    int driver = gfx::DETECT, mode = 0;
    gfx::initgraph(&driver, &mode, "");
    ASSERT_EQ(gfx::graphresult(), gfx::grOk);
    open_ = true;
}

void HeadlessScreen::TearDown() {
    if (open_) gfx::closegraph();
    open_ = false;
    unsetenv("ENCONTRO_INPUT");
    if (!script_file_.empty()) unlink(script_file_.c_str());
}

std::vector<unsigned> HeadlessScreen::screen_pixels() {
    gfx::setviewport(0, 0, gfx::getmaxx(), gfx::getmaxy(), 1);
    std::vector<unsigned> pixels;
    for (int y = 0; y <= gfx::getmaxy(); ++y)
        for (int x = 0; x <= gfx::getmaxx(); ++x) pixels.push_back(gfx::getpixel(x, y));
    return pixels;
}

void HeadlessScreen::fill_with_pattern() {
    gfx::setviewport(0, 0, gfx::getmaxx(), gfx::getmaxy(), 1);
    // Along a row the colour steps by 7 modulo 16, so any 16 neighbouring pixels show 16 different
    // colours; (1, 2) gets 13.
    for (int y = 0; y <= gfx::getmaxy(); ++y)
        for (int x = 0; x <= gfx::getmaxx(); ++x) gfx::putpixel(x, y, (x * 7 + y * 3) % 16);
}

}  // namespace mouse_test
