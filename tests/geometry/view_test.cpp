// The view projection and its mapping to screen pixels.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numbers>

#include "config/settings.h"
#include "geometry/view.h"

namespace {

// Checks the two steps from a 3D point to a pixel: project_view turns it by the angles fi and teta
// into plane coordinates h and k, and to_screen scales these by tam about the centre and cuts them
// to 16 bits. Both read the global settings, so a test must set the angles, centre and scale
// before it calls them.
constexpr double kPi = std::numbers::pi;

class ViewTest : public ::testing::Test {
protected:
    // The settings outlive a test, so they are reset on both sides: changed angles neither reach
    // the next test nor arrive from an earlier one.
    void SetUp() override { settings = Settings{}; }
    void TearDown() override { settings = Settings{}; }
};

ScreenPoint screen_of(double x, double y, double z) {
    const ViewPoint p = project_view(x, y, z);
    return to_screen(p.h, p.k);
}

TEST_F(ViewTest, DefaultViewWorkedExamples) {
    struct Case {
        double x, y, z;
        int16_t sx, sy;
    };
    // The origin shows the default centre, (399, 239). A point on the z axis keeps sx, since h has
    // no z term, and moves up to a smaller sy.
    for (const Case& c : {Case{0, 0, 0, 399, 239}, Case{0, 0, 4, 399, 155}, Case{4, 0, 0, 305, 292},
                          Case{0, 4, 0, 473, 306}}) {
        const ScreenPoint s = screen_of(c.x, c.y, c.z);
        EXPECT_EQ(s.sx, c.sx) << c.x << " " << c.y << " " << c.z;
        EXPECT_EQ(s.sy, c.sy) << c.x << " " << c.y << " " << c.z;
    }
}

TEST_F(ViewTest, HorizontalViewSeesYAndZ) {
    settings.fi = 0;
    settings.teta = 0;
    const ViewPoint p = project_view(1.25, -2.5, 3.75);
    // Both sines are 0 and both cosines 1, so no rounding occurs and exact equality holds.
    EXPECT_EQ(p.h, -2.5);
    EXPECT_EQ(p.k, 3.75);
}

TEST_F(ViewTest, TurnedAQuarterSeesXAndZ) {
    settings.fi = 0;
    settings.teta = kPi / 2;
    const ViewPoint p = project_view(1.25, -2.5, 3.75);
    // The cosine of the double nearest pi/2 is about 6e-17, not 0, so a trace of y stays in h.
    EXPECT_NEAR(p.h, 1.25, 1e-15);
    EXPECT_NEAR(p.k, 3.75, 1e-15);
}

TEST_F(ViewTest, OriginMapsToTheCentreForAnyView) {
    for (double fi : {-0.8, 0.3, 2.0}) {
        for (double teta : {-0.9, 1.1}) {
            settings.fi = fi;
            settings.teta = teta;
            settings.xcentro = 123;
            settings.ycentro = -45;
            const ScreenPoint s = screen_of(0, 0, 0);
            EXPECT_EQ(s.sx, 123);
            EXPECT_EQ(s.sy, -45);
        }
    }
}

// The projection as written out, with fresh sines and cosines at every call.
ViewPoint reference_projection(double x, double y, double z, double fi, double teta) {
    // The grouping and the long double steps matter: another order could change the last bits, and
    // the results are compared bit for bit.
    const long double p = static_cast<long double>(std::cos(teta)) * y;
    const long double q = static_cast<long double>(std::sin(teta)) * x;
    const long double h = q + p;
    long double t = (static_cast<long double>(std::cos(teta)) * x) * std::sin(fi);
    t = t + static_cast<long double>(std::cos(fi)) * z;
    const long double w = (static_cast<long double>(std::sin(fi)) * y) * std::sin(teta);
    return {static_cast<double>(h), static_cast<double>(t - w)};
}

// The sines and cosines of fi and teta are kept between calls; the results
// must be bit for bit those of a fresh evaluation, also when the angles change
// from one call to the next (and back).
TEST_F(ViewTest, KeptAnglesGiveBitIdenticalResults) {
    // The first pair comes back twice after other angles, and two steps change fi alone, such as
    // 1e-300 to 0.0, so stale sines would show.
    const double angles[][2] = {{-0.8, -0.9}, {0.0, 0.0}, {-0.8, -0.9}, {1e-300, -0.0}, {0.0, -0.0},
                                {3.0, 1e5},   {-0.8, 0.9}, {0.8, -0.9}, {-0.8, -0.9}};
    const double points[][3] = {{0, 0, 4}, {4, 0, 0}, {0, 4, 0}, {3.80423, 1.23607, 3}, {-6, 6, -2.4},
                                {1e10, -1e-10, 7}};
    for (const auto& a : angles) {
        settings.fi = a[0];
        settings.teta = a[1];
        for (int round = 0; round < 2; ++round) {
            for (const auto& p : points) {
                const ViewPoint got = project_view(p[0], p[1], p[2]);
                const ViewPoint want = reference_projection(p[0], p[1], p[2], a[0], a[1]);
                // Comparing bits also tells 0.0 from -0.0, which == treats as equal.
                EXPECT_EQ(std::bit_cast<uint64_t>(got.h), std::bit_cast<uint64_t>(want.h)) << a[0] << " " << a[1];
                EXPECT_EQ(std::bit_cast<uint64_t>(got.k), std::bit_cast<uint64_t>(want.k)) << a[0] << " " << a[1];
            }
        }
    }
}

TEST_F(ViewTest, ANaNAngleGivesNaNAndThenRecovers) {
    settings.fi = std::nan("");
    // Only k depends on fi, so h is not checked here.
    EXPECT_TRUE(std::isnan(project_view(1, 1, 1).k));
    settings.fi = -0.8;
    const ScreenPoint s = screen_of(0, 0, 4);
    EXPECT_EQ(s.sx, 399);
    EXPECT_EQ(s.sy, 155);
}

TEST_F(ViewTest, ToScreenTruncatesTowardZero) {
    settings.xcentro = 0;
    settings.ycentro = 0;
    settings.tam = 1;
    struct Case {
        double h, k;
        int16_t sx, sy;
    };
    // k is subtracted, so -12.9 gives sy 12, and both -0.5 and 0.5 end at 0.
    for (const Case& c : {Case{12.9, -12.9, 12, 12}, Case{-0.5, 0.5, 0, 0}, Case{-1.5, 1.5, -1, -1}}) {
        const ScreenPoint s = to_screen(c.h, c.k);
        EXPECT_EQ(s.sx, c.sx) << c.h;
        EXPECT_EQ(s.sy, c.sy) << c.k;
    }
}

TEST_F(ViewTest, ToScreenScalesAndWraps) {
    settings.xcentro = 10;
    settings.ycentro = 20;
    settings.tam = 30;
    EXPECT_EQ(to_screen(2.0, 2.0).sx, 70);
    EXPECT_EQ(to_screen(2.0, 2.0).sy, -40);
    // The sum keeps its low 16 bits: 10 + 30 * 2400 = 72010 -> 6474.
    EXPECT_EQ(to_screen(2400.0, 0).sx, 6474);
    // Off every screen for values that do not fit.
    EXPECT_EQ(to_screen(1e30, 0).sx, -32768);
    EXPECT_EQ(to_screen(std::nan(""), 0).sx, -32768);
    // The sum is minus infinity here, yet the result is the same as for a large positive one.
    EXPECT_EQ(to_screen(0, INFINITY).sy, -32768);
}

// A negative scale mirrors the picture about the centre.
TEST_F(ViewTest, ToScreenUsesANegativeScaleAsGiven) {
    settings.xcentro = 100;
    settings.ycentro = 100;
    settings.tam = -10;
    // sx = 100 - 10 * 1 = 90 and sy = 100 + 10 * 1 = 110.
    const ScreenPoint s = to_screen(1.0, 1.0);
    EXPECT_EQ(s.sx, 90);
    EXPECT_EQ(s.sy, 110);
}

}  // namespace
