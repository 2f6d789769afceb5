// The figure recorder: the recorded figure paints every pixel of the final
// screen in its colour and nothing where the screen shows the background,
// whatever was drawn, cleared and drawn again before; left-out drawing is not
// in it; repeated shapes are there once; recording changes no pixel.
//
// The figure is checked by sampling its shapes at pixel centres (a stroke 1
// wide with square caps, dashed as given; a box). For horizontal, vertical and
// 45-degree lines no pixel centre lies on a stroke's edge, so there the check
// is exact: the last shape covering a pixel's centre has the pixel's colour,
// and a background pixel's centre is covered by none.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/output/figure.h"
#include "support/headless_screen.h"
#include "platform/machine/redraw_memory.h"

using platform::Figure;
using platform::FigureItem;
using testing_support::framebuffer;

namespace {

enum class Cover { outside, edge, inside };

constexpr double kEdge = 1e-6;
// A stroke of any slope runs within half a pixel of its pixels' centres, give
// or take the eighth of a unit its ends are rounded to in the file.
constexpr double kNearEdge = 1.0 / 8;

Cover classify(double margin) {
    if (margin > kEdge) return Cover::inside;
    return margin >= -kNearEdge ? Cover::edge : Cover::outside;
}

// How a shape covers the point (cx, cy).
Cover cover(const FigureItem& item, double cx, double cy) {
    if (item.kind == FigureItem::Kind::box) {
        return classify(std::min({cx - item.x0, item.x1 - cx, cy - item.y0, item.y1 - cy}));
    }
    const double dx = item.x1 - item.x0, dy = item.y1 - item.y0, length = std::hypot(dx, dy);
    if (length == 0) return classify(std::min(0.5 - std::abs(cx - item.x0), 0.5 - std::abs(cy - item.y0)));
    const double ux = dx / length, uy = dy / length;
    const double u = (cx - item.x0) * ux + (cy - item.y0) * uy;
    const double across = 0.5 - std::abs(-(cx - item.x0) * uy + (cy - item.y0) * ux);
    if (item.dash_count == 0) return classify(std::min({across, u + 0.5, length + 0.5 - u}));
    // Dashes along the path, each with its own square caps (cut at the path's ends first).
    double period = 0;
    for (int k = 0; k < item.dash_count; ++k) period += item.dash[k];
    double t = -item.dash_offset + std::floor((u - 2 + item.dash_offset) / period) * period;
    double best = -1e9;
    for (; t <= u + 2; t += period) {
        double s = t;
        for (int k = 0; k < item.dash_count; k += 2) {
            const double a = std::max(s, 0.0), b = std::min(s + item.dash[k], length);
            if (a <= b) best = std::max(best, std::min({across, u - (a - 0.5), (b + 0.5) - u}));
            s += item.dash[k] + item.dash[k + 1];
        }
    }
    return classify(best);
}

// Per pixel: the colour of the last shape covering its centre inside, and
// the colours of all shapes covering it or passing within kNearEdge of it.
struct Sampled {
    std::vector<int> last_inside;          // -1: none
    std::vector<uint32_t> colours_touching;  // bit per palette index
};

Sampled sample(const Figure& figure) {
    const size_t n = static_cast<size_t>(figure.width) * figure.height;
    Sampled s{std::vector<int>(n, -1), std::vector<uint32_t>(n, 0)};
    for (const FigureItem& item : figure.items) {
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min(item.x0, item.x1))) - 2);
        const int x1 = std::min(figure.width - 1, static_cast<int>(std::ceil(std::max(item.x0, item.x1))) + 2);
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min(item.y0, item.y1))) - 2);
        const int y1 = std::min(figure.height - 1, static_cast<int>(std::ceil(std::max(item.y0, item.y1))) + 2);
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const Cover c = cover(item, x + 0.5, y + 0.5);
                const size_t i = static_cast<size_t>(y) * figure.width + x;
                if (c == Cover::inside) s.last_inside[i] = item.colour;
                if (c != Cover::outside) s.colours_touching[i] |= 1u << item.colour;
            }
        }
    }
    return s;
}

