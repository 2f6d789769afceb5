// The graphics library: start and knobs, pixels, viewports and clipping,
// colours and the background, text.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>

#include "platform/machine/font.h"
#include "platform/machine/screen.h"
#include "support/headless_screen.h"

using testing_support::framebuffer;
using GraphicsTest = testing_support::HeadlessScreen;
using testing_support::pixel_at;

namespace {

// These tests judge the gfx calls by the bytes they leave in the 640-pixel-wide screen buffer, one
// colour index per pixel. Most run on graphics already started by the fixture; the initgraph tests
// set the environment first and start graphics themselves. Expected results are worked out
// separately: viewport tests combine the tables kViewports and kProbes with 64-bit arithmetic, and
// text tests paint glyphs into a copy of the screen. Viewport, colour and line style persist
// between calls, so the order of calls within a test matters.
TEST_F(GraphicsTest, StartsClearedWithWholeScreenViewportAndColour15) {
    EXPECT_EQ(gfx::getmaxx(), 639);
    EXPECT_EQ(gfx::getmaxy(), 479);
    EXPECT_EQ(gfx::getcolor(), 15);
    EXPECT_EQ(gfx::getbkcolor(), 0);
    for (uint8_t p : framebuffer()) ASSERT_EQ(p, 0);
    // Clipping on at the screen's edges, solid lines.
    gfx::line(-10, 479, 700, 479);
    for (int x = 0; x < 640; ++x) ASSERT_EQ(pixel_at(x, 479), 15) << x;
    gfx::putpixel(0, 0, 9);
    EXPECT_EQ(gfx::getpixel(0, 0), 9u);
}

// Every setting is moved off its default, then initgraph runs again without a closegraph in
// between.
TEST_F(GraphicsTest, StartingAgainClearsDrawingAndState) {
    gfx::setcolor(4);
    gfx::setbkcolor(2);
    gfx::setlinestyle(gfx::USERBIT_LINE, 0x5555, 1);
    gfx::setviewport(100, 100, 200, 200, 0);
    // With the viewport's origin at (100, 100) this lands on screen pixel (105, 105), which is
    // where it is looked for after the restart has put the origin back to (0, 0).
    gfx::putpixel(5, 5, 7);
    int driver = gfx::DETECT, mode = 0;
    gfx::initgraph(&driver, &mode, "");
    EXPECT_EQ(gfx::getcolor(), 15);
    EXPECT_EQ(gfx::getbkcolor(), 0);
    EXPECT_EQ(gfx::getpixel(105, 105), 0u);
    gfx::line(0, 0, 3, 0);  // solid, from the screen's corner
    for (int x = 0; x <= 3; ++x) EXPECT_EQ(pixel_at(x, 0), 15);
}

struct KnobCase {
    const char* video;
    // Null leaves ENCONTRO_MODE unset, which selects VGA; an empty string is a set value and is
    // refused.
    const char* mode;
    bool ok;
    // This and driver are compared only when ok is true, so failing cases put 0 in both.
    int maxy;
    int driver;
};

class InitgraphKnobs : public ::testing::TestWithParam<KnobCase> {
protected:
    // Runs after failing cases too, so closegraph must also cope with graphics that never started.
    void TearDown() override { gfx::closegraph(); }
};

TEST_P(InitgraphKnobs, ChooseBackendAndMode) {
    const KnobCase& c = GetParam();
    // The knobs are cleared before the case sets its own, so that values left by another test or
    // the shell cannot decide the result.
    testing_support::headless_environment();
    setenv("ENCONTRO_VIDEO", c.video, 1);
    if (c.mode != nullptr) setenv("ENCONTRO_MODE", c.mode, 1);
    int driver = gfx::DETECT, mode = 0;
    gfx::initgraph(&driver, &mode, "");
    if (c.ok) {
        EXPECT_EQ(gfx::graphresult(), gfx::grOk);
        EXPECT_EQ(gfx::getmaxy(), c.maxy);
        EXPECT_EQ(gfx::getmaxx(), 639);
        // initgraph writes the driver it chose back over DETECT.
        EXPECT_EQ(driver, c.driver);
        EXPECT_NE(platform::backend(), nullptr);
    } else {
        EXPECT_LT(gfx::graphresult(), 0);
        // A failed start puts the error code in driver. graphresult has already been read once
        // here, so reading it must not reset the code.
        EXPECT_EQ(driver, gfx::graphresult());
        EXPECT_EQ(platform::backend(), nullptr);
    }
    unsetenv("ENCONTRO_MODE");
}

INSTANTIATE_TEST_SUITE_P(Cases, InitgraphKnobs,
                         ::testing::Values(KnobCase{"headless", nullptr, true, 479, gfx::VGA},
                                           KnobCase{"headless", "vga", true, 479, gfx::VGA},
                                           KnobCase{"headless", "ega", true, 349, gfx::EGA},
                                           KnobCase{"headless", "cga", false, 0, 0},
                                           KnobCase{"headless", "", false, 0, 0},
                                           KnobCase{"none", nullptr, false, 0, 0},
                                           KnobCase{"nonsense", nullptr, false, 0, 0},
                                           KnobCase{"", nullptr, false, 0, 0}));

TEST(Initgraph, NullArgumentsFailWithoutCrashing) {
    testing_support::headless_environment();
    // With no driver variable to write to, the failure can be seen only through graphresult, and
    // no backend may be left behind.
    gfx::initgraph(nullptr, nullptr, nullptr);
    EXPECT_LT(gfx::graphresult(), 0);
    EXPECT_EQ(platform::backend(), nullptr);
}

TEST(Initgraph, ExplicitDriverAndModeOverrideTheKnob) {
    testing_support::headless_environment();
    setenv("ENCONTRO_MODE", "vga", 1);
    // The knob asks for VGA with its last row at 479; a last row of 349 proves that the caller's
    // explicit choice won.
    int driver = gfx::EGA, mode = gfx::EGAHI;
    gfx::initgraph(&driver, &mode, "");
    EXPECT_EQ(gfx::graphresult(), gfx::grOk);
    EXPECT_EQ(gfx::getmaxy(), 349);
    gfx::closegraph();
    driver = gfx::VGA;
    // A mode number the driver does not have is reported as an error, not replaced by a default
    // mode.
    mode = 7;
    gfx::initgraph(&driver, &mode, "");
    EXPECT_EQ(gfx::graphresult(), gfx::grInvalidMode);
    unsetenv("ENCONTRO_MODE");
}

TEST_F(GraphicsTest, EgaModeClipsAtRow349) {
    // The fixture has already started VGA, so graphics are closed and started again under the
    // changed knob.
    gfx::closegraph();
    setenv("ENCONTRO_MODE", "ega", 1);
    int driver = gfx::DETECT, mode = 0;
    gfx::initgraph(&driver, &mode, "");
    unsetenv("ENCONTRO_MODE");
    ASSERT_EQ(gfx::getmaxy(), 349);
    gfx::line(5, 0, 5, 1000);
    EXPECT_EQ(gfx::getpixel(5, 349), 15u);
    EXPECT_EQ(gfx::getpixel(5, 350), 0u);  // off the screen
    // The buffer still has these rows in EGA mode. They are read directly, because getpixel
    // answers 0 for them whatever they hold.
    for (int y = 350; y < 480; ++y) ASSERT_EQ(pixel_at(5, y), 0) << "past the mode's last row";
}

// A viewport, its clipping, and what putpixel at each probe must change.
struct ViewportCase {
    int left, top, right, bottom, clip;
};

// Covers viewports inside, partly off and wholly off the screen, mostly with clipping both on and
// off. Swapped corners make an empty viewport: with left 200 and right 100 no x fits, so clipping
// lets nothing through, while without clipping the corner still serves as origin. The int extremes
// test the addition of origin and point.
const ViewportCase kViewports[] = {
    {0, 0, 639, 479, 1},       {0, 0, 639, 479, 0},         {100, 50, 200, 120, 1},
    {100, 50, 200, 120, 0},    {-50, -30, 20, 10, 1},       {-50, -30, 20, 10, 0},
    {600, 400, 900, 900, 1},   {600, 400, 900, 900, 0},     {700, 500, 800, 600, 1},
    {700, 500, 800, 600, 0},   {-900, -900, -800, -800, 1}, {-900, -900, -800, -800, 0},
    {200, 200, 100, 100, 1},   {200, 200, 100, 100, 0},     {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 1},
    {INT_MAX, INT_MAX, INT_MIN, INT_MIN, 1}, {INT_MAX, INT_MAX, INT_MAX, INT_MAX, 0},
    {INT_MIN, INT_MIN, INT_MIN, INT_MIN, 0}, {10, 10, 10, 10, 1},
};

// Values on and next to the edges above. With left 100 and right 200, x = 100 lands on the last
// column and 101 just past it; with left -50, x = 50 lands on screen column 0.
const int kProbes[] = {INT_MIN, INT_MIN + 1, -32769, -32768, -1000, -51, -50, -31, -30, -1, 0, 1, 9, 10,
                       20, 21, 50, 70, 100, 101, 349, 350, 479, 480, 639, 640, 32767, 32768, INT_MAX - 1, INT_MAX};

// Where a viewport-relative point lands, or false when it must not be drawn.
bool expected_target(const ViewportCase& v, int x, int y, long long& sx, long long& sy) {
    // The sum is taken in 64 bits because it can leave the range of int. An origin of INT_MAX with
    // x = INT_MIN + 1 gives exactly 0, a real screen column that must be drawn when clipping is
    // off.
    sx = static_cast<long long>(v.left) + x;
    sy = static_cast<long long>(v.top) + y;
    bool on_screen = sx >= 0 && sx <= 639 && sy >= 0 && sy <= 479;
    bool in_viewport = sx >= v.left && sx <= v.right && sy >= v.top && sy <= v.bottom;
    // With clipping off the viewport only shifts the origin; the edges of the screen hold in
    // either case.
    return on_screen && (v.clip == 0 || in_viewport);
}

bool screen_is_blank() {
    // The sizeof works only while pixels is an array member; for a pointer it would give the
    // pointer's size. The comparison covers the whole buffer in one call, as it runs once for each
    // of 19 x 30 x 30 points.
    static const uint8_t blank[sizeof platform::screen().pixels] = {};
    return std::memcmp(platform::screen().pixels, blank, sizeof blank) == 0;
}

TEST_F(GraphicsTest, PutpixelLandsOnlyWhereViewportAndClippingAllow) {
    for (const ViewportCase& v : kViewports) {
        gfx::setviewport(v.left, v.top, v.right, v.bottom, v.clip);
        for (int x : kProbes) {
            for (int y : kProbes) {
                gfx::putpixel(x, y, 0x20 | 5);  // only the low four bits count
                long long sx = 0, sy = 0;
                bool drawn = expected_target(v, x, y, sx, sy);
                if (drawn) {
                    uint8_t& target = platform::screen().pixels[sy * 640 + sx];
                    ASSERT_EQ(target, 5) << x << "," << y;
                    // Wiping the expected pixel lets the blank check below catch any stray one,
                    // and leaves a blank screen for the next point.
                    target = 0;
                }
                // Nothing else changed.
                ASSERT_TRUE(screen_is_blank())
                    << "viewport " << v.left << "," << v.top << "," << v.right << "," << v.bottom << " clip "
                    << v.clip << " point " << x << "," << y;
            }
        }
    }
}

TEST_F(GraphicsTest, GetpixelReadsTheWholeScreenAndZeroOffIt) {
    // The colours run from 1 to 15 and never 0, so a 0 from getpixel can only mean off the screen.
    // At (639, 479) the sum 1118 leaves 8 when divided by 15, giving colour 9.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) platform::screen().pixels[y * 640 + x] = static_cast<uint8_t>(1 + (x + y) % 15);
    for (const ViewportCase& v : kViewports) {
        gfx::setviewport(v.left, v.top, v.right, v.bottom, v.clip);
        for (int x : kProbes) {
            for (int y : kProbes) {
                long long sx = static_cast<long long>(v.left) + x, sy = static_cast<long long>(v.top) + y;
                unsigned expected = sx >= 0 && sx < 640 && sy >= 0 && sy < 480
                                        ? static_cast<unsigned>(1 + (sx + sy) % 15)
                                        : 0u;
                // NOTE: reading ignores the clipping: any pixel of the screen can be read.
                ASSERT_EQ(gfx::getpixel(x, y), expected) << x << "," << y;
            }
        }
    }
}

TEST_F(GraphicsTest, LinesAndTextNeverLeaveTheViewport) {
    const ViewportCase inner{100, 50, 200, 120, 1};
    gfx::setviewport(inner.left, inner.top, inner.right, inner.bottom, 1);
    // Each pair of probes gives lines and rectangles with ends up to the limits of int. Nothing is
    // cleared in between, so one scan at the end finds a stray pixel from any of them.
    for (int a : kProbes) {
        for (int b : kProbes) {
            gfx::line(a, b, b, a);
            gfx::line(a, a, b, b);
            gfx::rectangle(a, b, b, a);
            gfx::outtextxy(a, b, "Xy#@W");
        }
    }
    int drawn = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            bool inside = x >= 100 && x <= 200 && y >= 50 && y <= 120;
            if (!inside) {
                ASSERT_EQ(pixel_at(x, y), 0) << x << "," << y;
            }
            drawn += pixel_at(x, y) != 0;
        }
    }
    // Without this the test would also pass if nothing were drawn at all.
    EXPECT_GT(drawn, 0);
}

