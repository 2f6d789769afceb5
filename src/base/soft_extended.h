// The x87's 80-bit extended format (64-bit significand with an explicit
// integer bit, 15-bit exponent) in software, on 64-bit integers, for targets
// whose long double is another format. Every operation rounds to nearest,
// ties to even, at 64 bits, as the x87 does at its default precision:
// infinities, NaNs, signed zeros and subnormals included. So a formula on
// double inputs gives the same bits here as in the x87's long double.
//
// Only canonical encodings occur (every value starts as a double or an
// integer): unnormals, pseudo-NaNs, pseudo-infinities and signalling NaNs
// are never made.
// NaNs: an operation on NaNs gives the one with the larger significand (the
// positive one when they are equal), an invalid operation the
// x87's default NaN (negative, significand 0xC000000000000000).
#pragma once
#include <bit>
#include <cfloat>
#include <cstdint>
#include <cstring>

namespace soft_extended {

// NOTE: __extension__ marks the compiler's 128-bit integers as meant.
__extension__ typedef unsigned __int128 U128;

constexpr int kBias = 16383;
constexpr uint16_t kMaxField = 0x7FFF;  // the exponent field of infinities and NaNs
constexpr uint64_t kIntegerBit = 0x8000000000000000u;
constexpr uint64_t kQuietBit = 0x4000000000000000u;
constexpr uint16_t kSignBit = 0x8000;

// The product of two 64-bit integers, from 32-bit halves: a 128-bit product
// is a library call on 32-bit targets.
constexpr U128 multiply_wide(uint64_t a, uint64_t b) {
    const uint64_t a_low = a & 0xFFFFFFFFu, a_high = a >> 32;
    const uint64_t b_low = b & 0xFFFFFFFFu, b_high = b >> 32;
    const uint64_t low = a_low * b_low;
    const uint64_t middle1 = a_high * b_low;
    const uint64_t middle2 = a_low * b_high;
    const uint64_t high = a_high * b_high;
    const uint64_t cross = (low >> 32) + (middle1 & 0xFFFFFFFFu) + (middle2 & 0xFFFFFFFFu);
    const uint64_t upper = high + (middle1 >> 32) + (middle2 >> 32) + (cross >> 32);
    const uint64_t lower = (cross << 32) | (low & 0xFFFFFFFFu);
    return (static_cast<U128>(upper) << 64) | lower;
}

// (high:low) / divisor and its remainder, for high < divisor and a divisor
// with its top bit set: two quotient digits of 32 bits, each estimated from
// the divisor's upper half and corrected (at most twice), with 64-bit
// divisions only (a 128-bit division is a slow library call on 32-bit targets).
constexpr uint64_t divide_wide(uint64_t high, uint64_t low, uint64_t divisor, uint64_t& remainder) {
    constexpr uint64_t kDigit = 1ull << 32;
    const uint64_t d1 = divisor >> 32, d0 = divisor & 0xFFFFFFFFu;
    const uint64_t n1 = low >> 32, n0 = low & 0xFFFFFFFFu;
    uint64_t q1 = high / d1;
    uint64_t rest = high - q1 * d1;
    while (q1 >= kDigit || q1 * d0 > ((rest << 32) | n1)) {
        --q1;
        rest += d1;
        if (rest >= kDigit) break;
    }
    const uint64_t partial = (high << 32) + n1 - q1 * divisor;  // modulo 2^64: the true value is below the divisor
    uint64_t q0 = partial / d1;
    rest = partial - q0 * d1;
    while (q0 >= kDigit || q0 * d0 > ((rest << 32) | n0)) {
        --q0;
        rest += d1;
        if (rest >= kDigit) break;
    }
    remainder = (partial << 32) + n0 - q0 * divisor;
    return (q1 << 32) | q0;
}

constexpr int leading_zeros(U128 value) {
    const auto high = static_cast<uint64_t>(value >> 64);
    return high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(static_cast<uint64_t>(value));
}

}  // namespace soft_extended

