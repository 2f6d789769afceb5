// A fixture for drawing tests: the default settings and a fresh headless
// 640 x 480 screen (or 640 x 350 when asked), read back with getpixel.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>

#include "config/settings.h"
#include "platform/graphics.h"
#include "scene/domain_window.h"

namespace scene_test {

// Starts headless graphics in the given mode ("vga" or "ega"); true on success.
inline bool open_headless(const char* mode = "vga") {
    setenv("ENCONTRO_VIDEO", "headless", 1);
    setenv("ENCONTRO_MODE", mode, 1);
    unsetenv("ENCONTRO_SNAPSHOT");
    unsetenv("ENCONTRO_INPUT");
    int driver = gfx::DETECT, graphics_mode = 0;
    gfx::initgraph(&driver, &graphics_mode, "");
    return gfx::graphresult() == gfx::grOk;
}

inline void close_headless() {
    gfx::closegraph();
    unsetenv("ENCONTRO_MODE");
    unsetenv("ENCONTRO_VIDEO");
}

// Number of screen pixels holding the colour.
inline int count_colour(unsigned colour) {
    int n = 0;
    for (int y = 0; y <= gfx::getmaxy(); ++y)
        for (int x = 0; x <= gfx::getmaxx(); ++x) n += gfx::getpixel(x, y) == colour;
    return n;
}

class HeadlessScreen : public ::testing::Test {
protected:
    void SetUp() override {
        settings = Settings{};
        reset_domain_windows();
        ASSERT_TRUE(open_headless());
    }
    void TearDown() override {
        close_headless();
        settings = Settings{};
        reset_domain_windows();
    }
};

}  // namespace scene_test
