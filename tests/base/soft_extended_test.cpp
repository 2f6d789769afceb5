// The software 80-bit format against the x87's own long double, bit for bit,
// on millions of operands: random values of every class, values of the
// formulas' sizes, near neighbours (cancellation), the ends of the exponent
// range (overflow, subnormals) and the special values.
#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/extended.h"
#include "base/soft_extended.h"

#if LDBL_MANT_DIG == 64

namespace {

long double hardware(const SoftExtended& x) { return soft_extended_as_long_double(x); }

// The significand takes the first 8 bytes of a long double and the sign and exponent the next 2.
// What follows is padding without defined content, so it is never copied into the result.
SoftExtended software(long double x) {
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &x, sizeof x);
    SoftExtended s;
    std::memcpy(&s.significand, bytes, sizeof s.significand);
    std::memcpy(&s.sign_exponent, bytes + sizeof s.significand, sizeof s.sign_exponent);
    return s;
}

std::string text(const SoftExtended& x) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04x:%016" PRIx64 " (%La)", x.sign_exponent, x.significand, hardware(x));
    return buffer;
}

// Comparing fields instead of values makes +0 differ from -0 and lets two NaNs agree only when
// sign and payload agree, which == on the values cannot do.
bool same_bits(const SoftExtended& a, const SoftExtended& b) {
    return a.significand == b.significand && a.sign_exponent == b.sign_exponent;
}

