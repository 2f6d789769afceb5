// The formulas decided in double arithmetic (F's point, G's z, 5u, the
// view's projection and the pixels of a point) against the same formulas in the x87's long double, bit for
// bit, on millions of inputs: the data's sizes, every angle, tiny and huge
// values, and inputs a few units apart (cancellation). Where the decision is
// taken it must be the long double's; it must be taken for nearly all of
// the data's inputs (else the page gains nothing). And the rounding decision
// itself near midpoints, powers of two and the ends of its range.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "base/decided_double.h"
#include "geometry/surfaces.h"
#include "geometry/view.h"

namespace {

// The same bits (a zero's sign, a NaN's payload).
bool same_double(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

// Inputs of one kind or another, from a fixed seed.
class Inputs {
public:
    explicit Inputs(uint64_t seed) : random_(seed) {}

    // A parameter: mostly of the data's sizes, sometimes tiny, huge, zero or a few units from another.
    double parameter() {
        switch (random_() % 8) {
            case 0: return std::ldexp(uniform(-1, 1), static_cast<int>(random_() % 700) - 350);
            case 1: return std::bit_cast<double>(random_());  // anything: NaNs, infinities, subnormals
            case 2: return 0.0;
            case 3: return std::nextafter(last_, random_() % 2 ? 1e300 : -1e300);
            default: return last_ = uniform(-8, 8);
        }
    }
    double uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(random_); }
    // A parameter rounded to six decimals, as the data files list them.
    double listed(double low, double high) { return std::round(uniform(low, high) * 1e6) / 1e6; }
    uint64_t bits() { return random_(); }

private:
    std::mt19937_64 random_;
    double last_ = 1;
};

TEST(DecidedFormulas, FsPointIsTheLongDoubleOneWheneverDecided) {
    if constexpr (LDBL_MANT_DIG != 64) GTEST_SKIP() << "needs the x87's long double";
    Inputs in(0x5eed1);
    long decided_count = 0, data_decided = 0;
    for (int i = 0; i < 1500000; ++i) {
        const bool data = i % 2 == 0;
        const double u = data ? in.listed(-3.2, 3.2) : in.parameter();
        const double v = data ? in.listed(-3.2, 3.2) : in.parameter();
        const SurfaceRowTerms row = surface_f_row_terms(u);
        const SurfaceColumnTerms column = surface_f_column_terms(v);
        SurfacePoint fast{};
        if (!surface_f_decided(row, column, fast)) continue;
        ++decided_count;
        if (data) ++data_decided;
        const SurfacePoint full = surface_f_from_terms(row, column);
        ASSERT_TRUE(same_double(fast.x, full.x) && same_double(fast.y, full.y) && same_double(fast.z, full.z))
            << "u " << u << " v " << v << ": " << fast.x << " " << fast.y << " " << fast.z << " against " << full.x
            << " " << full.y << " " << full.z;
    }
    EXPECT_GT(data_decided, 750000 * 9 / 10) << "decided in all " << decided_count;
}

TEST(DecidedFormulas, GsZIsTheLongDoubleOneWheneverDecided) {
    if constexpr (LDBL_MANT_DIG != 64) GTEST_SKIP() << "needs the x87's long double";
    Inputs in(0x5eed2);
    long data_decided = 0;
    for (int i = 0; i < 1500000; ++i) {
        const bool data = i % 2 == 0;
        double u = data ? in.listed(-8, 8) : in.parameter();
        double v = data ? in.listed(-8, 8) : in.parameter();
        if (i % 7 == 1) v = std::nextafter(u, in.bits() % 2 ? 1e300 : -1e300);  // u^2 - v^2 cancels
        if (i % 3 == 0 && std::fabs(u) < 1e30 && std::fabs(v) < 1e30) {  // floats, as the data file's are read
            u = static_cast<float>(u);
            v = i % 9 == 0 ? std::nextafter(static_cast<float>(u), 1e30f) : static_cast<float>(v);
        }
        double fast = 0;
        if (!surface_g_z_decided(u, v, fast)) continue;
        if (data) ++data_decided;
        const double full = surface_g_z(u, v);  // in long double natively
        ASSERT_TRUE(same_double(fast, full)) << "u " << u << " v " << v << ": " << fast << " against " << full;
    }
    EXPECT_GT(data_decided, 520000);  // but where u^2 - v^2 cancels
}

TEST(DecidedFormulas, FiveUIsTheLongDoubleOneWheneverDecided) {
    if constexpr (LDBL_MANT_DIG != 64) GTEST_SKIP() << "needs the x87's long double";
    Inputs in(0x5eed5);
    long data_decided = 0;
    for (int i = 0; i < 1000000; ++i) {
        const bool data = i % 2 == 0;
        const double u = data ? in.listed(-3.2, 3.2) : in.parameter();
        double fast = 0;
        if (!five_u_decided(u, fast)) continue;
        if (data) ++data_decided;
        const double full = static_cast<double>(5.0L * u);
        ASSERT_TRUE(same_double(fast, full)) << "u " << u << ": " << fast << " against " << full;
    }
    EXPECT_EQ(data_decided, 500000);
}

TEST(DecidedFormulas, TheViewsProjectionIsTheLongDoubleOneWheneverDecided) {
    if constexpr (LDBL_MANT_DIG != 64) GTEST_SKIP() << "needs the x87's long double";
    Inputs in(0x5eed3);
    long data_decided = 0;
    for (int i = 0; i < 1500000; ++i) {
        const bool data = i % 2 == 0;
        const double fi = i % 5 == 0 ? 0.0 : in.uniform(-7, 7), teta = i % 11 == 0 ? 0.0 : in.uniform(-7, 7);
        const ViewFrame frame{std::sin(fi), std::cos(fi), std::sin(teta), std::cos(teta), 40, 320, 240};
        const double x = data ? in.uniform(-8, 8) : in.parameter();
        const double y = data ? in.uniform(-8, 8) : in.parameter();
        const double z = data ? in.uniform(-3, 3) : in.parameter();
        ViewPoint fast{};
        if (!project_view_decided(frame, x, y, z, fast)) continue;
        if (data) ++data_decided;
        // project_view computes in long double natively.
        const ViewPoint full = project_view(frame, x, y, z);
        ASSERT_TRUE(same_double(fast.h, full.h) && same_double(fast.k, full.k))
            << "x " << x << " y " << y << " z " << z << " fi " << fi << " teta " << teta;
    }
    EXPECT_GT(data_decided, 600000);
}

// The pixels of a 3D point decided from the point itself, against
// to_screen_block of project_view's point (long double natively): at the
// data's sizes, at points whose reals lie next to a pixel's edge (the
// projection of a grid of reals at a scale that puts them on the edges),
// with scales of both signs and views of every angle.
TEST(DecidedFormulas, TheBlockOfAPointIsTheLongDoubleOneWheneverDecided) {
    if constexpr (LDBL_MANT_DIG != 64) GTEST_SKIP() << "needs the x87's long double";
    Inputs in(0x5eed6);
    long data_decided = 0;
    const int16_t scales[] = {40, 1, -40, 256, 0, 3};
    for (int i = 0; i < 1500000; ++i) {
        const bool data = i % 2 == 0;
        const double fi = i % 5 == 0 ? 0.0 : in.uniform(-7, 7), teta = i % 11 == 0 ? 0.0 : in.uniform(-7, 7);
        const ViewFrame frame{std::sin(fi), std::cos(fi), std::sin(teta), std::cos(teta), scales[(i / 3) % 6],
                              static_cast<int16_t>(320 - i % 3), static_cast<int16_t>(240 + i % 4)};
        double x = data ? in.uniform(-8, 8) : in.parameter();
        double y = data ? in.uniform(-8, 8) : in.parameter();
        const double z = data ? in.uniform(-3, 3) : in.parameter();
        if (i % 3 == 1) {  // on a pixel's edge: x, y multiples of 1/tam seen from straight above
            x = std::round(x * 40) / 40;
            y = std::round(y * 40) / 40;
        }
        ScreenBlock fast{};
        if (!screen_block_decided(frame, x, y, z, fast)) continue;
        if (data) ++data_decided;
        const ViewPoint view = project_view(frame, x, y, z);
        const ScreenBlock full = to_screen_block(frame, view.h, view.k);
        ASSERT_TRUE(fast.at.sx == full.at.sx && fast.at.sy == full.at.sy && fast.after.sx == full.after.sx &&
                    fast.after.sy == full.after.sy)
            << "x " << x << " y " << y << " z " << z << " fi " << fi << " teta " << teta << " tam " << frame.tam;
    }
    // Nearly all but those at tam 0 (a sixth), whose reals are the whole xcentro and ycentro.
    EXPECT_GT(data_decided, 550000);
}

// The rounding decision: a pair a hair from a midpoint between two doubles,
// with a bound that reaches or does not reach it.
TEST(DecidedRounding, RefusesWhereAMidpointLiesWithinTheBound) {
    struct Case {
        double hi, lo, bound;
        bool decided;
    };
    const double unit = 0x1p-52;  // of 1.x
    const Case cases[] = {
        {1.5, 0, unit / 4, true},
        {1.5, unit / 4, unit / 4 * (1 - 0x1p-22), false},  // within 2^-20 of the midpoint: left to Extended
        {1.5, unit / 4, unit / 8, true},
        {1.5, -unit / 2, 0, false},                      // on the midpoint below
        {1.5, unit / 2 * (1 - 0x1p-10), unit / 2 * 0x1p-9, false},
        {1.0, -unit / 4, unit / 8, false},               // 1's gap below is half the one above
        {1.0, -unit / 8, unit / 16, true},
        {-1.0, unit / 8, unit / 16, true},
        {0.0, 0, 0, false},                              // a zero's sign is left to Extended
        {0x1p-950, 0, 0, false},                         // below the range of the decision
        {0x1p950, 0, 0, false},
        {3.0, 0, std::numeric_limits<double>::quiet_NaN(), false},
    };
    for (const Case& c : cases) {
        double result = 0;
        EXPECT_EQ(decided_double::rounding_if_decided({c.hi, c.lo}, c.bound, result), c.decided)
            << c.hi << " + " << c.lo << " within " << c.bound;
        if (c.decided) {
            EXPECT_EQ(result, c.hi);
        }
    }
}

TEST(DecidedRounding, TakesOnlyInputsWhoseProductsStayNormal) {
    EXPECT_TRUE(decided_double::in_range(0.0));
    EXPECT_TRUE(decided_double::in_range(-0.0));
    EXPECT_TRUE(decided_double::in_range(0x1p-300));
    EXPECT_TRUE(decided_double::in_range(-0x1p300));
    EXPECT_FALSE(decided_double::in_range(0x1p-301));
    EXPECT_FALSE(decided_double::in_range(0x1p301));
    EXPECT_FALSE(decided_double::in_range(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(decided_double::in_range(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(decided_double::in_range(std::numeric_limits<double>::denorm_min()));
}

// The pairs' operations are exact (two_sum, two_product) where they say so.
TEST(DecidedRounding, PairsHoldTheExactSumAndProduct) {
    if constexpr (LDBL_MANT_DIG != 64) GTEST_SKIP() << "needs the x87's long double";
    Inputs in(0x5eed4);
    for (int i = 0; i < 200000; ++i) {
        const double a = std::ldexp(in.uniform(-1, 1), static_cast<int>(in.bits() % 40) - 20);
        const double b = std::ldexp(in.uniform(-1, 1), static_cast<int>(in.bits() % 40) - 20);
        const decided_double::Pair s = decided_double::two_sum(a, b);
        // A sum of two such doubles fits in 64 bits when their exponents are within 10.
        if (std::abs(std::ilogb(a) - std::ilogb(b)) <= 10) {
            EXPECT_EQ(static_cast<long double>(s.hi) + s.lo, static_cast<long double>(a) + b);
        }
        const decided_double::Pair p = decided_double::two_product(a, b);
        EXPECT_EQ(std::fma(a, b, -p.hi), p.lo);
    }
}

}  // namespace