// Exact check (no pixel centre on or near a stroke's edge): the last shape over
// each pixel has its colour; over background pixels there is none.
::testing::AssertionResult paints_screen_exactly(const Figure& figure) {
    const std::vector<uint8_t> screen = framebuffer();
    const Sampled s = sample(figure);
    int failures = 0;
    std::string first;
    for (int y = 0; y < figure.height; ++y) {
        for (int x = 0; x < figure.width; ++x) {
            const size_t i = static_cast<size_t>(y) * figure.width + x;
            const int want = screen[i] == 0 ? -1 : screen[i];
            if (s.last_inside[i] == want) continue;
            if (failures++ == 0)
                first = "(" + std::to_string(x) + "," + std::to_string(y) + ") screen " + std::to_string(screen[i]) +
                        ", figure " + std::to_string(s.last_inside[i]);
        }
    }
    if (failures == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << failures << " pixels wrong, first " << first;
}

// Check for lines of any slope: each coloured pixel is covered by a shape of
// its colour; no shape covers the centre of a pixel with only background
// around it.
::testing::AssertionResult paints_screen_within_a_pixel(const Figure& figure) {
    const std::vector<uint8_t> screen = framebuffer();
    const Sampled s = sample(figure);
    int failures = 0;
    std::string first;
    for (int y = 0; y < figure.height; ++y) {
        for (int x = 0; x < figure.width; ++x) {
            const size_t i = static_cast<size_t>(y) * figure.width + x;
            bool near_colour = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < figure.width && ny < figure.height)
                        near_colour = near_colour || screen[static_cast<size_t>(ny) * figure.width + nx] != 0;
                }
            const bool bad = screen[i] != 0 ? !(s.colours_touching[i] & (1u << screen[i]))
                                            : !near_colour && s.last_inside[i] >= 0;
            if (bad && failures++ == 0)
                first = "(" + std::to_string(x) + "," + std::to_string(y) + ") screen " + std::to_string(screen[i]);
        }
    }
    if (failures == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << failures << " pixels wrong, first " << first;
}

const unsigned kPatterns[] = {0xFFFF, 0x5555, 0xF0F0, 0x3333, 0x8001, 0xFF00, 0x0F0F, 0xAAAA, 0x1248};
const char* const kTexts[] = {"x", "Hello", "u=0.25 v=-1.5", "#@!", "\x01 tab\x7f"};

// Random drawing of every kind the graphics library has, rich in clears,
// restored pixels and shapes drawn over others. Lines are horizontal,
// vertical or at 45 degrees unless any_slope.
void draw_randomly(unsigned seed, int operations, bool any_slope) {
    std::mt19937 random(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    std::vector<std::pair<int, int>> saved_at;
    std::vector<unsigned> saved;
    for (int n = 0; n < operations; ++n) {
        const int x = pick(-40, 680), y = pick(-40, 520), d = pick(-300, 300);
        switch (pick(0, 13)) {
            case 0:
                gfx::setcolor(pick(0, 6) == 0 ? 0 : pick(1, 15));
                break;
            case 1:
                gfx::setlinestyle(pick(0, 1) ? gfx::USERBIT_LINE : gfx::SOLID_LINE, kPatterns[pick(0, 8)], 1);
                break;
            case 2:
            case 3:
            case 4: {
                int x2 = x + d, y2 = y;
                const int form = any_slope ? pick(0, 3) : pick(0, 2);
                if (form == 1) { x2 = x; y2 = y + d; }
                if (form == 2) { y2 = y + (pick(0, 1) ? d : -d); }
                if (form == 3) { y2 = y + pick(-300, 300); }
                if (any_slope && pick(0, 9) == 0) {
                    // Far beyond the screen: the 16-bit range and the ends of int.
                    const int far[] = {-32768, 32767, INT_MIN, INT_MAX, -100000, 100000};
                    x2 = far[pick(0, 5)];
                    y2 = pick(0, 1) ? far[pick(0, 5)] : pick(-40, 520);
                }
                gfx::line(x, y, x2, y2);
                break;
            }
            case 5:
                gfx::rectangle(x, y, x + pick(0, 120), y + pick(0, 120));
                break;
            case 6:
                gfx::putpixel(x / 2 + 150, y / 2 + 100, pick(0, 15));
                break;
            case 7:
                for (int k = 0; k < 4; ++k) gfx::putpixel(x + (k & 1), y + (k >> 1), 14);
                break;
            case 8:
                gfx::outtextxy(x, y, kTexts[pick(0, 4)]);
                break;
            case 9:
                if (pick(0, 2) == 0) gfx::setviewport(x, y, x + pick(-10, 300), y + pick(-10, 300), pick(0, 1));
                else gfx::setviewport(0, 0, gfx::getmaxx(), gfx::getmaxy(), 1);
                break;
            case 10:
                if (pick(0, 3) == 0) gfx::clearviewport();
                break;
            case 11: {
                // A marker: pixels saved, drawn over, and put back later.
                saved_at.clear();
                saved.clear();
                for (int k = 0; k < 21; ++k) {
                    saved_at.push_back({x / 2 + 100 + k % 7, y / 2 + 80 + k / 7});
                    saved.push_back(gfx::getpixel(saved_at.back().first, saved_at.back().second));
                    gfx::putpixel(saved_at.back().first, saved_at.back().second, 13);
                }
                break;
            }
            case 12:
                for (size_t k = 0; k < saved_at.size(); ++k)
                    gfx::putpixel(saved_at[k].first, saved_at[k].second, static_cast<int>(saved[k]));
                saved_at.clear();
                break;
            case 13:
                if (pick(0, 40) == 0) gfx::cleardevice();
                break;
        }
    }
}

// Graphics with a figure asked for; mode "vga" or "ega".
class FigureTest : public ::testing::Test {
protected:
    void start(const char* mode = "vga") {
        testing_support::headless_environment(mode);
        platform::request_figure(true);
        int driver = gfx::DETECT, graphics_mode = 0;
        gfx::initgraph(&driver, &graphics_mode, "");
        ASSERT_EQ(gfx::graphresult(), gfx::grOk);
        ASSERT_TRUE(platform::figure_recording);
    }
    void SetUp() override { start(); }
    void TearDown() override {
        gfx::closegraph();
        platform::request_figure(false);
        platform::set_redraw_skipping(true);
        unsetenv("ENCONTRO_MODE");
    }
};

TEST_F(FigureTest, RandomDrawingIsPaintedExactly) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        gfx::cleardevice();
        gfx::setviewport(0, 0, gfx::getmaxx(), gfx::getmaxy(), 1);
        draw_randomly(seed, 400, false);
        EXPECT_TRUE(paints_screen_exactly(platform::recorded_figure())) << "seed " << seed;
    }
}

