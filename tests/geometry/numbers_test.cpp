// The one real-to-pixel conversion and the 16-bit wrap.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "driver/numbers.h"

namespace {

// Feeds real numbers to truncate_to_int through a table and whole numbers straight to wrap16, and
// compares the signed 16-bit results. The table runs from values that fit in 16 bits, through
// larger ones that keep just their low 16 bits, to those too big for 64 bits, the infinities and
// NaN, which give -32768.
struct TruncateCase {
    long double value;
    int16_t expected;
};

class TruncateToInt : public ::testing::TestWithParam<TruncateCase> {};

TEST_P(TruncateToInt, TruncatesTowardZeroAndKeepsLow16Bits) {
    // The cast to double affects the failure message alone; the call gets the full long double.
    EXPECT_EQ(truncate_to_int(GetParam().value), GetParam().expected) << static_cast<double>(GetParam().value);
}

constexpr long double kInf = std::numeric_limits<long double>::infinity();
constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();

// In the row for 2^63 - 131079.5, truncation gives 2^63 - 131080, 8 below a multiple of 65536,
// hence -8. Rounded to a double it would be 2^63 - 131072 and give 0.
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
    // -32769 + 65536 = 32767.
    EXPECT_EQ(wrap16(-32769), 32767);
    EXPECT_EQ(wrap16(65535), -1);
    EXPECT_EQ(wrap16(65536 + 5), 5);
    EXPECT_EQ(wrap16(-1), -1);
}

}  // namespace
