// The exploration loop in-process: the mapping back from pixels to (u, v),
// and whole loops against a recording mouse driver, with the keyboard
// following a headless input script (each poll of the keyboard applies one
// line; when the script is used up a key is waiting and the loop ends).
#include "explore/explore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "config/settings.h"
#include "support/headless_screen.h"
#include "explore/marker.h"
#include "support/recording_driver.h"
#include "geometry/domain_map.h"
#include "geometry/surfaces.h"
#include "geometry/view.h"
#include "platform/machine/graphics.h"

namespace {

using namespace mouse_test;
using testing_support::HeadlessScreen;
using testing_support::fill_with_pattern;
using testing_support::screen_pixels;
constexpr double kPi = std::numbers::pi;

struct MappingCase {
    int16_t x, y;
    DomainBox box;
    DomainRange range;
    double u, v;
    const char* what;
};

TEST(PixelToDomain, InvertsTheWindowMappingWithoutRounding) {
    const DomainBox f = {5, 10, 155, 160};
    const DomainRange pi_range = {-kPi, kPi, -kPi, kPi};
    const DomainRange wide = {-7.5, 7.5, -3.75, 3.75};
    const MappingCase cases[] = {
        {5, 10, f, pi_range, -kPi, kPi, "top-left corner gives (umin, vmax)"},
        {155, 160, f, pi_range, kPi, -kPi, "bottom-right corner gives (umax, vmin)"},
        {80, 85, f, pi_range, 0, 0, "centre"},
        {65, 130, f, wide, -1.5, -2.25, "a pixel inside"},
        {95, 130, f, wide, 1.5, -2.25, "another"},
        {4, 161, f, wide, -7.6, -3.8, "outside the box gives values outside the range"},
        {5, 10, {155, 160, 5, 10}, wide, 7.5, -3.75, "a box with its corners swapped: umax on the left"},
        {80, 85, f, {2, 2, -1, -1}, 2, -1, "an empty range gives its one value"},
    };
    for (const MappingCase& c : cases) {
        double u = 99, v = 99;
        pixel_to_domain(c.x, c.y, c.box, c.range, u, v);
        EXPECT_NEAR(u, c.u, 1e-12) << c.what;
        EXPECT_NEAR(v, c.v, 1e-12) << c.what;
    }
}

TEST(PixelToDomain, EdgesGiveTheRangeLimitsExactly) {
    double u = 0, v = 0;
    pixel_to_domain(5, 10, {5, 10, 155, 160}, {-kPi, kPi, -kPi, kPi}, u, v);
    EXPECT_EQ(u, -kPi);
    EXPECT_EQ(v, kPi);
    pixel_to_domain(65, 130, {5, 10, 155, 160}, {-7.5, 7.5, -3.75, 3.75}, u, v);
    EXPECT_EQ(u, -1.5);
    EXPECT_EQ(v, -2.25);
}

TEST(PixelToDomain, DifferencesAre16BitLikeTheOldRegisters) {
    // c - a = 65535 wraps to -1 and x - a = 32768 to -32768.
    double u = 0, v = 0;
    pixel_to_domain(0, 0, {-32768, 0, 32767, 10}, {0, 1, 0, 1}, u, v);
    EXPECT_EQ(u, 32768.0);
    EXPECT_EQ(v, 1.0);
}

// A box one column wide or one row high: its one column (row) gives umin
// (vmax), as the left (top) edge of any box does; pixels off it give the
// infinities of the division. Never NaN for a pixel inside the box.
TEST(PixelToDomain, BoxWithoutWidthOrHeightDoesNotGiveNan) {
    const DomainRange range = {-7.5, 7.5, -3.75, 3.75};
    const DomainBox column = {5, 10, 5, 160};
    const DomainBox row = {5, 10, 155, 10};
    struct Case {
        int16_t x, y;
        DomainBox box;
        double u, v;
    } cases[] = {
        {5, 85, column, -7.5, 0.0},
        {6, 85, column, HUGE_VAL, 0.0},
        {4, 85, column, -HUGE_VAL, 0.0},
        {80, 10, row, 0.0, 3.75},
        {80, 11, row, 0.0, -HUGE_VAL},
        {80, 9, row, 0.0, HUGE_VAL},
        {5, 10, {5, 10, 5, 10}, -7.5, 3.75},
    };
    for (const Case& c : cases) {
        double u = 0, v = 0;
        pixel_to_domain(c.x, c.y, c.box, range, u, v);
        EXPECT_EQ(u, c.u) << c.x << "," << c.y;
        EXPECT_EQ(v, c.v) << c.x << "," << c.y;
    }
}

// A loop run against the recording driver.
class ExploreLoop : public HeadlessScreen {
protected:
    RecordingDriver driver;

