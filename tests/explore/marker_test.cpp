// The point marker on an in-process headless screen.
#include "explore/marker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "config/settings.h"
#include "support/headless_screen.h"
#include "platform/machine/graphics.h"

namespace {

using testing_support::HeadlessScreen;
using testing_support::fill_with_pattern;
using testing_support::screen_pixels;

// The marker as drawn, X for a pixel, columns dx -3..3, rows dy -3..3.
const char* const kShape[7] = {
    "..XXX..",
    ".X...X.",
    "X.X.X.X",
    "X..X..X",
    "X.X.X.X",
    ".X...X.",
    "..XXX..",
};

// The order in which the pixels are saved, drawn and restored.
const std::pair<int, int> kOrder[21] = {
    {0, 0},  {1, 1},  {1, -1}, {-1, 1},  {-1, -1}, {2, 2},  {2, -2},
    {-2, 2}, {-2, -2}, {3, -1}, {3, 0},  {3, 1},   {-3, -1}, {-3, 0},
    {-3, 1}, {-1, -3}, {0, -3}, {1, -3}, {-1, 3},  {0, 3},  {1, 3},
};

using Marker = HeadlessScreen;

// Pixels of the given colour on the screen.
std::set<std::pair<int, int>> pixels_of(unsigned colour) {
    std::set<std::pair<int, int>> found;
    gfx::setviewport(0, 0, gfx::getmaxx(), gfx::getmaxy(), 1);
    for (int y = 0; y <= gfx::getmaxy(); ++y)
        for (int x = 0; x <= gfx::getmaxx(); ++x)
            if (gfx::getpixel(x, y) == colour) found.insert({x, y});
    return found;
}

// The marker's pixels around a centre, from the picture, limited to the screen.
std::set<std::pair<int, int>> shape_at(int cx, int cy) {
    std::set<std::pair<int, int>> shape;
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 7; ++col) {
            int x = cx + col - 3, y = cy + row - 3;
            if (kShape[row][col] == 'X' && x >= 0 && y >= 0 && x <= gfx::getmaxx() && y <= gfx::getmaxy())
                shape.insert({x, y});
        }
    return shape;
}

TEST_F(Marker, PatternMatchesThePictureInItsOrder) {
    for (int i = 0; i < kMarkerPixels; ++i) {
        EXPECT_EQ(marker_pattern[i].dx, kOrder[i].first) << "entry " << i + 1;
        EXPECT_EQ(marker_pattern[i].dy, kOrder[i].second) << "entry " << i + 1;
        EXPECT_EQ(kShape[kOrder[i].second + 3][kOrder[i].first + 3], 'X') << "entry " << i + 1;
    }
}

TEST_F(Marker, OriginWithTheDefaultViewIsCentredOnXcentroYcentro) {
    place_marker(0, 0, 0, 15);
    EXPECT_EQ(marker_state().x, 399);
    EXPECT_EQ(marker_state().y, 239);
    EXPECT_EQ(gfx::getpixel(402, 239), 15u);  // entry 11
    EXPECT_EQ(gfx::getpixel(399, 236), 15u);  // entry 17
    EXPECT_EQ(gfx::getpixel(397, 237), 15u);  // entry 9
    EXPECT_EQ(pixels_of(15), shape_at(399, 239));
}

TEST_F(Marker, CentreIsThePixelOfTheProjectedPoint) {
    // With the default view, (4, 0, 0) maps to (305, 292).
    place_marker(4, 0, 0, 9);
    EXPECT_EQ(marker_state().x, 305);
    EXPECT_EQ(marker_state().y, 292);
    EXPECT_EQ(pixels_of(9), shape_at(305, 292));
}

TEST_F(Marker, SavesTheCoveredColoursInPatternOrder) {
    fill_with_pattern();
    place_marker(0, 0, 0, 15);
    const MarkerState state = marker_state();
    for (int i = 0; i < kMarkerPixels; ++i) {
        const int x = 399 + kOrder[i].first, y = 239 + kOrder[i].second;
        EXPECT_EQ(state.saved[i], (x * 7 + y * 3) % 16) << "entry " << i + 1;
    }
}

TEST_F(Marker, PlaceThenRestoreLeavesTheScreenAsItWas) {
    fill_with_pattern();
    const std::vector<unsigned> before = screen_pixels();
    place_marker(1, 2, -1, 15);
    EXPECT_NE(screen_pixels(), before);
    restore_marker();
    EXPECT_EQ(screen_pixels(), before);
    restore_marker();  // a second restore puts the same colours back again
    EXPECT_EQ(screen_pixels(), before);
}

TEST_F(Marker, RestoreLeavesTheViewportOnTheWholeScreenWithClippingOff) {
    gfx::setviewport(100, 100, 110, 110, 1);
    place_marker(0, 0, 0, 15);
    restore_marker();
    gfx::putpixel(600, 400, 12);  // relative to the viewport: only lands here on the whole screen
    gfx::setviewport(0, 0, gfx::getmaxx(), gfx::getmaxy(), 1);
    EXPECT_EQ(gfx::getpixel(600, 400), 12u);
}

