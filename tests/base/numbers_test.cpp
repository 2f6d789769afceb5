// The one real-to-pixel conversion and the 16-bit wrap.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "base/numbers.h"

namespace {

// One row of the table below. The value is a long double because some rows need more digits than a
// double holds: just under 2^63 a 64-bit significand still has steps of 0.5, so 2^63 - 131079.5 is
// exact there.
struct TruncateCase {
    long double value;
    int16_t expected;
};

class TruncateToInt : public ::testing::TestWithParam<TruncateCase> {};

TEST_P(TruncateToInt, TruncatesTowardZeroAndKeepsLow16Bits) {
    EXPECT_EQ(truncate_to_int(GetParam().value), GetParam().expected) << static_cast<double>(GetParam().value);
}

constexpr long double kInf = std::numeric_limits<long double>::infinity();
constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();

// These cases run under the suite name Table/TruncateToInt, so the plain TEST of suite
// TruncateToInt further down does not clash with them. An expected -32768 arises in two ways: from
// wrapping, as for 32768, and as the one result for NaN, infinities and values outside 64 bits.
INSTANTIATE_TEST_SUITE_P(
    Table, TruncateToInt,
    ::testing::Values(TruncateCase{12.9L, 12}, TruncateCase{-0.5L, 0}, TruncateCase{-1.5L, -1},
                      TruncateCase{0.999999L, 0}, TruncateCase{-0.999999L, 0}, TruncateCase{399.0L, 399},
                      TruncateCase{32767.9L, 32767}, TruncateCase{-32768.9L, -32768},
                      TruncateCase{32768.0L, -32768},      // wraps
                      TruncateCase{70000.0L, 4464},        // 70000 - 65536
                      TruncateCase{-70000.7L, -4464},      // -70000 + 65536
                      TruncateCase{65536.0L + 12.5L, 12},  // only the low 16 bits count
                      TruncateCase{std::ldexp(1.0L, 63), -32768},  // 2^63 does not fit in 64 bits
                      TruncateCase{-std::ldexp(1.0L, 63), 0},      // -2^63 fits: its low bits are 0
                      TruncateCase{std::ldexp(1.0L, 63) - 65536 * 2 - 7.5L, -8},  // 2^63 - 131079.5 fits
                      TruncateCase{1e30L, -32768}, TruncateCase{-1e30L, -32768}, TruncateCase{kInf, -32768},
                      TruncateCase{-kInf, -32768}, TruncateCase{kNaN, -32768}));

TEST(Wrap16, KeepsTheLow16BitsAsSigned) {
    EXPECT_EQ(wrap16(0), 0);
    EXPECT_EQ(wrap16(32767), 32767);
    EXPECT_EQ(wrap16(32768), -32768);
    // -32769 is 0xFFFF7FFF in 32 bits; its low half 0x7FFF reads as 32767.
    EXPECT_EQ(wrap16(-32769), 32767);
    EXPECT_EQ(wrap16(65535), -1);
    EXPECT_EQ(wrap16(65536 + 5), 5);
    EXPECT_EQ(wrap16(-1), -1);
}

}  // namespace

namespace {

// Truncation as defined, by the slow road: trunc in long double, then the low 16 bits.
int16_t reference_truncate(long double value) {
    const long double whole = std::trunc(value);
    // The test is negated so that NaN, which fails both comparisons, also returns here. It must
    // come before the cast, which is undefined outside the range of long long. The lower end is
    // included and the upper is not, since -2^63 fits and 2^63 does not.
    if (!(whole >= -9223372036854775808.0L && whole < 9223372036854775808.0L)) return INT16_MIN;
    return wrap16(static_cast<long long>(whole));
}

// Values next to integers, where rounding to a double would cross them, and
// values of every size, agree with the reference bit for bit.
TEST(TruncateToInt, AgreesWithTheReferenceNearIntegersAndAtEverySize) {
    std::vector<long double> values;
    for (long double n : {0.0L, 1.0L, 2.0L, 12.0L, 399.0L, 32767.0L, 32768.0L, 65536.0L, 1e6L, 4503599627370496.0L,
                          9007199254740991.0L, 9007199254740992.0L, 9007199254740994.0L, 1e17L, 9.2e18L}) {
        for (long double sign : {1.0L, -1.0L}) {
            const long double m = sign * n;
            long double below = m, above = m;
            // Each step moves by one unit in the last place of a long double. Where that type is
            // wider than double, the first value below 12 must give 11, though rounding it to a
            // double first would give 12.
            for (int i = 0; i < 40; ++i) {
                below = std::nextafter(below, -INFINITY);
                above = std::nextafter(above, INFINITY);
                values.push_back(below);
                values.push_back(above);
            }
            values.push_back(m);
            values.push_back(m + 0.5L);
            values.push_back(m - 0.5L);
        }
    }
    std::mt19937_64 random(12345);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int i = 0; i < 200000; ++i) {
        // The remainder is cast to int before 64 is subtracted, so the exponent can go negative:
        // it runs from -64 to 65, from pure fractions to values beyond 64 bits.
        const long double scale = std::ldexp(1.0L, static_cast<int>(random() % 130) - 64);
        // The second term, about 2^-56 of the scale, fills bits below those a double can hold.
        values.push_back(static_cast<long double>(unit(random)) * scale +
                         static_cast<long double>(unit(random)) * scale * 1e-17L);
    }
    values.push_back(std::numeric_limits<long double>::denorm_min());
    values.push_back(-std::numeric_limits<long double>::denorm_min());
    values.push_back(-0.0L);
    // ASSERT stops at the first mismatch, so one fault does not print thousands of failures.
    for (long double v : values) ASSERT_EQ(truncate_to_int(v), reference_truncate(v)) << static_cast<double>(v);
}

}  // namespace