class SoftExtended {
public:
    uint64_t significand = 0;    // with the integer bit (bit 63) explicit
    uint16_t sign_exponent = 0;  // the sign in bit 15, the exponent biased by 16383 below it

    constexpr SoftExtended() = default;
    constexpr SoftExtended(double value) : SoftExtended(from_double(value)) {}
    constexpr SoftExtended(float value) : SoftExtended(from_double(static_cast<double>(value))) {}
    constexpr SoftExtended(int value) : SoftExtended(from_integer(value)) {}
    constexpr SoftExtended(long value) : SoftExtended(from_integer(value)) {}
    constexpr SoftExtended(long long value) : SoftExtended(from_integer(value)) {}

    static constexpr SoftExtended from_bits(uint64_t significand, uint16_t sign_exponent) {
        SoftExtended x;
        x.significand = significand;
        x.sign_exponent = sign_exponent;
        return x;
    }
    static constexpr SoftExtended infinity(bool negative = false) {
        return from_bits(soft_extended::kIntegerBit, static_cast<uint16_t>(soft_extended::kMaxField |
                                                                           (negative ? soft_extended::kSignBit : 0)));
    }
    // The x87's default NaN, the result of an invalid operation.
    static constexpr SoftExtended default_nan() {
        return from_bits(soft_extended::kIntegerBit | soft_extended::kQuietBit,
                         soft_extended::kMaxField | soft_extended::kSignBit);
    }

    constexpr bool negative() const { return (sign_exponent & soft_extended::kSignBit) != 0; }
    constexpr uint16_t field() const { return sign_exponent & soft_extended::kMaxField; }
    constexpr bool is_nan() const { return field() == soft_extended::kMaxField && (significand << 1) != 0; }
    constexpr bool is_infinite() const { return field() == soft_extended::kMaxField && (significand << 1) == 0; }
    constexpr bool is_zero() const { return field() == 0 && significand == 0; }

    // Rounded to nearest, ties to even; NaNs keep their sign and the top of their payload.
    explicit constexpr operator double() const { return to_double(); }
    // Truncated toward zero, for finite values whose truncation fits in 63 bits.
    // Others give the x87's "integer indefinite", the most negative integer.
    explicit constexpr operator long long() const {
        if (is_zero() || field() < soft_extended::kBias) return 0;
        const int shift = 63 - (field() - soft_extended::kBias);
        if (shift <= 0) return static_cast<long long>(soft_extended::kIntegerBit);
        const uint64_t magnitude = significand >> shift;
        return negative() ? static_cast<long long>(0 - magnitude) : static_cast<long long>(magnitude);
    }

    constexpr SoftExtended operator-() const {
        return from_bits(significand, static_cast<uint16_t>(sign_exponent ^ soft_extended::kSignBit));
    }

    friend constexpr SoftExtended operator+(const SoftExtended& a, const SoftExtended& b) { return add(a, b, false); }
    friend constexpr SoftExtended operator-(const SoftExtended& a, const SoftExtended& b) { return add(a, b, true); }
    friend constexpr SoftExtended operator*(const SoftExtended& a, const SoftExtended& b) { return multiply(a, b); }
    friend constexpr SoftExtended operator/(const SoftExtended& a, const SoftExtended& b) { return divide(a, b); }
    constexpr SoftExtended& operator+=(const SoftExtended& b) { return *this = *this + b; }
    constexpr SoftExtended& operator-=(const SoftExtended& b) { return *this = *this - b; }
    constexpr SoftExtended& operator*=(const SoftExtended& b) { return *this = *this * b; }
    constexpr SoftExtended& operator/=(const SoftExtended& b) { return *this = *this / b; }