TEST_F(GraphicsTest, ColourArgumentsUseTheirLowFourBits) {
    // 0x1C keeps its low digit C, which is 12. In the same way -1 has all bits set and gives 15,
    // 0x7A gives 10 and 0x31 gives 1.
    gfx::setcolor(0x1C);
    EXPECT_EQ(gfx::getcolor(), 12);
    gfx::line(0, 0, 0, 0);
    EXPECT_EQ(gfx::getpixel(0, 0), 12u);
    gfx::setcolor(-1);
    EXPECT_EQ(gfx::getcolor(), 15);
    gfx::putpixel(1, 0, 0x7A);
    EXPECT_EQ(gfx::getpixel(1, 0), 10u);
    gfx::setbkcolor(0x31);
    EXPECT_EQ(gfx::getbkcolor(), 1);
}

TEST_F(GraphicsTest, BackgroundIsIndexZeroWhateverSetbkcolorShows) {
    gfx::putpixel(10, 10, 7);
    gfx::setbkcolor(4);
    EXPECT_EQ(gfx::getpixel(10, 10), 7u);
    EXPECT_EQ(gfx::getpixel(11, 10), 0u);
    // Clearing writes index 0, not the 4 given to setbkcolor, and leaves that setting alone.
    gfx::cleardevice();
    for (uint8_t p : framebuffer()) ASSERT_EQ(p, 0);
    EXPECT_EQ(gfx::getbkcolor(), 4);
}

