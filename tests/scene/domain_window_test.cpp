// Domain windows: the (u, v) to pixel mapping, frames, zero lines, captions
// and cell marks.
#include <gtest/gtest.h>

#include <utility>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>

#include "base/numbers.h"
#include "geometry/domain_map.h"
#include "scene/domain_window.h"
#include "config/settings.h"
#include "platform/machine/screen.h"
#include "support/headless_screen.h"

namespace {

using testing_support::count_colour;

constexpr double kPi = std::numbers::pi;

const DomainBox kBoxF = {5, 10, 155, 160};
const DomainBox kBoxG = {5, 250, 155, 400};
const DomainRange kRangeF = {-kPi, kPi, -kPi, kPi};
const DomainRange kRangeG = {-6, 6, -6, 6};

TEST(DomainToPixel, WorkedExamples) {
    struct Case {
        double u, v;
        DomainBox box;
        DomainRange range;
        int16_t px, py;
    };
    for (const Case& c : {Case{0, 0, kBoxF, kRangeF, 80, 85}, Case{kPi, kPi, kBoxF, kRangeF, 155, 10},
                          Case{-kPi, -kPi, kBoxF, kRangeF, 5, 160}, Case{3, -3, kBoxG, kRangeG, 117, 362},
                          Case{6, 6, kBoxG, kRangeG, 155, 250}, Case{-6, -6, kBoxG, kRangeG, 5, 400}}) {
        const PixelPoint p = domain_to_pixel(c.u, c.v, c.box, c.range);
        EXPECT_EQ(p.px, c.px) << c.u << " " << c.v;
        EXPECT_EQ(p.py, c.py) << c.u << " " << c.v;
    }
}

TEST(DomainToPixel, TruncatesTowardZero) {
    // Left of the box by less than a pixel still gives its left column 0.
    const DomainBox box = {0, 0, 100, 100};
    const DomainRange range = {0, 1, 0, 1};
    EXPECT_EQ(domain_to_pixel(-0.005, 0.5, box, range).px, 0);
    EXPECT_EQ(domain_to_pixel(-0.015, 0.5, box, range).px, -1);
    EXPECT_EQ(domain_to_pixel(0.999, 0.5, box, range).px, 99);
}

TEST(DomainToPixel, SizesAre16BitDifferences) {
    // c - a = 60000 does not fit: the width is -5536, and the middle of the
    // range lands at -30000 - 2768 = -32768.
    const DomainBox box = {-30000, 0, 30000, 100};
    EXPECT_EQ(domain_to_pixel(0.5, 0.5, box, DomainRange{0, 1, 0, 1}).px, -32768);
}

TEST(DomainToPixel, EmptyOrNonFiniteRangesMapOffEveryScreen) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const DomainRange flat_u = {1, 1, -1, 1};
    const DomainRange flat_v = {-1, 1, 2, 2};
    EXPECT_EQ(domain_to_pixel(1, 0, kBoxF, flat_u).px, -32768);    // 0 / 0
    EXPECT_EQ(domain_to_pixel(3, 0, kBoxF, flat_u).px, -32768);    // x / 0
    EXPECT_EQ(domain_to_pixel(0, 0, kBoxF, flat_u).py, 85);        // v still maps
    EXPECT_EQ(domain_to_pixel(0, 2, kBoxF, flat_v).py, -32768);
    EXPECT_EQ(domain_to_pixel(0, 7, kBoxF, flat_v).py, -32768);
    EXPECT_EQ(domain_to_pixel(nan, 0, kBoxF, kRangeF).px, -32768);
    EXPECT_EQ(domain_to_pixel(0, 0, kBoxF, DomainRange{-INFINITY, INFINITY, -1, 1}).px, -32768);
    EXPECT_EQ(domain_to_pixel(1e300, 0, kBoxF, DomainRange{-1e-300, 1e-300, -1, 1}).px, -32768);
}

TEST(DomainSettings, BoxesAndRangesComeFromTheSettings) {
    settings = Settings{};
    settings.a_domg = 7;
    settings.d_domf = 99;
    settings.vmaxg = 2.5;
    settings.uminf = -1;
    const DomainBox f = domain_box_f(), g = domain_box_g();
    EXPECT_EQ(f.a, 5); EXPECT_EQ(f.b, 10); EXPECT_EQ(f.c, 155); EXPECT_EQ(f.d, 99);
    EXPECT_EQ(g.a, 7); EXPECT_EQ(g.b, 250); EXPECT_EQ(g.c, 155); EXPECT_EQ(g.d, 400);
    const DomainRange rf = domain_range_f(), rg = domain_range_g();
    EXPECT_EQ(rf.umin, -1); EXPECT_EQ(rf.umax, kPi); EXPECT_EQ(rf.vmin, -kPi); EXPECT_EQ(rf.vmax, kPi);
    EXPECT_EQ(rg.umin, -6); EXPECT_EQ(rg.umax, 6); EXPECT_EQ(rg.vmin, -6); EXPECT_EQ(rg.vmax, 2.5);
    settings = Settings{};
}

