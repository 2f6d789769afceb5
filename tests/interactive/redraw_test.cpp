// The screen drawn again from the kept points: with any number of threads it
// is the screen a run draws (the fixed picture, then every point through the
// point stage's own drawing function, in file order), pixel for pixel, and it
// knows which point each pixel shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "config/settings.h"
#include "geometry/surfaces.h"
#include "interactive/kept_points.h"
#include "interactive/redraw.h"
#include "scene/domain_window.h"
#include "scene/point_pixels.h"
#include "scene/scene.h"
#include "support/headless_screen.h"

namespace {

using testing_support::framebuffer;

// Keeps a point as the point stage's observer hands it over.
void keep(const IntersectionPoint& listed, int64_t line, bool passed = true) {
    CheckedPoint checked{};
    checked.line = line;
    checked.listed = &listed;
    checked.check.passed = passed;
    keep_checked_point(checked);
}

// Points spread over both domains (and so over the 3D view), a few on the
// domains' edges, where they land on the windows' frames.
void keep_spread_points(size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> f_domain(-3.1415926f, 3.1415926f), g_domain(-6.0f, 6.0f);
    for (size_t i = 0; i < count; ++i) {
        IntersectionPoint p{0, 0, 0, f_domain(random), f_domain(random), g_domain(random), g_domain(random)};
        if (i % 97 == 0) p.uF = -3.1415925f;  // the left edge of F's window
        if (i % 89 == 0) p.vG = 6.0f;          // the top edge of G's window
        if (i % 83 == 0) p.uG = 0.0f;          // G's zero line
        keep(p, static_cast<int64_t>(i) + 2);
    }
}

// The screen a run draws with these settings: what the point stage does, point by point.
std::vector<uint8_t> run_picture() {
    gfx::setviewport(0, 0, gfx::getmaxx(), gfx::getmaxy(), 1);
    reset_domain_windows();
    draw_fixed_picture();
    const PointPixelPlan plan = point_pixel_plan();
    const KeptPoints& points = kept_passing_points();
    for (size_t i = 0; i < points.size(); ++i) {
        const IntersectionPoint& p = points[i].listed;
        const SurfacePoint f = surface_f_point(p.uF, p.vF);
        draw_point_pixels(plan, point_pixels(plan, f, p.uF, p.vF, p.uG, p.vG));
    }
    return framebuffer();
}

std::vector<int64_t> shown_points() {
    std::vector<int64_t> shown;
    for (int y = 0; y <= gfx::getmaxy(); ++y)
        for (int x = 0; x <= gfx::getmaxx(); ++x) shown.push_back(point_shown_at(x, y));
    return shown;
}

class Redraw : public testing_support::HeadlessScreen {
protected:
    void SetUp() override {
        HeadlessScreen::SetUp();
        forget_kept_points();
        set_point_colour_hook(nullptr);
    }
    void TearDown() override {
        forget_kept_points();
        keep_failed_points(false);
        set_point_colour_hook(nullptr);
        HeadlessScreen::TearDown();
    }
};

struct Setting {
    const char* name;
    void (*apply)();
};

const Setting kSettings[] = {
    {"defaults", [] {}},
    {"one pixel a point", [] { settings.graf_x = 0; }},
    // The 3D view over both windows, their frames and captions.
    {"3D view over the windows", [] {
         settings.tam = 200;
         settings.xcentro = 80;
         settings.ycentro = 200;
     }},
    {"both windows in one box", [] {
         settings.a_domg = settings.a_domf;
         settings.b_domg = settings.b_domf;
         settings.c_domg = settings.c_domf;
         settings.d_domg = settings.d_domf;
     }},
    // A box equal to the one taken as framed at the start: F's first point draws no frame.
    {"F's box all zero", [] {
         settings.a_domf = 0;
         settings.b_domf = 0;
         settings.c_domf = 0;
         settings.d_domf = 0;
     }},
    {"turned and dotted", [] {
         settings.fi = 0.61;
         settings.teta = -2.3;
         settings.pontilhado = 0;
         settings.eixos = 1;
     }},
};

TEST_F(Redraw, EveryThreadCountGivesTheRunsPicture) {
    for (const Setting& setting : kSettings) {
        SCOPED_TRACE(setting.name);
        settings = Settings{};
        setting.apply();
        forget_kept_points();
        keep_spread_points(50000, 7);
        const std::vector<uint8_t> want = run_picture();
        redraw_screen_in_order();
        EXPECT_EQ(framebuffer(), want) << "in order";
        const std::vector<int64_t> shown = shown_points();
        for (int threads : {1, 2, 7, 15}) {
            testing_support::fill_with_pattern();
            redraw_screen(threads);
            EXPECT_EQ(framebuffer(), want) << threads << " threads";
            EXPECT_EQ(shown_points(), shown) << threads << " threads";
        }
    }
}

TEST_F(Redraw, FewPointsAndNone) {
    for (size_t count : {0u, 1u, 2u, 3u}) {
        forget_kept_points();
        keep_spread_points(count, 3);
        const std::vector<uint8_t> want = run_picture();
        testing_support::fill_with_pattern();
        redraw_screen(8);
        EXPECT_EQ(framebuffer(), want) << count << " points";
    }
}

// Colours of a point by its line: odd lines in one set, even in another.
PointColours colours_by_line(const KeptPoint& point, const SurfacePoint&) {
    if (point.line % 2 == 0) return {9, 10, 11};
    return {13, 14, 7};
}

TEST_F(Redraw, ColourHookGivesEachPointItsColoursInEveryView) {
    keep_spread_points(40000, 11);
    set_point_colour_hook(colours_by_line);
    redraw_screen_in_order();
    const std::vector<uint8_t> in_order = framebuffer();
    for (int threads : {3, 15}) {
        redraw_screen(threads);
        EXPECT_EQ(framebuffer(), in_order) << threads << " threads";
    }
    // Each pixel that shows a point has a colour of that point's set.
    const KeptPoints& points = kept_passing_points();
    int shown = 0;
    for (int y = 0; y <= gfx::getmaxy(); ++y) {
        for (int x = 0; x <= gfx::getmaxx(); ++x) {
            const int64_t point = point_shown_at(x, y);
            if (point < 0) continue;
            ++shown;
            const PointColours c = colours_by_line(points[static_cast<size_t>(point)], {});
            const unsigned colour = gfx::getpixel(x, y);
            EXPECT_TRUE(colour == static_cast<unsigned>(c.view) || colour == static_cast<unsigned>(c.domain_f) ||
                        colour == static_cast<unsigned>(c.domain_g))
                << x << "," << y;
        }
    }
    EXPECT_GT(shown, 10000);
}

TEST_F(Redraw, FailedPointsAreDrawnOnTopInLightRed) {
    keep_failed_points(true);
    keep_spread_points(100, 5);
    // A failed point at its listed place, the origin: the pixel of (xcentro, ycentro).
    const IntersectionPoint at_origin{0, 0, 0, 0, 0, 0, 0};
    keep(at_origin, 500, false);
    const IntersectionPoint not_finite{0, std::numeric_limits<float>::infinity(), 0, 0, 0, 0, 0};
    keep(not_finite, 501, false);
    redraw_screen(4);
    for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}})
        EXPECT_EQ(gfx::getpixel(settings.xcentro + dx, settings.ycentro + dy), 12u) << dx << "," << dy;
    EXPECT_EQ(testing_support::count_colour(12), 4) << "only the finite failed point shows";
    EXPECT_EQ(kept_failed_points().size(), 1u);
}

}  // namespace