    // Opens graphics with a keyboard that lets the loop run the given number of passes.
    void start(int passes) {
        std::string script;
        for (int i = 1; i < passes; ++i) script += "pass 1\n";
        open_graphics(script);
    }

    // Runs the loop with the pointer and buttons as answered; records only the loop's calls.
    static void explore() {
        calls().clear();
        explore_domains();
    }

    void run_passes(int passes) {
        start(passes);
        explore();
    }

    static std::vector<unsigned> region(int left, int top, int right, int bottom) {
        gfx::setviewport(0, 0, gfx::getmaxx(), gfx::getmaxy(), 1);
        std::vector<unsigned> pixels;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) pixels.push_back(gfx::getpixel(x, y));
        return pixels;
    }

    // The panel as the two texts should draw it on an empty panel.
    static std::vector<unsigned> rendered_panel(int left, int top, int right, int bottom, int colour,
                                                const char* first, const char* second) {
        const std::vector<unsigned> keep = region(0, 0, gfx::getmaxx(), gfx::getmaxy());
        gfx::setviewport(left, top, right, bottom, 0);
        gfx::clearviewport();
        gfx::setcolor(colour);
        gfx::outtextxy(0, 0, first);
        gfx::outtextxy(0, 15, second);
        std::vector<unsigned> pixels = region(left, top, right, bottom);
        // Put the screen back.
        gfx::setviewport(0, 0, gfx::getmaxx(), gfx::getmaxy(), 1);
        for (int y = 0; y <= gfx::getmaxy(); ++y)
            for (int x = 0; x <= gfx::getmaxx(); ++x)
                gfx::putpixel(x, y, static_cast<int>(keep[static_cast<size_t>(y * (gfx::getmaxx() + 1) + x)]));
        return pixels;
    }

    static bool all_background(const std::vector<unsigned>& pixels) {
        for (unsigned p : pixels)
            if (p != 0) return false;
        return true;
    }
};

const std::vector<uint16_t> kSetUp = {8, 7, 1};

