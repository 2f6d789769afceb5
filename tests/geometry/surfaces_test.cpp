// Surfaces F and G: worked values, periodicity and the shape of F.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "geometry/surfaces.h"

namespace {

constexpr double kPi = std::numbers::pi;

struct Point3 {
    double x, y, z;
};

Point3 f(double u, double v) { return {surface_f_x(u, v), surface_f_y(u, v), surface_f_z(u, v)}; }
Point3 g(double u, double v) { return {surface_g_x(u, v), surface_g_y(u, v), surface_g_z(u, v)}; }

TEST(SurfaceF, AtTheOriginOfTheDomain) {
    const Point3 p = f(0, 0);
    EXPECT_EQ(p.x, 7.0);
    EXPECT_EQ(p.y, 0.0);
    EXPECT_EQ(p.z, 0.0);
}

TEST(SurfaceF, AtATenthOfPi) {
    const Point3 p = f(kPi / 10, 0);
    EXPECT_NEAR(p.x, 4 * std::cos(kPi / 10), 1e-14);
    EXPECT_NEAR(p.y, 4 * std::sin(kPi / 10), 1e-14);
    EXPECT_NEAR(p.z, 3.0, 1e-14);
    EXPECT_NEAR(p.x, 3.80423, 1e-5);
    EXPECT_NEAR(p.y, 1.23607, 1e-5);
}

// F(u, v) lies at distance 4 + 2 cos 5u + cos(5u + v) from the z axis, in the
// half-plane of angle u, at height 2 sin 5u + sin(5u + v).
TEST(SurfaceF, IsATubeWindingFiveTimesAboutTheRing) {
    for (double u = -4.0; u <= 4.0; u += 0.37) {
        for (double v = -4.0; v <= 4.0; v += 0.41) {
            const Point3 p = f(u, v);
            const double radius = 4 + 2 * std::cos(5 * u) + std::cos(5 * u + v);
            EXPECT_NEAR(p.x, radius * std::cos(u), 1e-12) << u << " " << v;
            EXPECT_NEAR(p.y, radius * std::sin(u), 1e-12) << u << " " << v;
            EXPECT_NEAR(p.z, 2 * std::sin(5 * u) + std::sin(5 * u + v), 1e-12) << u << " " << v;
            const double distance = std::hypot(p.x, p.y);
            EXPECT_GE(distance, 1 - 1e-12);
            EXPECT_LE(distance, 7 + 1e-12);
            EXPECT_LE(std::fabs(p.z), 3 + 1e-12);
        }
    }
}

TEST(SurfaceF, HasPeriodTwoPiInBothParameters) {
    for (double u = -3.0; u <= 3.0; u += 0.7) {
        for (double v = -3.0; v <= 3.0; v += 0.9) {
            const Point3 p = f(u, v), pu = f(u + 2 * kPi, v), pv = f(u, v + 2 * kPi);
            EXPECT_NEAR(p.x, pu.x, 1e-12);
            EXPECT_NEAR(p.y, pu.y, 1e-12);
            EXPECT_NEAR(p.z, pu.z, 1e-12);
            EXPECT_NEAR(p.x, pv.x, 1e-12);
            EXPECT_NEAR(p.y, pv.y, 1e-12);
            EXPECT_NEAR(p.z, pv.z, 1e-12);
        }
    }
}

TEST(SurfaceG, WorkedValues) {
    struct Case {
        double u, v, z;
    };
    for (const Case& c : {Case{6, 0, 2.4}, Case{0, 6, -2.4}, Case{3, -6, -1.8}, Case{0, 0, 0}}) {
        const Point3 p = g(c.u, c.v);
        EXPECT_EQ(p.x, c.u);
        EXPECT_EQ(p.y, c.v);
        EXPECT_DOUBLE_EQ(p.z, c.z) << c.u << " " << c.v;
    }
    // 36/15 divided, not multiplied by a reciprocal: the double nearest 2.4.
    EXPECT_EQ(surface_g_z(6, 0), 2.4);
    EXPECT_EQ(surface_g_z(0, 6), -2.4);
}

TEST(SurfaceG, IsZeroOnBothDiagonals) {
    for (double u = -7.5; u <= 7.5; u += 0.3) {
        EXPECT_EQ(surface_g_z(u, u), 0.0);
        EXPECT_EQ(surface_g_z(u, -u), 0.0);
    }
}

TEST(Surfaces, AcceptParametersOutsideTheDomains) {
    EXPECT_DOUBLE_EQ(surface_g_z(30, 0), 60.0);
    const Point3 p = f(100.0, -50.0);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}

// F written out long-hand, each coordinate with its own sines and cosines in
// the fixed order of evaluation: the point from a grid's row and column terms,
// and surface_f_point, must give it bit for bit; likewise G.
SurfacePoint long_hand_f(double u, double v) {
    const double w = static_cast<double>(5.0L * u);
    const long double r = ((static_cast<long double>(std::cos(v)) + 2.0L) * std::cos(w) + 4.0L) -
                          static_cast<long double>(std::sin(v)) * std::sin(w);
    const long double z = (static_cast<long double>(std::cos(v)) + 2.0L) * std::sin(w) +
                          static_cast<long double>(std::sin(v)) * std::cos(w);
    return {static_cast<double>(r * std::cos(u)), static_cast<double>(r * std::sin(u)), static_cast<double>(z)};
}

bool same_point(const SurfacePoint& a, const SurfacePoint& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(Surfaces, GridTermsGiveThePointsBitForBit) {
    const double values[] = {0.0, -0.0, 1e-300, -1e-310, 0.1, -0.7, 1.0, kPi, -kPi, 2.5, 6.0, -6.0, 100.0, 1e5,
                             -3e7, 1e15, 1e300};
    for (double u : values) {
        for (double v : values) {
            const SurfacePoint want = long_hand_f(u, v);
            EXPECT_TRUE(same_point(surface_f_point(u, v), want)) << u << " " << v;
            EXPECT_TRUE(same_point(grid_surface_f.point(grid_surface_f.row_terms(u), grid_surface_f.column_terms(v)),
                                   want))
                << u << " " << v;
            const SurfacePoint g_want = {surface_g_x(u, v), surface_g_y(u, v), surface_g_z(u, v)};
            EXPECT_TRUE(same_point(grid_surface_g.point(grid_surface_g.row_terms(u), grid_surface_g.column_terms(v)),
                                   g_want))
                << u << " " << v;
        }
    }
    for (double u = -3.2; u < 3.2; u += 0.0137)
        for (double v = -3.2; v < 3.2; v += 0.119)
            EXPECT_TRUE(same_point(surface_f_point(u, v), long_hand_f(u, v))) << u << " " << v;
}

// The memo of F's row terms gives each point bit for bit, whether u repeats
// (the same bits), changes, or is a zero of the other sign or a NaN, and in
// every order: each point is checked against the long hand.
TEST(Surfaces, TheMemoOfRowTermsGivesThePointsBitForBit) {
    const double nan = std::nan(""), other_nan = -std::nan("1");
    const double us[] = {0.0, -0.0, 0.0, 1.25, 1.25, 1.25, std::nextafter(1.25, 2.0), 1.25, nan, nan, other_nan,
                         kPi, -kPi, -kPi, 1e-310, 1e-310, 1e300, -3.1415800000000001, -3.14158, 2.5};
    SurfaceFMemo memo;
    int k = 0;
    for (const double u : us) {
        for (const double v : {0.3, -2.572687, 0.0, -0.0, 6.0}) {
            const SurfacePoint got = memo.point(u, v);
            const SurfacePoint want = std::isnan(u) ? surface_f_point(u, v) : long_hand_f(u, v);
            EXPECT_TRUE(same_point(got, want)) << "u " << u << " v " << v << " at " << k;
            ++k;
        }
    }
    // Rows of points as a file lists them: each u for a few v, then the next.
    SurfaceFMemo rows;
    for (double u = -3.2; u < 3.2; u += 0.0137)
        for (double v = -3.2; v < 3.2; v += 0.719) EXPECT_TRUE(same_point(rows.point(u, v), long_hand_f(u, v)));
}

}  // namespace