TEST_F(Marker, PlacedTwiceThenRestoredTheMarkerStays) {
    fill_with_pattern();
    place_marker(0, 0, 0, 15);
    place_marker(0, 0, 0, 15);
    restore_marker();
    for (const auto& [x, y] : shape_at(399, 239)) EXPECT_EQ(gfx::getpixel(x, y), 15u) << x << "," << y;
}

TEST_F(Marker, SecondPlaceReplacesCentreAndColours) {
    fill_with_pattern();
    const std::vector<unsigned> before = screen_pixels();
    place_marker(0, 0, 0, 15);
    place_marker(4, 0, 0, 15);  // far from the first
    restore_marker();
    // The second marker is gone, the first stays.
    EXPECT_EQ(marker_state().x, 305);
    for (const auto& [x, y] : shape_at(305, 292))
        EXPECT_EQ(gfx::getpixel(x, y), before[static_cast<size_t>(y * 640 + x)]);
    for (const auto& [x, y] : shape_at(399, 239)) EXPECT_EQ(gfx::getpixel(x, y), 15u);
}

TEST_F(Marker, RestoreBeforeAnyPlaceClearsThePatternPixelsAroundTheOrigin) {
    gfx::setviewport(0, 0, gfx::getmaxx(), gfx::getmaxy(), 1);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) gfx::putpixel(x, y, 5);
    restore_marker();
    // Entries 1, 2, 6, 11, 12, 20 and 21 lie on the screen.
    const std::set<std::pair<int, int>> cleared = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {3, 1}, {0, 3}, {1, 3}};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(gfx::getpixel(x, y), cleared.count({x, y}) ? 0u : 5u) << x << "," << y;
}

struct EdgeCase {
    int16_t xcentro, ycentro;
    size_t on_screen;  // pattern pixels that land on the screen
};

class MarkerNearEdges : public HeadlessScreen, public ::testing::WithParamInterface<EdgeCase> {};

// Pattern pixels off the screen read as 0 and are never drawn, and no pixel
// elsewhere on the screen changes (a write that wrapped around a row would).
TEST_P(MarkerNearEdges, DrawsOnlyTheOnScreenPixelsAndRestoresExactly) {
    const EdgeCase c = GetParam();
    settings.xcentro = c.xcentro;
    settings.ycentro = c.ycentro;
    gfx::setviewport(0, 0, gfx::getmaxx(), gfx::getmaxy(), 1);
    for (int y = 0; y <= gfx::getmaxy(); ++y)
        for (int x = 0; x <= gfx::getmaxx(); ++x) gfx::putpixel(x, y, 7);
    const std::vector<unsigned> before = screen_pixels();

    place_marker(0, 0, 0, 15);
    const std::set<std::pair<int, int>> expected = shape_at(c.xcentro, c.ycentro);
    EXPECT_EQ(expected.size(), c.on_screen);
    EXPECT_EQ(pixels_of(15), expected);
    EXPECT_EQ(pixels_of(7).size(), before.size() - expected.size());

    const MarkerState state = marker_state();
    for (int i = 0; i < kMarkerPixels; ++i) {
        const bool on = expected.count({c.xcentro + kOrder[i].first, c.ycentro + kOrder[i].second}) > 0;
        EXPECT_EQ(state.saved[i], on ? 7 : 0) << "entry " << i + 1;
    }
    restore_marker();
    EXPECT_EQ(screen_pixels(), before);
}

INSTANTIATE_TEST_SUITE_P(Edges, MarkerNearEdges,
                         ::testing::Values(EdgeCase{3, 3, 21},      // entries 14 and 17 on column and row 0
                                           EdgeCase{2, 2, 15},      // 13-15 off the left, 16-18 off the top
                                           EdgeCase{0, 0, 7},
                                           EdgeCase{-3, 240, 3},    // only the right bar
                                           EdgeCase{639, 479, 7},
                                           EdgeCase{641, 240, 5},   // only dx -2 and -3
                                           EdgeCase{320, 482, 3},   // only the top bar
                                           EdgeCase{32000, 240, 0},
                                           EdgeCase{32767, 240, 0},  // centre + 3 wraps to -32766
                                           EdgeCase{-32768, -32768, 0}));

TEST_F(Marker, PointWithoutAScreenPositionDrawsNothing) {
    fill_with_pattern();
    const std::vector<unsigned> before = screen_pixels();
    place_marker(std::nan(""), 0, 0, 15);
    place_marker(HUGE_VAL, 0, 0, 15);
    place_marker(1e300, -1e300, 1e300, 15);
    EXPECT_EQ(screen_pixels(), before);
    restore_marker();
    EXPECT_EQ(screen_pixels(), before);
}

}  // namespace