std::vector<uint16_t> joined(std::initializer_list<std::vector<uint16_t>> parts) {
    std::vector<uint16_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST_F(ExploreLoop, SetUpLimitsThePointerToTheScreenThenShowsIt) {
    answers().x = 400;
    answers().y = 300;
    run_passes(1);
    ASSERT_GE(calls().size(), 3u);
    EXPECT_EQ(calls()[0].ax, 8);
    EXPECT_EQ(calls()[0].cx, 0);
    EXPECT_EQ(calls()[0].dx, 479);
    EXPECT_EQ(calls()[1].ax, 7);
    EXPECT_EQ(calls()[1].cx, 0);
    EXPECT_EQ(calls()[1].dx, 639);
    EXPECT_EQ(calls()[2].ax, 1);
}

TEST_F(ExploreLoop, OutsideBothWindowsTheFirstPassLeavesAndLaterPassesOnlyTest) {
    answers().x = 400;
    answers().y = 300;
    run_passes(3);
    // Leaving: both panels cleared with the pointer hidden, then the arrow.
    EXPECT_EQ(services(), joined({kSetUp, {3, 3, 2, 1, 2, 1, 9}, {3, 3}, {3, 3}}));
    const RecordedCall& cursor = calls()[9];
    EXPECT_EQ(cursor.bx, 2);
    EXPECT_EQ(cursor.cx, 2);
    for (int row = 0; row < 16; ++row) {
        EXPECT_EQ(cursor.mask[row], arrow_cursor.screen[row]);
        EXPECT_EQ(cursor.mask[16 + row], arrow_cursor.cursor[row]);
    }
}

TEST_F(ExploreLoop, PointerAtRestInFDrawsOnceThenOnlyPolls) {
    settings.uminf = -7.5;
    settings.umaxf = 7.5;
    settings.vminf = -3.75;
    settings.vmaxf = 3.75;
    answers().x = 65;
    answers().y = 130;
    run_passes(4);
    EXPECT_EQ(services(), joined({kSetUp, {3, 3, 9, 2, 1, 2, 1, 5}, {3, 3, 5}, {3, 3, 5}, {3, 3, 5}}));
    const RecordedCall& cursor = calls()[5];
    EXPECT_EQ(cursor.bx, 8);
    EXPECT_EQ(cursor.cx, 8);
    for (int row = 0; row < 16; ++row) {
        EXPECT_EQ(cursor.mask[row], crosshair_cursor.screen[row]);
        EXPECT_EQ(cursor.mask[16 + row], crosshair_cursor.cursor[row]);
    }
    EXPECT_EQ(calls()[10].bx, 0);  // press info asks about the left button

    const std::vector<unsigned> panel_f = region(5, 170, 165, 195);
    char point[100];
    std::snprintf(point, sizeof point, "(%3.3f %3.3f %3.3f)", surface_f_x(-1.5, -2.25), surface_f_y(-1.5, -2.25),
                  surface_f_z(-1.5, -2.25));
    point[20] = '\0';
    EXPECT_EQ(panel_f, rendered_panel(5, 170, 165, 195, settings.cor_domf, "F(-1.5000, -2.2500) ", point));
    EXPECT_FALSE(all_background(panel_f));
    EXPECT_TRUE(all_background(region(5, 410, 165, 435)));
}

TEST_F(ExploreLoop, InGOnlyTheSecondTestSucceedsAndGsPanelShowsTheTexts) {
    answers().x = 117;  // (3, -3) in G's default window
    answers().y = 362;
    run_passes(2);
    EXPECT_EQ(services(), joined({kSetUp, {3, 3, 3, 9, 2, 1, 2, 1, 5}, {3, 3, 3, 5}}));
    double u = 0, v = 0;
    pixel_to_domain(117, 362, {5, 250, 155, 400}, {-6, 6, -6, 6}, u, v);
    char parameters[100], point[100];
    std::snprintf(parameters, sizeof parameters, "G(%4.4f, %4.4f) =", u, v);
    std::snprintf(point, sizeof point, "(%3.3f %3.3f %3.3f)", surface_g_x(u, v), surface_g_y(u, v),
                  surface_g_z(u, v));
    parameters[20] = point[20] = '\0';
    EXPECT_STREQ(parameters, "G(2.9600, -2.9600) =");
    EXPECT_EQ(region(5, 410, 165, 435), rendered_panel(5, 410, 165, 435, settings.cor_domg, parameters, point));
    EXPECT_TRUE(all_background(region(5, 170, 165, 195)));
}

TEST_F(ExploreLoop, WhereTheWindowsOverlapThePointerIsInF) {
    settings.a_domg = settings.a_domf;
    settings.b_domg = settings.b_domf;
    settings.c_domg = settings.c_domf;
    settings.d_domg = settings.d_domf;
    answers().x = 80;
    answers().y = 85;
    run_passes(1);
    EXPECT_EQ(services(), joined({kSetUp, {3, 3, 9, 2, 1, 2, 1, 5}}));
    // Both panels are the same rectangle; it holds F's texts in F's colour.
    EXPECT_EQ(region(5, 170, 165, 195),
              rendered_panel(5, 170, 165, 195, settings.cor_domf, "F(0.0000, 0.0000) =", "(7.000 0.000 0.000)"));
}

TEST_F(ExploreLoop, AButtonHeldPlacesTheMarkerOnEveryPassAtTheLeftPress) {
    answers().x = 80;
    answers().y = 85;
    answers().press_ax = 2;  // the right button alone
    answers().press_x = 5;   // the left button was last pressed on F's top-left pixel
    answers().press_y = 10;
    run_passes(3);
    EXPECT_EQ(services(), joined({kSetUp, {3, 3, 9, 2, 1, 2, 1, 5}, {3, 3, 5}, {3, 3, 5}}));
    // The marker sits on F(uminf, vmaxf), in corx3d, and stays: the later
    // placements saved the first marker's colours.
    const ViewPoint view = project_view(surface_f_x(-kPi, kPi), surface_f_y(-kPi, kPi), surface_f_z(-kPi, kPi));
    const ScreenPoint centre = to_screen(view.h, view.k);
    EXPECT_EQ(marker_state().x, centre.sx);
    EXPECT_EQ(marker_state().y, centre.sy);
    for (int i = 0; i < kMarkerPixels; ++i) {
        EXPECT_EQ(marker_state().saved[i], settings.corx3d);
        EXPECT_EQ(gfx::getpixel(centre.sx + marker_pattern[i].dx, centre.sy + marker_pattern[i].dy),
                  static_cast<unsigned>(settings.corx3d));
    }
}

TEST_F(ExploreLoop, ACompleteClickBeforeThePollMarksNothing) {
    answers().x = 80;
    answers().y = 85;
    answers().press_ax = 0;  // pressed and released between two polls
    answers().press_bx = 1;
    answers().press_x = 80;
    answers().press_y = 85;
    start(2);
    fill_with_pattern();
    const std::vector<unsigned> before = screen_pixels();
    explore();
    const std::vector<unsigned> after = screen_pixels();
    size_t changed_outside_panels = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const bool in_panel = x >= 5 && x <= 165 && ((y >= 170 && y <= 195) || (y >= 410 && y <= 435));
            const size_t i = static_cast<size_t>(y * 640 + x);
            if (!in_panel && after[i] != before[i]) ++changed_outside_panels;
        }
    EXPECT_EQ(changed_outside_panels, 0u);
}