class DomainWindow : public testing_support::HeadlessScreen {
protected:
    // Pixels of the colour inside a rectangle, edges included.
    static int count_in(int x1, int y1, int x2, int y2, unsigned colour) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += gfx::getpixel(x, y) == colour;
        return n;
    }
    void expect_frame(const DomainBox& box, unsigned colour) {
        for (int x = box.a; x <= box.c; ++x) {
            EXPECT_EQ(gfx::getpixel(x, box.b), colour) << x;
            EXPECT_EQ(gfx::getpixel(x, box.d), colour) << x;
        }
        for (int y = box.b; y <= box.d; ++y) {
            EXPECT_EQ(gfx::getpixel(box.a, y), colour) << y;
            EXPECT_EQ(gfx::getpixel(box.c, y), colour) << y;
        }
    }
    // The pixels a text leaves on an empty screen at (x, y), in colour 15.
    static int text_pixels(const char* text) {
        gfx::cleardevice();
        gfx::setcolor(15);
        gfx::outtextxy(20, 20, text);
        const int n = count_colour(15);
        gfx::cleardevice();
        return n;
    }
};

TEST_F(DomainWindow, FirstPointDrawsFrameZeroLinesCaptionAndPoint) {
    char caption[kTextFieldSize] = "Dominio_de_F";
    const int caption_pixels = text_pixels("Dominio de F");
    ASSERT_GT(caption_pixels, 0);
    plot_in_domain_window(1.0, 1.0, kBoxF, 3, 8, kRangeF, caption);
    expect_frame(kBoxF, 8);
    for (int x = 5; x <= 155; ++x) EXPECT_EQ(gfx::getpixel(x, 85), 8u) << x;
    for (int y = 10; y <= 160; ++y) EXPECT_EQ(gfx::getpixel(80, y), 8u) << y;
    EXPECT_STREQ(caption, "Dominio de F");
    EXPECT_EQ(count_in(0, 0, 639, 9, 3), caption_pixels);  // caption at (5, 0), above the frame
    const PixelPoint p = domain_to_pixel(1.0, 1.0, kBoxF, kRangeF);
    EXPECT_EQ(gfx::getpixel(p.px, p.py), 3u);
    EXPECT_EQ(count_in(6, 11, 154, 159, 3), 1);  // only the point inside the frame
    EXPECT_EQ(gfx::getcolor(), 3);
}

TEST_F(DomainWindow, PointOnTheZeroLinesIsDrawnOverThem) {
    char caption[kTextFieldSize] = "F";
    plot_in_domain_window(0, 0, kBoxF, 3, 8, kRangeF, caption);
    EXPECT_EQ(gfx::getpixel(80, 85), 3u);
}

// A frame is drawn again when the windows take turns, whatever changed its
// pixels since: any other drawing (here a foreign pixel), a point of its own
// on its edge or zero line, or the other frame drawn across it. The first
// rounds of turns draw the captions; then each case changes a pixel of F's
// frame and lets the windows take their turns, which must leave F's frame whole.
class FrameTurns : public DomainWindow {
protected:
    void turn_f(double u = 1.0, double v = 1.0) { plot_in_domain_window(u, v, kBoxF, 3, 8, kRangeF, caption_f_); }
    void turn_g(const DomainBox& box) { plot_in_domain_window(1.0, 1.0, box, 4, 12, kRangeG, caption_g_); }
    void rounds(const DomainBox& box_g, int n) {
        for (int i = 0; i < n; ++i) {
            turn_f();
            turn_g(box_g);
        }
    }
    char caption_f_[kTextFieldSize] = "F";
    char caption_g_[kTextFieldSize] = "G";
};

TEST_F(FrameTurns, ForeignPixelOnTheFrame) {
    rounds(kBoxG, 3);
    for (const auto& [x, y] : {std::pair{5, 100}, std::pair{40, 85}, std::pair{80, 120}, std::pair{155, 160}}) {
        gfx::putpixel(x, y, 14);
        turn_g(kBoxG);
        turn_f();
        EXPECT_EQ(gfx::getpixel(x, y), 8u) << x << "," << y;
        expect_frame(kBoxF, 8);
        rounds(kBoxG, 2);
    }
}

