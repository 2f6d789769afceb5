// The one fixture of in-process drawing tests: the default settings and a
// fresh headless screen (640 x 480, or 640 x 350 when asked), optionally with
// an input script, opened in SetUp and closed in TearDown; and the helpers
// that read the screen back.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine/graphics.h"

namespace testing_support {

// Clears every knob of the platform layer, then selects the headless backend
// in the given mode ("vga" or "ega").
void headless_environment(const char* mode = "vga");
// Starts headless graphics in the given mode; true on success.
bool open_headless(const char* mode = "vga");
// Ends graphics and clears the knobs open_headless set.
void close_headless();

// Number of screen pixels holding the colour.
int count_colour(unsigned colour);
// Every pixel of the screen, row by row, read with getpixel.
std::vector<unsigned> screen_pixels();
// The framebuffer's bytes as they stand.
std::vector<uint8_t> framebuffer();
// One framebuffer byte.
uint8_t pixel_at(int x, int y);
// Fills the screen with a pattern of every colour.
void fill_with_pattern();

class HeadlessScreen : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Starts graphics again; with a script, the console's keyboard follows it.
    void open_graphics(const std::string& script = "");

private:
    bool open_ = false;
    std::string script_file_;
};

}  // namespace testing_support