// Boxes without width or height: the pointer on the one column gives umin,
// so a pointer at rest draws once; a press off the column gives an infinite
// u, whose surface point has no screen position and is not drawn.
TEST_F(ExploreLoop, BoxWithoutWidthOrHeightNeitherRedrawsForeverNorDrawsOffTheMap) {
    struct Case {
        int16_t c_domf, d_domf;
        int16_t x, y;
        const char* parameters;
    } cases[] = {
        {5, 160, 5, 85, "F(-3.1416, 0.0000) ="},
        {155, 10, 80, 10, "F(0.0000, 3.1416) ="},
    };
    for (const Case& c : cases) {
        settings = Settings{};
        settings.c_domf = c.c_domf;
        settings.d_domf = c.d_domf;
        calls().clear();
        answers().x = c.x;
        answers().y = c.y;
        answers().press_ax = 1;
        answers().press_x = 40;
        answers().press_y = 40;
        start(3);
        const std::vector<unsigned> before = screen_pixels();
        explore();
        EXPECT_EQ(services(), joined({kSetUp, {3, 3, 9, 2, 1, 2, 1, 5}, {3, 3, 5}, {3, 3, 5}})) << c.parameters;
        const int16_t top = static_cast<int16_t>(c.d_domf + 10), bottom = static_cast<int16_t>(c.d_domf + 35);
        const std::vector<unsigned> after = screen_pixels();
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                // The texts run past a narrow panel (20 characters of 8 columns).
                const bool in_panel_f = x >= 5 && x <= std::max(c.c_domf + 10, 5 + 159) && y >= top && y <= bottom;
                const bool in_panel_g = x >= 5 && x <= 165 && y >= 410 && y <= 435;
                if (!in_panel_f && !in_panel_g) {
                    ASSERT_EQ(after[static_cast<size_t>(y * 640 + x)], before[static_cast<size_t>(y * 640 + x)])
                        << c.parameters << " at " << x << "," << y;
                }
            }
        // The first line shows umin (vmax) on the one column (row).
        const std::vector<unsigned> first_line = region(5, top, 165, top + 7);
        const std::vector<unsigned> rendered = rendered_panel(5, top, 165, bottom, settings.cor_domf, c.parameters, "");
        EXPECT_EQ(first_line, std::vector<unsigned>(rendered.begin(), rendered.begin() + 161 * 8)) << c.parameters;
        EXPECT_FALSE(all_background(first_line));
    }
}