TEST_F(FrameTurns, OwnPointOnTheFrame) {
    rounds(kBoxG, 3);
    // u = 0 lands on the zero column, u = umin on the left edge, v = vmax on the top edge.
    for (const auto& [u, v] : {std::pair{0.0, 1.0}, std::pair{-kPi, 1.0}, std::pair{1.0, kPi}}) {
        turn_f(u, v);
        const PixelPoint p = domain_to_pixel(u, v, kBoxF, kRangeF);
        EXPECT_EQ(gfx::getpixel(p.px, p.py), 3u) << u << " " << v;
        turn_g(kBoxG);
        turn_f();
        EXPECT_EQ(gfx::getpixel(p.px, p.py), 8u) << u << " " << v;
        rounds(kBoxG, 2);
    }
}

TEST_F(FrameTurns, OtherFrameDrawnAcrossIt) {
    const DomainBox crossing = {100, 50, 250, 200};  // its top edge crosses F's right edge at (155, 50)
    rounds(crossing, 3);
    ASSERT_EQ(gfx::getpixel(155, 50), 12u);
    for (int i = 0; i < 3; ++i) {
        turn_f(0.0, 1.0);  // on F's zero column: F's frame is drawn at its next turn
        turn_g(crossing);
        turn_f();
        EXPECT_EQ(gfx::getpixel(155, 50), 8u);
        turn_g(crossing);
        EXPECT_EQ(gfx::getpixel(155, 50), 12u) << i;
    }
}

// A frame is drawn again only when one of its pixels may have changed. To
// see whether it was, a pixel of its left edge is spoiled behind the graphics
// library's back: drawn again, the edge mends it, since the 3D block beside
// it (inside the box, off its lines) stamped the edge's part of the screen.
class FrameAccounting : public FrameTurns {
protected:
    static void spoil(int x, int y) { platform::screen().pixels[y * platform::screen().width + x] = 1; }
    static constexpr ScreenPoint kBeside[4] = {{6, 100}, {7, 100}, {7, 101}, {6, 101}};
};

TEST_F(FrameAccounting, PixelsThatMissTheFramesOrChangeNothingKeepThemIntact) {
    rounds(kBoxG, 3);
    for (int time = 0; time < 2; ++time) {  // the second time the block changes no pixel
        spoil(5, 100);
        plot_pixels_noting_frames(kBeside, 4, 14);
        turn_g(kBoxG);
        turn_f();
        EXPECT_EQ(gfx::getpixel(5, 100), 1u) << time;  // F was not drawn again
        EXPECT_EQ(gfx::getpixel(6, 100), 14u);
        gfx::putpixel(5, 100, 8);
        rounds(kBoxG, 2);
    }
    // The same block put without telling the windows: F is drawn again, and mends the edge.
    gfx::putpixel(6, 100, 0);
    spoil(5, 100);
    for (const ScreenPoint& p : kBeside) gfx::putpixel(p.sx, p.sy, 14);
    turn_g(kBoxG);
    turn_f();
    EXPECT_EQ(gfx::getpixel(5, 100), 8u);
}

TEST_F(FrameAccounting, APixelOnAFrameHasItDrawnAgain) {
    rounds(kBoxG, 3);
    // On F's left edge, zero column, zero row and bottom edge.
    for (const auto& [x, y] : {std::pair{5, 120}, std::pair{80, 30}, std::pair{40, 85}, std::pair{100, 160}}) {
        const ScreenPoint pixel{static_cast<int16_t>(x), static_cast<int16_t>(y)};
        plot_pixels_noting_frames(&pixel, 1, 14);
        EXPECT_EQ(gfx::getpixel(x, y), 14u);
        turn_g(kBoxG);
        turn_f();
        EXPECT_EQ(gfx::getpixel(x, y), 8u) << x << "," << y;
        expect_frame(kBoxF, 8);
        rounds(kBoxG, 2);
    }
}

