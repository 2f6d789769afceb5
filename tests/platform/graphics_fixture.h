// Shared fixture of the platform tests: graphics started on the headless
// backend with no knobs but ENCONTRO_VIDEO set, and closed after each test.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/graphics.h"
#include "platform/screen.h"

namespace platform_test {

// Clears every knob of the platform layer, then selects the headless backend.
inline void headless_environment() {
    unsetenv("ENCONTRO_MODE");
    unsetenv("ENCONTRO_SNAPSHOT");
    unsetenv("ENCONTRO_INPUT");
    unsetenv("ENCONTRO_SCALE");
    setenv("ENCONTRO_VIDEO", "headless", 1);
}

inline std::vector<uint8_t> framebuffer() {
    const platform::Screen& s = platform::screen();
    return {s.pixels, s.pixels + s.width * s.height};
}

inline uint8_t pixel_at(int x, int y) { return platform::screen().pixels[y * platform::screen().width + x]; }

class GraphicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless_environment();
        int driver = gfx::DETECT, mode = 0;
        gfx::initgraph(&driver, &mode, "");
        ASSERT_EQ(gfx::graphresult(), gfx::grOk);
    }
    void TearDown() override {
        unsetenv("ENCONTRO_SNAPSHOT");
        gfx::closegraph();
    }
};

}  // namespace platform_test