TEST_F(FigureTest, RandomDrawingWithoutRedrawSkippingIsPaintedExactly) {
    platform::set_redraw_skipping(false);
    for (unsigned seed = 21; seed <= 26; ++seed) {
        gfx::cleardevice();
        draw_randomly(seed, 400, false);
        EXPECT_TRUE(paints_screen_exactly(platform::recorded_figure())) << "seed " << seed;
    }
}

TEST_F(FigureTest, LinesOfAnySlopeArePaintedWithinAPixel) {
    for (unsigned seed = 31; seed <= 38; ++seed) {
        gfx::cleardevice();
        draw_randomly(seed, 300, true);
        EXPECT_TRUE(paints_screen_within_a_pixel(platform::recorded_figure())) << "seed " << seed;
    }
}

TEST_F(FigureTest, EgaFigureHasTheModeSize) {
    gfx::closegraph();
    start("ega");
    draw_randomly(41, 300, false);
    const Figure figure = platform::recorded_figure();
    EXPECT_EQ(figure.width, 640);
    EXPECT_EQ(figure.height, 350);
    EXPECT_TRUE(paints_screen_exactly(figure));
}

TEST_F(FigureTest, PaletteIsTheScreensWithTheBackgroundColourFirst) {
    gfx::setbkcolor(1);
    const Figure figure = platform::recorded_figure();
    EXPECT_EQ(figure.palette[0], 0x0000AAu);
    EXPECT_EQ(figure.palette[1], 0x0000AAu);
    EXPECT_EQ(figure.palette[6], 0xAA5500u);
    EXPECT_EQ(figure.palette[15], 0xFFFFFFu);
    EXPECT_TRUE(figure.items.empty());
}

bool any_item_touches(const Figure& figure, double left, double top, double right, double bottom) {
    for (const FigureItem& item : figure.items) {
        if (std::max(item.x0, item.x1) + 1 > left && std::min(item.x0, item.x1) - 1 < right &&
            std::max(item.y0, item.y1) + 1 > top && std::min(item.y0, item.y1) - 1 < bottom)
            return true;
    }
    return false;
}

TEST_F(FigureTest, ClearedPanelLeavesNothing) {
    gfx::setviewport(100, 100, 300, 200, 1);
    gfx::setlinestyle(gfx::USERBIT_LINE, 0x5555, 1);
    gfx::line(-50, -50, 400, 300);
    gfx::setlinestyle(gfx::SOLID_LINE, 0, 1);
    gfx::rectangle(10, 10, 150, 80);
    gfx::outtextxy(20, 20, "gone");
    gfx::putpixel(5, 5, 12);
    gfx::clearviewport();
    gfx::setviewport(0, 0, 639, 479, 1);
    gfx::line(0, 400, 639, 400);  // outside the panel, kept
    const Figure figure = platform::recorded_figure();
    EXPECT_FALSE(any_item_touches(figure, 100, 100, 301, 201));
    ASSERT_EQ(figure.items.size(), 1u);
    EXPECT_TRUE(paints_screen_exactly(figure));
}

