// domain_to_pixel decides most pixels in double precision and the rest in
// extended precision: its pixels are, bit for bit, those of the extended
// formula, on random points, on points at and next to every pixel boundary,
// and on hostile boxes and ranges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "geometry/domain_map.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The boxes and ranges: the defaults, odd and wrapped sizes, one pixel wide,
// inverted, and ranges tiny, huge, subnormal, empty, reversed and infinite.
const DomainBox kBoxes[] = {{5, 10, 155, 160}, {5, 250, 155, 400},  {0, 0, 639, 479},   {3, 7, 4, 8},
                            {100, 100, 100, 100}, {155, 160, 5, 10}, {-30000, -20000, 30000, 20000},
                            {-32768, -32768, 32767, 32767}, {7, 9, 10000, 31}, {0, 0, 1, 1}};
const DomainRange kRanges[] = {{-kPi, kPi, -kPi, kPi},   {-6, 6, -6, 6},         {0, 1, 0, 1},
                               {0.1, 0.7, -0.3, 0.3},     {1e-300, 3e-300, -1e-300, 1e-300},
                               {-1e300, 1e300, -1e308, 1e308}, {4e-320, 9e-320, -5e-324, 5e-324},
                               {1e15, 1e15 + 3, 2.5, 2.5}, {3, -3, 6, -6},
                               {-kInf, 1, 0, kInf},       {0, kNaN, kNaN, 1},      {1e5, 1e5 + 1e-10, -7, 7},
                               {-7e307, 8e307, -8e307, 7e307}};

bool same(const PixelPoint& a, const PixelPoint& b) { return a.px == b.px && a.py == b.py; }

// The values of u (or v) at which the exact pixel position is an integer, for
// a box side of n pixels over [lo, hi], with their neighbours on both sides.
std::vector<double> boundary_values(double lo, double hi, int n) {
    std::vector<double> values;
    if (!std::isfinite(lo) || !std::isfinite(hi) || n == 0) return values;
    const int steps = n < 0 ? -n : n;
    const int every = steps > 400 ? steps / 400 : 1;
    for (int k = -2; k <= steps + 2; k += every) {
        const double at = static_cast<double>(lo + (static_cast<long double>(hi) - lo) * k / steps);
        double below = at, above = at;
        for (int i = 0; i < 3; ++i) {
            values.push_back(below);
            values.push_back(above);
            below = std::nextafter(below, -kInf);
            above = std::nextafter(above, kInf);
        }
    }
    return values;
}

TEST(DomainToPixelFastPath, GivesTheExtendedFormulasPixels) {
    std::mt19937_64 random(2024);
    long compared = 0;
    for (const DomainBox& box : kBoxes) {
        for (const DomainRange& range : kRanges) {
            std::vector<double> us = boundary_values(range.umin, range.umax, box.c - box.a);
            std::vector<double> vs = boundary_values(range.vmin, range.vmax, box.d - box.b);
            std::uniform_real_distribution<double> unit(-0.25, 1.25);
            for (int i = 0; i < 300; ++i) {
                const double t = unit(random), w = unit(random);
                us.push_back(static_cast<double>(range.umin + (static_cast<long double>(range.umax) - range.umin) * t));
                vs.push_back(static_cast<double>(range.vmin + (static_cast<long double>(range.vmax) - range.vmin) * w));
            }
            for (double special : {0.0, -0.0, 5e-324, -5e-324, 1e-310, kInf, -kInf, kNaN, 1e308, -1e308, range.umin,
                                   range.umax, range.vmin, range.vmax}) {
                us.push_back(special);
                vs.push_back(special);
            }
            // Every u against a few v, and every v against a few u.
            for (size_t i = 0; i < us.size(); ++i) {
                const double v = vs[i % vs.size()];
                const PixelPoint want = domain_to_pixel_extended(us[i], v, box, range);
                const PixelPoint got = domain_to_pixel(us[i], v, box, range);
                ASSERT_TRUE(same(got, want)) << "u " << us[i] << " v " << v << " box " << box.a << " " << box.c
                                             << " range " << range.umin << " " << range.umax << ": " << got.px
                                             << " " << got.py << " want " << want.px << " " << want.py;
                ++compared;
            }
            for (size_t i = 0; i < vs.size(); ++i) {
                const double u = us[(i * 7) % us.size()];
                const PixelPoint want = domain_to_pixel_extended(u, vs[i], box, range);
                const PixelPoint got = domain_to_pixel(u, vs[i], box, range);
                ASSERT_TRUE(same(got, want)) << "u " << u << " v " << vs[i] << " box " << box.b << " " << box.d
                                             << " range " << range.vmin << " " << range.vmax << ": " << got.px
                                             << " " << got.py << " want " << want.px << " " << want.py;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 100000);
}

// Six-decimal parameters over the default windows, as data files hold them.
TEST(DomainToPixelFastPath, GivesTheExtendedPixelsOfPrintedParameters) {
    const DomainRange f = {-kPi, kPi, -kPi, kPi}, g = {-6, 6, -6, 6};
    const DomainBox box_f = {5, 10, 155, 160}, box_g = {5, 250, 155, 400};
    for (long i = -3200000; i <= 3200000; i += 7) {
        const double u = static_cast<double>(i) / 1e6;
        const double v = static_cast<double>(-i / 3) / 1e6;
        ASSERT_TRUE(same(domain_to_pixel(u, v, box_f, f), domain_to_pixel_extended(u, v, box_f, f))) << u << " " << v;
        ASSERT_TRUE(same(domain_to_pixel(2 * u, 2 * v, box_g, g), domain_to_pixel_extended(2 * u, 2 * v, box_g, g)))
            << u << " " << v;
    }
}

}  // namespace