TEST_F(GraphicsTest, ClearviewportFillsOnlyTheViewportOnScreen) {
    std::memset(platform::screen().pixels, 9, 640 * 480);
    struct Case {
        int left, top, right, bottom, clip;
    } cases[] = {{10, 20, 30, 25, 1}, {10, 20, 30, 25, 0}, {-5, -5, 3, 2, 1}, {630, 470, 2000, 2000, 0},
                 {50, 50, 40, 40, 1}, {INT_MIN, 100, INT_MAX, 100, 1}};
    for (const Case& c : cases) {
        // Refilled for each case, so that an area cleared by an earlier one cannot hide a mistake.
        std::memset(platform::screen().pixels, 9, 640 * 480);
        gfx::setviewport(c.left, c.top, c.right, c.bottom, c.clip);
        gfx::clearviewport();
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                // Both corners belong to the viewport, so 10,20 to 30,25 clears 21 x 6 pixels. The
                // clip flag plays no part, and the swapped corners 50,50 to 40,40 clear nothing.
                bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
                ASSERT_EQ(pixel_at(x, y), inside ? 0 : 9) << c.left << "," << c.top << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(GraphicsTest, CleardeviceIgnoresTheViewport) {
    std::memset(platform::screen().pixels, 9, 640 * 480);
    // A small viewport with clipping on, so a clear confined to it would leave 9s all around.
    gfx::setviewport(10, 10, 20, 20, 1);
    gfx::cleardevice();
    for (uint8_t p : framebuffer()) ASSERT_EQ(p, 0);
}

// Text ------------------------------------------------------------------

TEST(Font, EveryPrintableCharacterHasItsOwnVisibleGlyph) {
    std::set<std::vector<uint8_t>> seen;
    for (int c = 32; c <= 126; ++c) {
        const uint8_t* rows = platform::glyph(static_cast<unsigned char>(c));
        ASSERT_NE(rows, nullptr) << c;
        std::vector<uint8_t> bits(rows, rows + 8);
        int set = 0;
        for (uint8_t r : bits) set += __builtin_popcount(r);
        if (c == ' ') {
            EXPECT_EQ(set, 0);
        } else {
            // Asks for at least three set pixels, so even the smallest punctuation stays visible.
            EXPECT_GT(set, 2) << static_cast<char>(c);
        }
        // insert reports false when the same eight rows are already in the set, which catches two
        // characters sharing a drawing.
        EXPECT_TRUE(seen.insert(bits).second) << "glyph of '" << static_cast<char>(c) << "' repeats another";
    }
    // Only codes 32 to 126 have glyphs; null is the answer on both sides of that range, so callers
    // must check for it.
    for (int c : {0, 1, 10, 31, 127, 128, 200, 255}) EXPECT_EQ(platform::glyph(static_cast<unsigned char>(c)), nullptr) << c;
}

TEST(Font, GlyphsLookLikeTheirLetters) {
    // A few glyphs checked row by row against their drawing.
    const uint8_t* a = platform::glyph('A');
    // One byte per row from the top, with bit 7 as the leftmost pixel: 0x38 is 00111000 and sets
    // columns 2, 3 and 4.
    const uint8_t expected_a[8] = {0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0x00};
    for (int r = 0; r < 8; ++r) EXPECT_EQ(a[r], expected_a[r]) << r;
    const uint8_t* one = platform::glyph('1');
    const uint8_t expected_one[8] = {0x18, 0x38, 0x78, 0x18, 0x18, 0x18, 0x7E, 0x00};
    for (int r = 0; r < 8; ++r) EXPECT_EQ(one[r], expected_one[r]) << r;
}

// Draws the expected glyph of c with its top-left corner at (x, y) into a copy of the screen.
void expect_glyph(std::vector<uint8_t>& image, unsigned char c, int x, int y, uint8_t colour) {
    const uint8_t* rows = platform::glyph(c);
    if (rows == nullptr) return;
    for (int r = 0; r < 8; ++r)
        for (int col = 0; col < 8; ++col)
            if ((rows[r] >> (7 - col)) & 1) {
                int px = x + col, py = y + r;
                // Clips at the screen's edges only and knows nothing of viewports, so a test with
                // a clipping viewport must mask the result itself.
                if (px >= 0 && px < 640 && py >= 0 && py < 480) image[static_cast<size_t>(py * 640 + px)] = colour;
            }
}

TEST_F(GraphicsTest, TextDrawsOnlyTheSetPixelsOfEachGlyph) {
    // The screen is filled with a colour other than 0, so a text call that painted the background
    // of its cells would show.
    std::memset(platform::screen().pixels, 3, 640 * 480);
    gfx::setviewport(40, 30, 639, 479, 1);
    gfx::setcolor(14);
    std::vector<uint8_t> expected = framebuffer();
    gfx::outtextxy(5, 6, "Hg ~0");
    const char* text = "Hg ~0";
    // The viewport's origin is added by hand: 40 + 5 = 45 across and 30 + 6 = 36 down, with 8
    // pixels for each character.
    for (int i = 0; text[i]; ++i) expect_glyph(expected, static_cast<unsigned char>(text[i]), 45 + 8 * i, 36, 14);
    EXPECT_EQ(framebuffer(), expected);
}

TEST_F(GraphicsTest, BytesWithoutGlyphDrawNothingButKeepTheirPlace) {
    std::vector<uint8_t> expected = framebuffer();
    // The string is split because a hex escape takes in every hex digit that follows: "\x01A"
    // would be a single character. Seven bytes fill seven cells, which puts A, B and C at 8, 24
    // and 40.
    gfx::outtextxy(0, 0, "\x01" "A\x7F" "B\xC8" "C\n");
    expect_glyph(expected, 'A', 8, 0, 15);
    expect_glyph(expected, 'B', 24, 0, 15);
    expect_glyph(expected, 'C', 40, 0, 15);
    EXPECT_EQ(framebuffer(), expected);
}

TEST_F(GraphicsTest, TextIsClippedPixelByPixelAtTheViewport) {
    gfx::setviewport(100, 100, 111, 104, 1);  // 12 x 5 pixels
    std::vector<uint8_t> full = framebuffer();
    // The text starts at 100 - 2 = 98, so W loses its first two columns at the left edge. M starts
    // at 106 and loses its last two past column 111. Only the top four rows, 101 to 104, fit.
    expect_glyph(full, 'W', 98, 101, 15);
    expect_glyph(full, 'M', 106, 101, 15);
    gfx::outtextxy(-2, 1, "WM");
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            bool inside = x >= 100 && x <= 111 && y >= 100 && y <= 104;
            ASSERT_EQ(pixel_at(x, y), inside ? full[static_cast<size_t>(y * 640 + x)] : 0) << x << "," << y;
        }
    // With clipping off the same text runs over the viewport's edges.
    gfx::cleardevice();
    gfx::setviewport(100, 100, 111, 104, 0);
    gfx::outtextxy(-2, 1, "WM");
    // The same image serves both halves: masked by the viewport above, and whole here.
    EXPECT_EQ(framebuffer(), full);
}

TEST_F(GraphicsTest, NullTextDrawsNothing) {
    gfx::outtextxy(0, 0, nullptr);
    for (uint8_t p : framebuffer()) ASSERT_EQ(p, 0);
}

}  // namespace