TEST_F(FigureTest, LineCrossingAClearedPanelKeepsBothEndsWithTheirPhase) {
    gfx::setlinestyle(gfx::USERBIT_LINE, 0xF0F0, 1);
    gfx::line(0, 50, 600, 50);
    gfx::setviewport(101, 0, 202, 100, 1);
    gfx::clearviewport();
    const Figure figure = platform::recorded_figure();
    ASSERT_EQ(figure.items.size(), 2u);
    EXPECT_FALSE(any_item_touches(figure, 103, 0, 201, 100));
    EXPECT_TRUE(paints_screen_exactly(figure));
}

TEST_F(FigureTest, RestoredMarkerAndMovedMarkerLeaveOnlyTheLastMarker) {
    gfx::line(0, 240, 639, 240);
    const size_t before = platform::recorded_figure().items.size();
    auto mark = [](int cx, int cy, int colour, std::vector<unsigned>* saved) {
        gfx::setviewport(0, 0, 639, 479, 0);
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx) {
                if (saved != nullptr) saved->push_back(gfx::getpixel(cx + dx, cy + dy));
                gfx::putpixel(cx + dx, cy + dy, colour);
            }
    };
    std::vector<unsigned> saved;
    mark(100, 100, 13, &saved);  // over background
    size_t k = 0;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) gfx::putpixel(100 + dx, 100 + dy, static_cast<int>(saved[k++]));
    Figure figure = platform::recorded_figure();
    EXPECT_EQ(figure.items.size(), before);
    EXPECT_FALSE(any_item_touches(figure, 97, 97, 104, 104));

    mark(300, 240, 13, nullptr);  // over the line, then moved away
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) gfx::putpixel(300 + dx, 240 + dy, dy == 0 ? 15 : 0);
    mark(500, 300, 13, nullptr);
    figure = platform::recorded_figure();
    EXPECT_TRUE(paints_screen_exactly(figure));
    for (const FigureItem& item : figure.items) {
        if (item.colour != 13) continue;
        EXPECT_TRUE(item.x0 >= 497 && item.x1 <= 504 && item.y0 >= 297 && item.y1 <= 304)
            << "marker colour at " << item.x0 << "," << item.y0;
    }
}

TEST_F(FigureTest, RepeatedShapesAppearOnce) {
    platform::set_redraw_skipping(false);  // every repeat really drawn
    gfx::setlinestyle(gfx::USERBIT_LINE, 0x5555, 1);
    gfx::line(10, 400, 300, 450);
    gfx::setlinestyle(gfx::SOLID_LINE, 0, 1);
    gfx::rectangle(20, 20, 220, 180);
    gfx::line(20, 100, 220, 100);
    gfx::outtextxy(20, 5, "caption");
    const size_t once = platform::recorded_figure().items.size();
    for (int n = 0; n < 50; ++n) {
        gfx::putpixel(20 + n, 20, 10);  // on the frame, which is then drawn again
        gfx::rectangle(20, 20, 220, 180);
        gfx::line(220, 100, 20, 100);  // the same pixels drawn the other way
        gfx::outtextxy(20, 5, "caption");
        gfx::setlinestyle(gfx::USERBIT_LINE, 0x5555, 1);
        gfx::line(10, 400, 300, 450);
        gfx::setlinestyle(gfx::SOLID_LINE, 0, 1);
    }
    const Figure figure = platform::recorded_figure();
    EXPECT_EQ(figure.items.size(), once);
    EXPECT_TRUE(paints_screen_within_a_pixel(figure));
}