TEST_F(DomainWindow, OnlyTheFirstTwoFramesGetACaption) {
    char f[kTextFieldSize] = "Dominio_de_F";
    char g[kTextFieldSize] = "Dominio_de_G";
    plot_in_domain_window(0, 0, kBoxF, 3, 8, kRangeF, f);
    plot_in_domain_window(0, 0, kBoxG, 4, 8, kRangeG, g);
    EXPECT_STREQ(g, "Dominio de G");
    EXPECT_GT(count_in(0, 240, 639, 249, 4), 0);
    gfx::cleardevice();
    char f2[kTextFieldSize] = "Dominio_de_F";
    char g2[kTextFieldSize] = "Dominio_de_G";
    plot_in_domain_window(1, 1, kBoxF, 3, 8, kRangeF, f2);
    plot_in_domain_window(1, 1, kBoxG, 4, 8, kRangeG, g2);
    // Frames again, captions never again: the texts are left as they were.
    expect_frame(kBoxF, 8);
    expect_frame(kBoxG, 8);
    EXPECT_STREQ(f2, "Dominio_de_F");
    EXPECT_STREQ(g2, "Dominio_de_G");
    EXPECT_EQ(count_in(0, 0, 639, 9, 3), 0);
    EXPECT_EQ(count_in(0, 240, 639, 249, 4), 0);
}

TEST_F(DomainWindow, SameBoxTwiceFramesOnce) {
    char f[kTextFieldSize] = "F";
    char g[kTextFieldSize] = "G_G";
    plot_in_domain_window(0, 0, kBoxF, 3, 8, kRangeF, f);
    gfx::cleardevice();
    // G with F's box: no frame, no caption, only its point.
    plot_in_domain_window(3, -3, kBoxF, 4, 7, kRangeG, g);
    EXPECT_STREQ(g, "G_G");
    EXPECT_EQ(count_colour(7), 0);
    EXPECT_EQ(count_colour(8), 0);
    EXPECT_EQ(count_colour(4), 1);
    const PixelPoint p = domain_to_pixel(3, -3, kBoxF, kRangeG);
    EXPECT_EQ(gfx::getpixel(p.px, p.py), 4u);
}

TEST_F(DomainWindow, ZeroBoxIsNotFramedOnTheFirstCall) {
    char caption[kTextFieldSize] = "Z_Z";
    plot_in_domain_window(0, 0, DomainBox{0, 0, 0, 0}, 3, 8, kRangeF, caption);
    EXPECT_EQ(count_colour(8), 0);
    EXPECT_STREQ(caption, "Z_Z");
}

TEST_F(DomainWindow, PointsOutsideTheBoxAreNotDrawn) {
    char caption[kTextFieldSize] = "";
    // One pixel column past c: px = 156.
    const double u = kPi + 2 * kPi / 150;
    ASSERT_EQ(domain_to_pixel(u, 0, kBoxF, kRangeF).px, 156);
    plot_in_domain_window(u, 0, kBoxF, 3, 8, kRangeF, caption);
    EXPECT_EQ(count_colour(3), 0);
    // On the frame itself the point is inside.
    gfx::cleardevice();
    plot_in_domain_window(kPi, kPi, kBoxF, 3, 8, kRangeF, caption);
    plot_in_domain_window(-kPi, -kPi, kBoxF, 3, 8, kRangeF, caption);
    EXPECT_EQ(gfx::getpixel(155, 10), 3u);
    EXPECT_EQ(gfx::getpixel(5, 160), 3u);
}

TEST_F(DomainWindow, RangeWithoutZeroDrawsZeroLinesOutsideTheFrame) {
    char caption[kTextFieldSize] = "";
    // u in [1, 2]: x0 = 5 + T(150 * 1 / (1 - 2)) = -145, off screen.
    // v in [1, 2]: y0 = 10 + T(150 * 2 / 1) = 310, below the frame.
    plot_in_domain_window(1.5, 1.5, kBoxF, 3, 8, DomainRange{1, 2, 1, 2}, caption);
    for (int x = 5; x <= 155; ++x) EXPECT_EQ(gfx::getpixel(x, 310), 8u) << x;
    EXPECT_EQ(count_in(6, 11, 154, 159, 8), 0);
    EXPECT_EQ(count_colour(8), 150 * 4 + 151);
}

TEST_F(DomainWindow, InvertedBoxIsFramedButHoldsNoPoint) {
    char caption[kTextFieldSize] = "";
    const DomainBox box = {155, 10, 5, 160};
    plot_in_domain_window(0, 0, box, 3, 8, kRangeF, caption);
    EXPECT_EQ(gfx::getpixel(5, 10), 8u);
    EXPECT_EQ(gfx::getpixel(155, 160), 8u);
    EXPECT_EQ(count_colour(3), 0);
    mark_cell_centre(0, 0, box, 9, kRangeF);
    EXPECT_EQ(count_colour(9), 0);
}

