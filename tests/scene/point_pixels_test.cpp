// The pixels of an intersection point computed apart from drawing them: equal
// to what plot_point, plot_block and domain_to_pixel find (and to the
// extended-precision formulas they stand for) under every kind of setting,
// and drawn into the same screen as the plotting functions draw.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/numbers.h"
#include "config/settings.h"
#include "geometry/domain_map.h"
#include "geometry/surfaces.h"
#include "geometry/view.h"
#include "scene/domain_window.h"
#include "support/oracles/plotting.h"
#include "scene/point_pixels.h"
#include "support/headless_screen.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// One kind of setting, applied over the defaults.
struct Hostile {
    const char* name;
    void (*apply)();
};

const Hostile kSettings[] = {
    {"defaults", [] {}},
    {"one pixel a point", [] { settings.graf_x = 0; }},
    {"huge tam", [] { settings.tam = 32767; }},
    {"most negative tam, one pixel", [] {
         settings.tam = -32768;
         settings.graf_x = 0;
     }},
    {"tam zero", [] { settings.tam = 0; }},
    {"centre at the ends of 16 bits", [] {
         settings.xcentro = -32768;
         settings.ycentro = 32767;
         settings.tam = 1000;
     }},
    {"NaN view angles", [] { settings.fi = kNaN; }},
    {"infinite view angle", [] { settings.teta = kInf; }},
    {"huge view angles", [] {
         settings.fi = 1e300;
         settings.teta = -7e22;
     }},
    {"NaN ranges", [] {
         settings.uminf = kNaN;
         settings.vmaxg = kNaN;
     }},
    {"infinite ranges", [] {
         settings.umaxf = kInf;
         settings.vming = -kInf;
         settings.uming = kInf;
     }},
    {"empty ranges", [] {
         settings.uminf = settings.umaxf = 1.5;
         settings.vming = settings.vmaxg = -2;
     }},
    {"ranges inverted and tiny", [] {
         settings.uminf = 3;
         settings.umaxf = -3;
         settings.vminf = 1e-300;
         settings.vmaxf = 2e-300;
         settings.uming = 1e308;
         settings.umaxg = -1e308;
     }},
    {"inverted boxes", [] {
         std::swap(settings.a_domf, settings.c_domf);
         std::swap(settings.b_domg, settings.d_domg);
     }},
    {"boxes of no width, wrapping boxes", [] {
         settings.c_domf = settings.a_domf;
         settings.d_domf = settings.b_domf;
         settings.a_domg = 32000;
         settings.c_domg = -32000;
         settings.b_domg = -30000;
         settings.d_domg = 30000;
     }},
};

// uF, vF, uG, vG: ordinary, large, tiny, signed zeros, not finite, and values
// whose window pixel lies within rounding of a pixel's edge.
std::vector<std::array<double, 4>> hostile_parameters() {
    std::vector<std::array<double, 4>> out;
    std::mt19937_64 random(13);
    std::uniform_real_distribution<double> near(-4, 4);
    std::uniform_int_distribution<int> exponent(-320, 308);
    for (int i = 0; i < 3000; ++i) out.push_back({near(random), near(random), near(random), near(random)});
    for (int i = 0; i < 1000; ++i) {
        std::array<double, 4> p{};
        for (double& value : p) value = std::ldexp(near(random), exponent(random) / 4);
        out.push_back(p);
    }
    // On the pixel edges of the default windows: umin + k (umax - umin) / width,
    // and the doubles next to it.
    const DomainRange f = domain_range_f(), g = domain_range_g();
    const DomainBox bf = domain_box_f(), bg = domain_box_g();
    for (int k = -2; k <= 200; ++k) {
        const double uf = f.umin + k * (f.umax - f.umin) / (bf.c - bf.a);
        const double vf = f.vmax - k * (f.vmax - f.vmin) / (bf.d - bf.b);
        const double ug = g.umin + k * (g.umax - g.umin) / (bg.c - bg.a);
        const double vg = g.vmax - k * (g.vmax - g.vmin) / (bg.d - bg.b);
        for (const double step : {-kInf, 0.0, kInf})
            out.push_back({std::nextafter(uf, step), std::nextafter(vf, step), std::nextafter(ug, step),
                           std::nextafter(vg, step)});
    }
    const double specials[] = {0.0, -0.0, kNaN, kInf, -kInf, 1e-310, -1e308, 3.14159265358979};
    for (const double a : specials)
        for (const double b : specials) out.push_back({a, b, b, a});
    return out;
}

// The extended-precision formula of a pixel and of its reals plus 1.
BlockPixels extended_block(double x, double y, double z) {
    const ViewPoint view = project_view(x, y, z);
    const ScreenReal r = to_screen_real(view.h, view.k);
    const ScreenPoint at{truncate_to_int(r.x), truncate_to_int(r.y)};
    const ScreenPoint after{truncate_to_int(r.x + 1), truncate_to_int(r.y + 1)};
    return {{at, after, {after.sx, at.sy}, {at.sx, after.sy}}};
}