    // Unordered (a NaN on either side) compares false, but for !=; -0 == +0.
    friend constexpr bool operator<(const SoftExtended& a, const SoftExtended& b) {
        if (a.is_nan() || b.is_nan()) return false;
        if (a.negative() != b.negative()) return a.negative() && !(a.is_zero() && b.is_zero());
        // The same sign: canonical encodings order as their magnitudes.
        const bool smaller = a.field() < b.field() || (a.field() == b.field() && a.significand < b.significand);
        const bool larger = a.field() > b.field() || (a.field() == b.field() && a.significand > b.significand);
        return a.negative() ? larger : smaller;
    }
    friend constexpr bool operator>(const SoftExtended& a, const SoftExtended& b) { return b < a; }
    friend constexpr bool operator<=(const SoftExtended& a, const SoftExtended& b) {
        return !a.is_nan() && !b.is_nan() && !(b < a);
    }
    friend constexpr bool operator>=(const SoftExtended& a, const SoftExtended& b) { return b <= a; }
    friend constexpr bool operator==(const SoftExtended& a, const SoftExtended& b) {
        if (a.is_nan() || b.is_nan()) return false;
        return (a.is_zero() && b.is_zero()) || (a.significand == b.significand && a.sign_exponent == b.sign_exponent);
    }
    friend constexpr bool operator!=(const SoftExtended& a, const SoftExtended& b) { return !(a == b); }

    // a - b of two doubles, rounded once, as SoftExtended(a) - SoftExtended(b).
    // NOTE: most such differences are exact in a double (the listed and the
    // surface's coordinates lie close): when the rounding error of the double
    // difference (Knuth's two-sum, exact for finite doubles) is 0, that
    // difference is the result, with no extended arithmetic.
    static constexpr SoftExtended difference(double a, double b) {
        const double s = a - b;
        const double b_virtual = s - a;
        const double error = (a - (s - b_virtual)) + (-b - b_virtual);
        // Finite and exact (a zero takes its sign by the same rules in both).
        if (error == 0 && s - s == 0) return SoftExtended(s);
        return SoftExtended(a) - SoftExtended(b);
    }

    constexpr SoftExtended absolute() const {
        return from_bits(significand, static_cast<uint16_t>(sign_exponent & soft_extended::kMaxField));
    }
    // Rounded toward zero to an integer; NaNs, infinities and zeros as they are.
    constexpr SoftExtended truncated() const {
        if (field() == soft_extended::kMaxField || is_zero()) return *this;
        if (field() < soft_extended::kBias) return from_bits(0, sign_exponent & soft_extended::kSignBit);
        const int fraction_bits = 63 - (field() - soft_extended::kBias);
        if (fraction_bits <= 0) return *this;
        return from_bits(significand & ~((uint64_t{1} << fraction_bits) - 1), sign_exponent);
    }

private:
    // A finite nonzero value as significand * 2^(exponent - 63), the significand's top bit set.
    struct Unpacked {
        uint64_t significand;
        int exponent;
    };
    constexpr Unpacked unpack() const {
        if (field() != 0) return {significand, field() - soft_extended::kBias};
        const int shift = std::countl_zero(significand);
        return {significand << shift, 1 - soft_extended::kBias - shift};
    }

    static constexpr SoftExtended from_double(double value) {
        const auto bits = std::bit_cast<uint64_t>(value);
        const auto sign = static_cast<uint16_t>((bits >> 63) << 15);
        const auto field = static_cast<int>((bits >> 52) & 0x7FF);
        const uint64_t fraction = bits & 0xFFFFFFFFFFFFFu;
        if (field == 0x7FF) {
            if (fraction == 0) return infinity(sign != 0);
            return from_bits(soft_extended::kIntegerBit | soft_extended::kQuietBit | (fraction << 11),
                             soft_extended::kMaxField | sign);
        }
        if (field == 0) {
            if (fraction == 0) return from_bits(0, sign);
            const int shift = std::countl_zero(fraction);
            return from_bits(fraction << shift, static_cast<uint16_t>((soft_extended::kBias - 1011 - shift) | sign));
        }
        return from_bits(soft_extended::kIntegerBit | (fraction << 11),
                         static_cast<uint16_t>((field + soft_extended::kBias - 1023) | sign));
    }