// An empty range divides by zero in the mapping and the zero lines: both
// become -32768 + the box edge, off the screen, so only the frame is seen.
TEST_F(DomainWindow, EmptyRangeShowsOnlyTheFrame) {
    char caption[kTextFieldSize] = "";
    plot_in_domain_window(0, 0, kBoxF, 3, 8, DomainRange{1, 1, 2, 2}, caption);
    expect_frame(kBoxF, 8);
    EXPECT_EQ(count_colour(8), 2 * 151 + 2 * 149);
    EXPECT_EQ(count_colour(3), 0);
}

// With its top edge near -32768, b - 32768 would wrap onto the screen: an
// empty v range draws no zero line at all, while u's zero line stays.
TEST_F(DomainWindow, ZeroLineOfAnEmptyRangeIsNotDrawnEvenWhereItWouldWrap) {
    char caption[kTextFieldSize] = "";
    const DomainBox box = {5, -32500, 155, 300};
    plot_in_domain_window(0, 0, box, 3, 8, DomainRange{-kPi, kPi, 2, 2}, caption);
    for (int x = 0; x < 640; ++x) EXPECT_EQ(gfx::getpixel(x, 268), (x == 5 || x == 80 || x == 155) ? 8u : 0u) << x;
    for (int x = 5; x <= 155; ++x) EXPECT_EQ(gfx::getpixel(x, 300), 8u) << x;
}

TEST(CaptionText, IsPreparedInPlace) {
    struct Case {
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {"Dominio_de_F", "Dominio de F"}, {"Abc\r\n", "Abc"},       {"Ab\ncd", "Ab"},
        {"A\x01" "B", "A"},               {"A\tB", "A"},            {"\rAbc", ""},
        {"A\x0e" "B_", "A\x0e" "B "},     {"__", "  "},             {"", ""},
        {"caf\xe9_\r\n", "caf\xe9 "},     {"\x80\xff", "\x80\xff"},  {"x y", "x y"},
    };
    for (const Case& c : cases) {
        settings = Settings{};
        reset_domain_windows();
        ASSERT_TRUE(testing_support::open_headless());
        char caption[kTextFieldSize] = {};
        std::strncpy(caption, c.text, kTextFieldSize - 1);
        plot_in_domain_window(0, 0, kBoxF, 3, 8, kRangeF, caption);
        EXPECT_EQ(std::string(caption), std::string(c.shown)) << c.text;
        testing_support::close_headless();
    }
    reset_domain_windows();
}

TEST_F(DomainWindow, CaptionCutAtTheLineEndShowsWithoutIt) {
    char plain[kTextFieldSize] = "Abc";
    char with_end[kTextFieldSize] = "Abc\r\n";
    plot_in_domain_window(0, 0, kBoxF, 3, 8, kRangeF, plain);
    const int plain_pixels = count_in(0, 0, 639, 9, 3);
    reset_domain_windows();
    gfx::cleardevice();
    plot_in_domain_window(0, 0, kBoxF, 3, 8, kRangeF, with_end);
    EXPECT_EQ(count_in(0, 0, 639, 9, 3), plain_pixels);
    EXPECT_GT(plain_pixels, 0);
}

TEST_F(DomainWindow, CellMarkIsADiagonalCross) {
    mark_cell_centre(0, 0, kBoxF, 9, kRangeF);
    const int cross[9][2] = {{80, 85}, {81, 86}, {81, 84}, {79, 86}, {79, 84},
                             {82, 87}, {82, 83}, {78, 87}, {78, 83}};
    for (const auto& p : cross) EXPECT_EQ(gfx::getpixel(p[0], p[1]), 9u) << p[0] << " " << p[1];
    EXPECT_EQ(count_colour(9), 9);
    EXPECT_EQ(gfx::getcolor(), 15);  // marks set pixels only, not the current colour
}

TEST_F(DomainWindow, CellMarkTestsOnlyItsCentre) {
    // Centre on the top-right corner: the arms reach past the frame.
    mark_cell_centre(kPi, kPi, kBoxF, 9, kRangeF);
    EXPECT_EQ(gfx::getpixel(157, 8), 9u);
    EXPECT_EQ(gfx::getpixel(157, 12), 9u);
    EXPECT_EQ(count_colour(9), 9);
    // Centre one column past the frame: nothing.
    gfx::cleardevice();
    mark_cell_centre(kPi + 2 * kPi / 150, 0, kBoxF, 9, kRangeF);
    EXPECT_EQ(count_colour(9), 0);
    mark_cell_centre(0, 0, kBoxF, 9, DomainRange{1, 1, 1, 1});
    EXPECT_EQ(count_colour(9), 0);
}

}  // namespace