TEST_F(ExploreLoop, HugeValuesAreFormattedBoundedAndCutAfter20Characters) {
    settings.uminf = -1e300;
    settings.umaxf = 1e300;
    settings.vminf = -1e300;
    settings.vmaxf = 1e300;
    answers().x = 5;  // (umin, vmax)
    answers().y = 10;
    run_passes(1);
    std::vector<char> whole(1000);
    std::snprintf(whole.data(), whole.size(), "F(%4.4f, %4.4f) =", -1e300, 1e300);
    ASSERT_GT(std::string(whole.data()).size(), 99u);
    whole[20] = '\0';
    std::vector<char> point(2000);
    std::snprintf(point.data(), point.size(), "(%3.3f %3.3f %3.3f)", surface_f_x(-1e300, 1e300),
                  surface_f_y(-1e300, 1e300), surface_f_z(-1e300, 1e300));
    point[20] = '\0';
    EXPECT_EQ(region(5, 170, 165, 195),
              rendered_panel(5, 170, 165, 195, settings.cor_domf, whole.data(), point.data()));
}

// Panels that leave the screen are drawn and cleared only where they lie on it.
TEST_F(ExploreLoop, PanelsPartlyOffTheScreenChangeNothingOutsideThem) {
    struct Case {
        int16_t a, b, c, d;
        int16_t x, y;
    } cases[] = {
        {-40, 10, 120, 160, 0, 85},    // past the left edge
        {5, 300, 155, 460, 80, 455},   // panel below the bottom edge
        {500, 10, 635, 160, 600, 85},  // panel and texts past the right edge
    };
    for (const Case& c : cases) {
        settings = Settings{};
        settings.a_domf = c.a;
        settings.b_domf = c.b;
        settings.c_domf = c.c;
        settings.d_domf = c.d;
        settings.b_domg = 470;  // G's panel entirely off the screen
        settings.d_domg = 475;
        calls().clear();
        answers().x = c.x;
        answers().y = c.y;
        start(2);
        fill_with_pattern();
        const std::vector<unsigned> before = screen_pixels();
        explore();
        const std::vector<unsigned> after = screen_pixels();
        const int top = c.d + 10, bottom = c.d + 35, right = c.c + 10 > c.a + 159 ? c.c + 10 : c.a + 159;
        size_t changed = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const size_t i = static_cast<size_t>(y * 640 + x);
                if (after[i] != before[i]) ++changed;
                if (x < c.a || x > right || y < top || y > bottom) {
                    ASSERT_EQ(after[i], before[i]) << "box " << c.a << "," << c.d << " pixel " << x << "," << y;
                }
            }
        EXPECT_GT(changed, 0u) << "box " << c.a << "," << c.d;
    }
}

}  // namespace
