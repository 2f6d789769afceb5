// The view projection and its mapping to screen pixels.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numbers>
#include <vector>

#include "base/numbers.h"

#include "config/settings.h"
#include "geometry/view.h"

namespace {

constexpr double kPi = std::numbers::pi;

class ViewTest : public ::testing::Test {
protected:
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
    EXPECT_EQ(p.h, -2.5);
    EXPECT_EQ(p.k, 3.75);
}

TEST_F(ViewTest, TurnedAQuarterSeesXAndZ) {
    settings.fi = 0;
    settings.teta = kPi / 2;
    const ViewPoint p = project_view(1.25, -2.5, 3.75);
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
                EXPECT_EQ(std::bit_cast<uint64_t>(got.h), std::bit_cast<uint64_t>(want.h)) << a[0] << " " << a[1];
                EXPECT_EQ(std::bit_cast<uint64_t>(got.k), std::bit_cast<uint64_t>(want.k)) << a[0] << " " << a[1];
            }
        }
    }
}

TEST_F(ViewTest, ANaNAngleGivesNaNAndThenRecovers) {
    settings.fi = std::nan("");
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
    EXPECT_EQ(to_screen(0, INFINITY).sy, -32768);
}

// A negative scale mirrors the picture about the centre.
TEST_F(ViewTest, ToScreenUsesANegativeScaleAsGiven) {
    settings.xcentro = 100;
    settings.ycentro = 100;
    settings.tam = -10;
    const ScreenPoint s = to_screen(1.0, 1.0);
    EXPECT_EQ(s.sx, 90);
    EXPECT_EQ(s.sy, 110);
}

// to_screen_block decides most pixels in double and the rest in extended
// precision: its pixels (and those of the reals plus 1) are, bit for bit,
// to_screen_real truncated, for scales and centres from ordinary to extreme,
// on random view points and on points at and next to every pixel boundary.
TEST_F(ViewTest, ScreenBlockGivesTheExtendedPixels) {
    struct View {
        int16_t xcentro, ycentro, tam;
    };
    const View views[] = {{399, 239, 30}, {0, 0, 1}, {-1, 1, 7}, {320, 240, -13}, {32767, -32768, 32767},
                          {-32768, 32767, -32768}, {5, 5, 0}, {100, 200, 3}};
    const double specials[] = {0.0, -0.0, 5e-324, -5e-324, 1e-300, -1e-17, 1e-17, 0.5, -0.5, 1.0, -1.0,
                               1e30, -1e30, 7e4, -7e4, 65536.0, 2147483647.0, 1e308, INFINITY, -INFINITY, NAN};
    uint64_t state = 99;
    auto next_unit = [&state] {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return static_cast<double>(state >> 11) * 0x1p-53;
    };
    long compared = 0;
    for (const View& view : views) {
        settings.xcentro = view.xcentro;
        settings.ycentro = view.ycentro;
        settings.tam = view.tam;
        std::vector<double> values(std::begin(specials), std::end(specials));
        for (int i = 0; i < 2000; ++i) values.push_back((next_unit() - 0.5) * 30);
        // The view-plane values whose pixel real is an integer n or n - 1/2... and their neighbours.
        if (view.tam != 0) {
            for (int n = -700; n <= 700; n += 3) {
                for (double centre : {static_cast<double>(view.xcentro), static_cast<double>(view.ycentro)}) {
                    double at = (n - centre) / view.tam, below = at, above = at;
                    for (int i = 0; i < 3; ++i) {
                        values.push_back(below);
                        values.push_back(above);
                        values.push_back(-below);
                        below = std::nextafter(below, -INFINITY);
                        above = std::nextafter(above, INFINITY);
                    }
                }
            }
        }
        for (size_t i = 0; i < values.size(); ++i) {
            const double h = values[i], k = values[(i * 31 + 7) % values.size()];
            const ScreenReal r = to_screen_real(h, k);
            const ScreenBlock b = to_screen_block(h, k);
            ASSERT_EQ(b.at.sx, truncate_to_int(r.x)) << h << " tam " << view.tam;
            ASSERT_EQ(b.at.sy, truncate_to_int(r.y)) << k << " tam " << view.tam;
            ASSERT_EQ(b.after.sx, truncate_to_int(r.x + 1)) << h << " tam " << view.tam;
            ASSERT_EQ(b.after.sy, truncate_to_int(r.y + 1)) << k << " tam " << view.tam;
            ASSERT_EQ(to_screen(h, k).sx, b.at.sx);
            ASSERT_EQ(to_screen(h, k).sy, b.at.sy);
            ++compared;
        }
    }
    EXPECT_GT(compared, 30000);
}

}  // namespace