    static constexpr SoftExtended from_integer(long long value) {
        if (value == 0) return {};
        const bool sign = value < 0;
        const uint64_t magnitude = sign ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
        const int shift = std::countl_zero(magnitude);
        return from_bits(magnitude << shift,
                         static_cast<uint16_t>((soft_extended::kBias + 63 - shift) | (sign ? soft_extended::kSignBit : 0)));
    }

    constexpr double to_double() const {
        const uint64_t sign = static_cast<uint64_t>(negative()) << 63;
        if (field() == soft_extended::kMaxField) {
            if ((significand << 1) == 0) return std::bit_cast<double>(sign | 0x7FF0000000000000u);
            return std::bit_cast<double>(sign | 0x7FF8000000000000u | ((significand >> 11) & 0xFFFFFFFFFFFFFu));
        }
        if (is_zero()) return std::bit_cast<double>(sign);
        const Unpacked x = unpack();
        const int biased = x.exponent + 1023;
        if (biased >= 0x7FF) return std::bit_cast<double>(sign | 0x7FF0000000000000u);
        if (biased >= 1) {
            uint64_t kept = x.significand >> 11;
            const uint64_t rest = x.significand & 0x7FF;
            if (rest > 0x400 || (rest == 0x400 && (kept & 1))) ++kept;
            // A carry out of the 53 bits lands in the exponent field, as it should.
            return std::bit_cast<double>(sign | ((static_cast<uint64_t>(biased - 1) << 52) + kept));
        }
        // A subnormal double: its units are 2^-1074; a carry gives the smallest normal.
        const int shift = 12 - biased;
        if (shift > 64) return std::bit_cast<double>(sign);
        if (shift == 64) return std::bit_cast<double>(sign | (x.significand > soft_extended::kIntegerBit ? 1 : 0));
        uint64_t kept = x.significand >> shift;
        const uint64_t rest = x.significand & ((uint64_t{1} << shift) - 1);
        const uint64_t half = uint64_t{1} << (shift - 1);
        if (rest > half || (rest == half && (kept & 1))) ++kept;
        return std::bit_cast<double>(sign | kept);
    }

    // (high * 2^64 + low) * 2^exponent, rounded to the format (not zero).
    // NOTE: in 64-bit words: a 128-bit shift by a variable count is a library
    // call on 32-bit targets. Only a subnormal result takes the 128-bit path.
    // Inlined into each operation (about 2 % of the page's time).
    [[gnu::always_inline]] static constexpr SoftExtended round_pack(bool sign, int exponent, uint64_t high,
                                                                      uint64_t low) {
        if (high == 0) {
            high = low;
            low = 0;
            exponent -= 64;
        }
        const int shift = std::countl_zero(high);
        if (shift != 0) {
            high = (high << shift) | (low >> (64 - shift));
            low <<= shift;
            exponent -= shift;
        }
        // Now (high . low) / 2^127 * 2^(exponent + 127), high's top bit set.
        int biased = exponent + 127 + soft_extended::kBias;
        if (biased >= 1) {
            if (low > soft_extended::kIntegerBit || (low == soft_extended::kIntegerBit && (high & 1))) {
                if (++high == 0) {
                    high = soft_extended::kIntegerBit;
                    ++biased;
                }
            }
            if (biased >= soft_extended::kMaxField) return infinity(sign);
            return from_bits(high, static_cast<uint16_t>(biased | (sign ? soft_extended::kSignBit : 0)));
        }
        return round_subnormal(sign, biased, (static_cast<soft_extended::U128>(high) << 64) | low);
    }