bool same(const ScreenPoint& a, const ScreenPoint& b) { return a.sx == b.sx && a.sy == b.sy; }
bool same(const PixelPoint& a, const PixelPoint& b) { return a.px == b.px && a.py == b.py; }

class PointPixelsTest : public testing_support::HeadlessScreen {};

TEST_F(PointPixelsTest, EqualThoseOfThePlottingFunctionsUnderHostileSettings) {
    const std::vector<std::array<double, 4>> parameters = hostile_parameters();
    const Settings defaults = settings;
    for (const Hostile& kind : kSettings) {
        settings = defaults;
        kind.apply();
        const PointPixelPlan plan = point_pixel_plan();
        int failures = 0;
        for (const auto& [uF, vF, uG, vG] : parameters) {
            const SurfacePoint f = surface_f_point(uF, vF);
            const PointPixels got = point_pixels(plan, f, uF, vF, uG, vG);
            if (settings.graf_x) {
                const BlockPixels plotted = block_pixels(f.x, f.y, f.z);
                const BlockPixels extended = extended_block(f.x, f.y, f.z);
                for (int i = 0; i < 4; ++i) {
                    failures += !same(got.view.pixels[i], plotted.pixels[i]);
                    failures += !same(got.view.pixels[i], extended.pixels[i]);
                }
            } else {
                const ViewPoint view = project_view(f.x, f.y, f.z);
                failures += !same(got.view.pixels[0], to_screen(view.h, view.k));
            }
            const DomainBox box_f = domain_box_f(), box_g = domain_box_g();
            const DomainRange range_f = domain_range_f(), range_g = domain_range_g();
            failures += !same(got.domain_f, domain_to_pixel(uF, vF, box_f, range_f));
            failures += !same(got.domain_f, domain_to_pixel_extended(uF, vF, box_f, range_f));
            failures += !same(got.domain_g, domain_to_pixel(uG, vG, box_g, range_g));
            failures += !same(got.domain_g, domain_to_pixel_extended(uG, vG, box_g, range_g));
        }
        EXPECT_EQ(failures, 0) << kind.name;
    }
}

// A plan taken before the view's cache is used for other angles still gives
// the pixels of its own angles: it keeps the sines and cosines it was given.
TEST_F(PointPixelsTest, APlanKeepsItsViewWhateverTheCacheHoldsLater) {
    const PointPixelPlan plan = point_pixel_plan();
    const SurfacePoint f = surface_f_point(0.7, -1.3);
    const BlockPixels before = block_pixels(f.x, f.y, f.z);
    settings.fi = 0.3;
    settings.teta = 2.0;
    (void)project_view(1, 2, 3);  // the cache now holds the other angles
    const PointPixels got = point_pixels(plan, f, 0.7, -1.3, 0, 0);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(same(got.view.pixels[i], before.pixels[i])) << i;
    EXPECT_FALSE(same(block_pixels(f.x, f.y, f.z).pixels[0], before.pixels[0]));
}

// Points of both windows in turn, on frames, zero lines and outside the
// boxes, drawn once by the plotting functions and once from their pixels:
// the same screen, frames and captions included.
TEST_F(PointPixelsTest, DrawnFromTheirPixelsTheScreenIsTheSame) {
    const Settings defaults = settings;
    for (const int blocks : {1, 0}) {
        std::vector<std::array<double, 4>> points;
        std::mt19937_64 random(7);
        std::uniform_real_distribution<double> near(-4, 4);
        for (int i = 0; i < 2000; ++i) points.push_back({near(random), near(random), near(random), near(random)});
        points.push_back({0, 0, 0, 0});  // on the zero lines
        points.push_back({settings.uminf, settings.vmaxf, settings.uming, settings.vming});  // on the frames

        auto draw = [&](bool from_pixels) {
            settings = defaults;
            settings.graf_x = static_cast<int16_t>(blocks);
            gfx::cleardevice();
            reset_domain_windows();
            const PointPixelPlan plan = point_pixel_plan();
            for (const auto& [uF, vF, uG, vG] : points) {
                const SurfacePoint f = surface_f_point(uF, vF);
                if (from_pixels) {
                    draw_point_pixels(plan, point_pixels(plan, f, uF, vF, uG, vG));
                    continue;
                }
                if (blocks) plot_block(f.x, f.y, f.z, settings.cor_inter);
                else plot_point(f.x, f.y, f.z, settings.cor_inter);
                plot_in_domain_window(uF, vF, domain_box_f(), settings.cor_domf, settings.cor_moldf,
                                      domain_range_f(), settings.mens_dom_f);
                plot_in_domain_window(uG, vG, domain_box_g(), settings.cor_domg, settings.cor_moldg,
                                      domain_range_g(), settings.mens_dom_g);
            }
            return testing_support::framebuffer();
        };
        const std::vector<uint8_t> plotted = draw(false);
        const std::vector<uint8_t> from_pixels = draw(true);
        EXPECT_EQ(plotted, from_pixels) << "blocks " << blocks;
        EXPECT_GT(testing_support::count_colour(static_cast<unsigned>(defaults.cor_moldf)), 0);  // frames drawn
    }
    settings = defaults;
}

}  // namespace