TEST_F(FigureTest, PointsOnOnePixelAreOneShapeAndBlocksOneSquare) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> pixels;  // drawn in this order, colour 10 then 12 alternately
        int colours;                              // 1: all in 10; 2: alternating
        size_t boxes;
    };
    const Case cases[] = {
        {"one pixel ten times", {{5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}}, 1, 1},
        {"one pixel overdrawn in another colour", {{5, 5}, {5, 5}, {5, 5}}, 2, 1},
        {"a 2 x 2 block", {{7, 7}, {8, 8}, {8, 7}, {7, 8}}, 1, 1},
        {"two blocks side by side", {{7, 7}, {8, 8}, {8, 7}, {7, 8}, {9, 7}, {10, 8}, {10, 7}, {9, 8}}, 1, 1},
        {"pixels apart", {{1, 1}, {3, 1}, {1, 3}}, 1, 3},
    };
    for (const Case& c : cases) {
        gfx::cleardevice();
        for (size_t k = 0; k < c.pixels.size(); ++k)
            gfx::putpixel(c.pixels[k].first, c.pixels[k].second, c.colours == 2 && k % 2 ? 12 : 10);
        const Figure figure = platform::recorded_figure();
        EXPECT_EQ(figure.items.size(), c.boxes) << c.what;
        for (const FigureItem& item : figure.items) EXPECT_EQ(item.kind, FigureItem::Kind::box) << c.what;
        EXPECT_TRUE(paints_screen_exactly(figure)) << c.what;
    }
}

TEST_F(FigureTest, TextIsUnitSquaresMergedPerGlyphRow) {
    gfx::setcolor(14);
    gfx::outtextxy(40, 40, "H");
    const Figure figure = platform::recorded_figure();
    ASSERT_FALSE(figure.items.empty());
    int set_pixels = 0;
    for (const uint8_t p : framebuffer()) set_pixels += p == 14;
    double area = 0;
    for (const FigureItem& item : figure.items) {
        EXPECT_EQ(item.kind, FigureItem::Kind::box);
        EXPECT_EQ(item.y1 - item.y0, 1.0);  // one glyph row
        area += (item.x1 - item.x0) * (item.y1 - item.y0);
    }
    EXPECT_EQ(area, set_pixels);
    EXPECT_LT(figure.items.size(), static_cast<size_t>(set_pixels));  // runs merged
    EXPECT_TRUE(paints_screen_exactly(figure));
}

TEST_F(FigureTest, MemoryStaysBoundedWhateverIsDrawn) {
    // Each write changes its pixel, so each is a new shape and the last
    // covers the one before; the held shapes are dropped as they pile up.
    for (int n = 0; n < 1'400'000; ++n) gfx::putpixel(n % 7, 0, n % 2 ? 9 : 10);
    EXPECT_LE(platform::figure_shapes_held(), size_t{2} * 640 * 480);
    const Figure figure = platform::recorded_figure();
    EXPECT_LE(figure.items.size(), 7u);
    EXPECT_TRUE(paints_screen_exactly(figure));
}

// A domain window's frame drawn again after each point that landed on it:
// every drawing is a new shape that covers the one before, and the held ones
// stay few (the points themselves hold none), with the figure still exact.
TEST_F(FigureTest, FramesDrawnAgainAndAgainHoldFewShapes) {
    for (int n = 0; n < 300'000; ++n) {
        gfx::setcolor(8);
        gfx::rectangle(5, 10, 155, 160);
        gfx::line(5, 85, 155, 85);
        gfx::putpixel(5 + n % 151, n % 2 ? 10 : 85, 3);
    }
    EXPECT_LE(platform::figure_shapes_held(), size_t{40'000});
    const Figure figure = platform::recorded_figure();
    EXPECT_TRUE(paints_screen_exactly(figure));
}

// Graphics without a figure asked for record nothing, and recording changes
// no pixel of the screen.
TEST(FigureOff, NothingIsRecordedUnlessAsked) {
    testing_support::headless_environment();
    platform::request_figure(false);
    int driver = gfx::DETECT, mode = 0;
    gfx::initgraph(&driver, &mode, "");
    EXPECT_FALSE(platform::figure_recording);
    draw_randomly(51, 300, true);
    gfx::setviewport(0, 0, 639, 479, 1);
    gfx::setcolor(15);
    gfx::line(3, 5, 600, 333);
    gfx::outtextxy(10, 400, "plain");
    const std::vector<uint8_t> plain = framebuffer();
    EXPECT_TRUE(platform::recorded_figure().items.empty());
    gfx::closegraph();

    platform::request_figure(true);
    gfx::initgraph(&driver, &mode, "");
    draw_randomly(51, 300, true);
    gfx::setviewport(0, 0, 639, 479, 1);
    gfx::setcolor(15);
    gfx::line(3, 5, 600, 333);
    gfx::outtextxy(10, 400, "plain");
    EXPECT_EQ(framebuffer(), plain);
    EXPECT_FALSE(platform::recorded_figure().items.empty());
    gfx::closegraph();
    platform::request_figure(false);
}

}  // namespace