    // value (top bit set) / 2^127 * 2^(biased - 16383), below the normal range:
    // in units of 2^-16445; a carry into bit 63 makes the smallest normal.
    static constexpr SoftExtended round_subnormal(bool sign, int biased, soft_extended::U128 value) {
        using soft_extended::U128;
        const uint16_t sign_bit = sign ? soft_extended::kSignBit : 0;
        const int drop = 64 + (1 - biased);
        if (drop > 128) return from_bits(0, sign_bit);
        if (drop == 128) return from_bits(value > (U128{1} << 127) ? 1 : 0, sign_bit);
        auto kept = static_cast<uint64_t>(value >> drop);
        const U128 rest = value & ((U128{1} << drop) - 1);
        const U128 half = U128{1} << (drop - 1);
        if (rest > half || (rest == half && (kept & 1))) ++kept;
        return from_bits(kept, static_cast<uint16_t>((kept >> 63) | sign_bit));
    }

    // The NaN an operation on a NaN gives: the quiet one with the larger significand.
    static constexpr SoftExtended nan_of(const SoftExtended& a, const SoftExtended& b) {
        SoftExtended chosen = a;
        if (!a.is_nan() || (b.is_nan() && (b.significand > a.significand ||
                                           (b.significand == a.significand && !b.negative()))))
            chosen = b;
        chosen.significand |= soft_extended::kQuietBit;
        return chosen;
    }

    static constexpr SoftExtended add(const SoftExtended& a, const SoftExtended& operand, bool subtract) {
        // A NaN operand comes out as it went in, its sign unchanged by a subtraction.
        if (a.is_nan() || operand.is_nan()) return nan_of(a, operand);
        SoftExtended b = operand;
        if (subtract) b.sign_exponent ^= soft_extended::kSignBit;
        if (a.field() == soft_extended::kMaxField || b.field() == soft_extended::kMaxField) {
            if (a.is_infinite() && b.is_infinite() && a.negative() != b.negative()) return default_nan();
            return a.is_infinite() ? a : b;
        }
        if (a.is_zero()) {
            if (b.is_zero()) return from_bits(0, (a.negative() && b.negative()) ? soft_extended::kSignBit : 0);
            return b;
        }
        if (b.is_zero()) return a;
        Unpacked x = a.unpack(), y = b.unpack();
        bool sign = a.negative();
        const bool same_sign = a.negative() == b.negative();
        if (x.exponent < y.exponent || (x.exponent == y.exponent && x.significand < y.significand)) {
            const Unpacked t = x;
            x = y;
            y = t;
            sign = b.negative();
        }
        // a = (x.significand * 2^64) * 2^(x.exponent - 127); b's significand
        // shifted right by the distance into (high, low), the bits shifted
        // out of low kept as a sticky bit: they lie 64 bits below the rounding.
        const int distance = x.exponent - y.exponent;
        uint64_t high = 0, low = 0;
        if (distance == 0) {
            high = y.significand;
        } else if (distance < 64) {
            high = y.significand >> distance;
            low = y.significand << (64 - distance);
        } else if (distance == 64) {
            low = y.significand;
        } else if (distance < 128) {
            low = (y.significand >> (distance - 64)) | ((y.significand << (128 - distance)) != 0 ? 1 : 0);
        } else {
            low = 1;
        }
        int exponent = x.exponent - 127;
        if (same_sign) {
            high += x.significand;
            if (high < x.significand) {  // a carry out: one bit right, the lost bit kept as sticky
                low = (low >> 1) | (low & 1) | (high << 63);
                high = (high >> 1) | soft_extended::kIntegerBit;
                ++exponent;
            }
        } else {
            const uint64_t borrow = low != 0 ? 1 : 0;
            low = 0 - low;
            high = x.significand - high - borrow;
            if (high == 0 && low == 0) return {};  // an exact cancellation is +0
        }
        return round_pack(sign, exponent, high, low);
    }

    static constexpr SoftExtended multiply(const SoftExtended& a, const SoftExtended& b) {
        const bool sign = a.negative() != b.negative();
        if (a.field() == soft_extended::kMaxField || b.field() == soft_extended::kMaxField) {
            if (a.is_nan() || b.is_nan()) return nan_of(a, b);
            if (a.is_zero() || b.is_zero()) return default_nan();
            return infinity(sign);
        }
        if (a.is_zero() || b.is_zero()) return from_bits(0, sign ? soft_extended::kSignBit : 0);
        const Unpacked x = a.unpack(), y = b.unpack();
        const soft_extended::U128 product = soft_extended::multiply_wide(x.significand, y.significand);
        return round_pack(sign, x.exponent + y.exponent - 126, static_cast<uint64_t>(product >> 64),
                          static_cast<uint64_t>(product));
    }