uint64_t double_bits(double x) {
    uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// Operands of one class or another, from a fixed seed.
class Operands {
public:
    // Each draw advances the one generator, so adding, removing or reordering draws changes the
    // later operands of the same test.
    explicit Operands(uint64_t seed) : random_(seed) {}

    // A remainder of 1 has no case of its own and goes to small_double(). The classes overlap:
    // case 2 can also give a subnormal, an infinity or a NaN.
    SoftExtended next() {
        switch (random_() % 9) {
            case 0: return from_double_bits(random_());                   // any double: NaNs, subnormals, ...
            case 2: return canonical(static_cast<uint16_t>(random_() % 0x8000));  // any exponent
            case 3: return canonical(static_cast<uint16_t>(random_() % 80));      // subnormal and just above
            case 4: return canonical(static_cast<uint16_t>(0x7FFF - 1 - random_() % 80));  // near overflow
            case 5: return canonical(static_cast<uint16_t>(16383 - 70 + random_() % 140));  // near 1
            case 6: return special();
            case 7: return SoftExtended(static_cast<long long>(random_()) >> (random_() % 64));
            case 8: return few_bits();
            default: return small_double();
        }
    }
    // A neighbour of x: the same value with its last few bits or its exponent changed.
    SoftExtended near(const SoftExtended& x) {
        SoftExtended y = x;
        if (random_() % 2) y.sign_exponent ^= soft_extended::kSignBit;
        if (y.field() != 0 && y.field() != soft_extended::kMaxField) {
            // The mask covers the low 0 to 63 bits: a draw of 4 gives 0xF and changes at most the
            // last four bits, a draw of 0 changes nothing. The integer bit, bit 63, stays outside
            // it.
            y.significand ^= random_() & ((uint64_t{1} << (random_() % 64)) - 1);
            y.significand |= soft_extended::kIntegerBit;
            const int step = static_cast<int>(random_() % 5) - 2;
            const int field = y.field() + step;
            // A step that would leave the normal range is dropped: from field 1 a step of -1 gives
            // 0, so the old exponent stays.
            if (field >= 1 && field < soft_extended::kMaxField)
                y.sign_exponent = static_cast<uint16_t>((y.sign_exponent & soft_extended::kSignBit) | field);
        }
        return y;
    }
    uint64_t bits() { return random_(); }

private:
    SoftExtended from_double_bits(uint64_t bits) { return SoftExtended(std::bit_cast<double>(bits)); }
    // Doubles of the sizes the formulas see: sines, coordinates, tolerances.
    SoftExtended small_double() {
        // With a scale of 2^-30 to 2^9, magnitudes stay at or below 8192. How draws become reals
        // is up to the standard library, so these operands can differ between libraries despite
        // the fixed seed.
        std::uniform_real_distribution<double> real(-16.0, 16.0);
        const double scale = std::ldexp(1.0, static_cast<int>(random_() % 40) - 30);
        return SoftExtended(real(random_) * scale);
    }
    // A canonical encoding with the given exponent field and a random sign.
    SoftExtended canonical(uint16_t field) {
        uint64_t significand = random_();
        if (random_() % 4 == 0) significand &= ~((uint64_t{1} << (random_() % 64)) - 1);  // trailing zeros
        if (field == soft_extended::kMaxField) {
            significand |= soft_extended::kIntegerBit | soft_extended::kQuietBit;  // a quiet NaN, or infinity
            // Half of these become infinity, whose significand is the integer bit alone. The
            // others keep the quiet bit, so no signalling NaN comes from here.
            if (random_() % 2) significand = soft_extended::kIntegerBit;
        } else if (field == 0) {
            // Field 0 with the integer bit clear is a subnormal. The shift spreads its leading bit
            // over the width, and a shift of 63 leaves nothing, so a zero can come out.
            significand &= ~soft_extended::kIntegerBit;
            significand >>= random_() % 64;
        } else {
            significand |= soft_extended::kIntegerBit;
        }
        const uint16_t sign = random_() % 2 ? soft_extended::kSignBit : 0;
        return SoftExtended::from_bits(significand, static_cast<uint16_t>(field | sign));
    }
    SoftExtended few_bits() {
        // Significands of one or two bits, whose sums and products sit on ties.
        uint64_t significand = soft_extended::kIntegerBit;
        if (random_() % 2) significand |= uint64_t{1} << (random_() % 63);
        // Exponents of -66 to 65 let one operand reach the other's rounding position: 1 + 2^-64
        // lies halfway between 1 and 1 + 2^-63, and rounding to even gives 1.
        const auto field = static_cast<uint16_t>(16383 - 66 + random_() % 132);
        const uint16_t sign = random_() % 2 ? soft_extended::kSignBit : 0;
        return SoftExtended::from_bits(significand, static_cast<uint16_t>(field | sign));
    }
    SoftExtended special() {
        const uint16_t sign = random_() % 2 ? soft_extended::kSignBit : 0;
        switch (random_() % 6) {
            case 0: return SoftExtended::from_bits(0, sign);
            case 1: return SoftExtended::from_bits(soft_extended::kIntegerBit, soft_extended::kMaxField | sign);
            case 2:  // a quiet NaN, any payload
                return SoftExtended::from_bits(soft_extended::kIntegerBit | soft_extended::kQuietBit | (random_() >> 2),
                                               soft_extended::kMaxField | sign);
            case 3: return SoftExtended::from_bits(1, sign);                         // the smallest subnormal
            case 4: return SoftExtended::from_bits(~uint64_t{0}, 0x7FFE | sign);     // the largest finite
            default: return SoftExtended::from_bits(soft_extended::kIntegerBit, 1 | sign);  // the smallest normal
        }
    }

    std::mt19937_64 random_;
};

constexpr int kPairs = 3000000;

// Each operation runs in software and on long doubles with the same bits, and the encodings are
// compared. The limit of 10 failures is tested between pairs, so the pair that reaches it is still
// finished and the count may end higher.
TEST(SoftExtended, ArithmeticIsTheX87sBitForBit) {
    Operands operands(20261231);
    int failures = 0;
    for (int i = 0; i < kPairs && failures < 10; ++i) {
        const SoftExtended a = operands.next();
        // Every third pair is a value and its neighbour, so that leading bits can cancel;
        // independent draws would seldom lie that close.
        const SoftExtended b = i % 3 == 0 ? operands.near(a) : operands.next();
        const long double x = hardware(a), y = hardware(b);
        const struct {
            const char* name;
            SoftExtended soft;
            long double hard;
        } results[] = {{"+", a + b, x + y}, {"-", a - b, x - y}, {"*", a * b, x * y}, {"/", a / b, x / y}};
        for (const auto& r : results) {
            if (!same_bits(r.soft, software(r.hard))) {
                ADD_FAILURE() << text(a) << " " << r.name << " " << text(b) << ": " << text(r.soft) << ", the x87 gives "
                              << text(software(r.hard));
                ++failures;
            }
        }
        // Both arrays use the same order, and a failure prints the index: comparison 4 is ==. With
        // a NaN operand just != is true.
        const bool soft_compared[] = {a < b, a > b, a <= b, a >= b, a == b, a != b};
        const bool hard_compared[] = {x < y, x > y, x <= y, x >= y, x == y, x != y};
        for (int c = 0; c < 6; ++c) {
            if (soft_compared[c] != hard_compared[c]) {
                ADD_FAILURE() << "comparison " << c << " of " << text(a) << " and " << text(b);
                ++failures;
            }
        }
    }
}

TEST(SoftExtended, ConversionsAndRoundingAreTheX87s) {
    Operands operands(4242);
    int failures = 0;
    for (int i = 0; i < kPairs && failures < 10; ++i) {
        const SoftExtended a = operands.next();
        const long double x = hardware(a);
        // To double and back from a double (every double, NaNs' payloads included).
        const double soft_double = static_cast<double>(a), hard_double = static_cast<double>(x);
        if (double_bits(soft_double) != double_bits(hard_double)) {
            ADD_FAILURE() << text(a) << " to double: " << soft_double << ", the x87 gives " << hard_double;
            ++failures;
        }
        // The difference of two doubles, by its own path: any two, and close ones.
        const double p = static_cast<double>(a);
        // Even rounds set q to p times 1 + 2^-k or 1 - 2^-k, with k from 0 to 59. At k = 52 the
        // two are within a few units in the last place; from k = 54 on the factor rounds to 1 and
        // finite values differ by zero. At k = 0, q is 2p or zero.
        const double q = i % 2 ? static_cast<double>(operands.next())
                               : p * (1 + std::ldexp(i % 4 == 0 ? 1.0 : -1.0, -static_cast<int>(operands.bits() % 60)));
        if (!same_bits(SoftExtended::difference(p, q), software(static_cast<long double>(p) - static_cast<long double>(q)))) {
            ADD_FAILURE() << "the difference of " << std::hexfloat << p << " and " << q;
            ++failures;
        }
        const double d = std::bit_cast<double>(operands.bits());
        if (!same_bits(SoftExtended(d), software(static_cast<long double>(d)))) {
            ADD_FAILURE() << "from the double " << std::hexfloat << d;
            ++failures;
        }
        const auto integer = static_cast<long long>(operands.bits()) >> (operands.bits() % 64);
        if (!same_bits(SoftExtended(integer), software(static_cast<long double>(integer)))) {
            ADD_FAILURE() << "from the integer " << integer;
            ++failures;
        }
        if (!same_bits(a.truncated(), software(std::trunc(x))) || !same_bits(a.absolute(), software(std::fabs(x))) ||
            !same_bits(-a, software(-x)) || a.is_nan() != std::isnan(x) || a.is_infinite() != std::isinf(x)) {
            ADD_FAILURE() << "trunc, fabs, minus or class of " << text(a);
            ++failures;
        }
        const long double whole = std::trunc(x);
        // Converting a value outside the range of long long is undefined in C++, so such values
        // are skipped; a NaN fails both tests and is skipped as well. The strict lower bound
        // leaves out -2^63 itself.
        if (whole > -9223372036854775808.0L && whole < 9223372036854775808.0L &&
            static_cast<long long>(a) != static_cast<long long>(x)) {
            ADD_FAILURE() << "to long long: " << text(a);
            ++failures;
        }
    }
}

TEST(SoftExtended, ConstantsAreTheX87s) {
    // Every double and integer constant the formulas use, and the edges of the formats.
    const double doubles[] = {0.0, -0.0, 0.1, 0.5, 1.0, 2.0, 4.0, 5.0, 15.0, 0x1p-1022, 0x1p-1074, 0x1.fffffffffffffp+1023,
                              std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::signaling_NaN(), 9223372036854775808.0};
    for (const double d : doubles)
        EXPECT_TRUE(same_bits(SoftExtended(d), software(static_cast<long double>(d)))) << std::hexfloat << d;
    EXPECT_TRUE(same_bits(SoftExtended(5.0f), software(5.0L)));
    // The lowest value of a signed type has a magnitude that type cannot hold: 32768 is one more
    // than the largest int16_t. The same goes for the long long minimum below.
    EXPECT_TRUE(same_bits(SoftExtended(static_cast<int16_t>(-32768)), software(-32768.0L)));
    EXPECT_TRUE(same_bits(SoftExtended(std::numeric_limits<long long>::min()),
                          software(static_cast<long double>(std::numeric_limits<long long>::min()))));
    EXPECT_TRUE(same_bits(SoftExtended::infinity(), software(std::numeric_limits<long double>::infinity())));
    // 0/0 gives the x87's default NaN.
    const volatile long double zero = 0;
    EXPECT_TRUE(same_bits(SoftExtended::default_nan(), software(zero / zero)));
    constexpr SoftExtended kTenth = 0.1;  // usable in constant expressions
    EXPECT_TRUE(same_bits(kTenth, software(static_cast<long double>(0.1))));
}

TEST(SoftExtended, TenthPowerBoundsAreTheUpwardReadings) {
    const int old_rounding = std::fegetround();
    // Here strtold follows the rounding mode and gives the smallest long double not below 10^-k.
    // No such power is exact in binary, so the bound lies strictly above it.
    std::fesetround(FE_UPWARD);
    for (int k = 1; k <= 19; ++k) {
        const long double upward = std::strtold(("1e-" + std::to_string(k)).c_str(), nullptr);
        EXPECT_TRUE(same_bits(soft_extended_at_or_above_tenth_power(k), software(upward))) << "10^-" << k;
    }
    // The rounding mode outlives the test, so leaving it upward would change the arithmetic of
    // tests that run later. The checks above are EXPECTs, which do not return early, so this line
    // is reached.
    std::fesetround(old_rounding);
    // And the native Extended's, the one function both builds call.
    for (int k = 1; k <= 12; ++k)
        EXPECT_TRUE(same_bits(soft_extended_at_or_above_tenth_power(k), software(extended_at_or_above_tenth_power(k))));
}

TEST(SoftExtended, QuadBitsAreTheSameValue) {
    // The web build prints through IEEE quad; here GCC's __float128 is that format.
    Operands operands(77);
    for (int i = 0; i < 200000; ++i) {
        const SoftExtended a = operands.next();
        const soft_extended::U128 bits = soft_extended_quad_bits(a);
        __float128 quad = 0;
        std::memcpy(&quad, &bits, sizeof quad);
        // Quad has the same exponent range and a longer significand, 113 bits against 64, so
        // widening is exact, subnormals included.
        const __float128 widened = static_cast<__float128>(hardware(a));
        if (a.is_nan()) {
            ASSERT_TRUE(quad != quad) << text(a);
        } else {
            soft_extended::U128 widened_bits = 0;
            std::memcpy(&widened_bits, &widened, sizeof widened_bits);
            ASSERT_TRUE(widened_bits == bits) << text(a);
        }
    }
}

}  // namespace

#endif