    static constexpr SoftExtended divide(const SoftExtended& a, const SoftExtended& b) {
        const bool sign = a.negative() != b.negative();
        if (a.is_nan() || b.is_nan()) return nan_of(a, b);
        if (a.is_infinite()) return b.is_infinite() ? default_nan() : infinity(sign);
        if (b.is_infinite()) return from_bits(0, sign ? soft_extended::kSignBit : 0);
        if (b.is_zero()) return a.is_zero() ? default_nan() : infinity(sign);
        if (a.is_zero()) return from_bits(0, sign ? soft_extended::kSignBit : 0);
        const Unpacked x = a.unpack(), y = b.unpack();
        // 64 quotient bits with the top one set, then 64 more and a sticky bit.
        const bool halve = x.significand >= y.significand;
        uint64_t remainder = 0;
        const uint64_t quotient = halve ? soft_extended::divide_wide(x.significand >> 1, x.significand << 63,
                                                                     y.significand, remainder)
                                        : soft_extended::divide_wide(x.significand, 0, y.significand, remainder);
        uint64_t rest = 0;
        uint64_t below = 0;
        if (remainder != 0) {
            below = soft_extended::divide_wide(remainder, 0, y.significand, rest);
            below |= rest != 0 ? 1 : 0;
        }
        return round_pack(sign, x.exponent - y.exponent - 128 + (halve ? 1 : 0), quotient, below);
    }
};

// The same value in IEEE quad's bits: the same exponent range and bias, the
// significand without its integer bit widened to quad's 112-bit fraction (a
// subnormal, exponent field 0, is one of quad's, with the same field).
constexpr soft_extended::U128 soft_extended_quad_bits(const SoftExtended& x) {
    const soft_extended::U128 fraction = static_cast<soft_extended::U128>(x.significand & ~soft_extended::kIntegerBit)
                                         << 49;
    return (static_cast<soft_extended::U128>(x.sign_exponent) << 112) | fraction;
}

// The value as this target's long double, exactly: the x87 format itself, or IEEE quad.
inline long double soft_extended_as_long_double(const SoftExtended& x) {
    long double result = 0;
#if LDBL_MANT_DIG == 64
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &x.significand, sizeof x.significand);
    std::memcpy(bytes + sizeof x.significand, &x.sign_exponent, sizeof x.sign_exponent);
    std::memcpy(&result, bytes, sizeof result);
#elif LDBL_MANT_DIG == 113
    const soft_extended::U128 bits = soft_extended_quad_bits(x);
    static_assert(sizeof bits == sizeof result);
    std::memcpy(&result, &bits, sizeof result);
#else
#error "no exact long double for the x87's format on this target"
#endif
    return result;
}

// The smallest value not below 10^-k, for k from 1 to 19. NOTE: 10^-k =
// 2^s / n with n = 10^k shifted left by s to set its top bit; 2^127 / n lies
// strictly between 2^63 and 2^64 and is never whole (n has a factor 5), so
// the significand is its floor plus one.
inline SoftExtended soft_extended_at_or_above_tenth_power(int k) {
    uint64_t power = 1;
    for (int i = 0; i < k; ++i) power *= 10;
    const int s = std::countl_zero(power);
    uint64_t remainder = 0;
    uint64_t significand = soft_extended::divide_wide(uint64_t{1} << 63, 0, power << s, remainder) + 1;
    int field = soft_extended::kBias + s - 64;
    if (significand == 0) {  // the floor was all ones
        significand = soft_extended::kIntegerBit;
        ++field;
    }
    return SoftExtended::from_bits(significand, static_cast<uint16_t>(field));
}
