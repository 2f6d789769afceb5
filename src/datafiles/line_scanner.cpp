// The "%f" field scanner: finds the extent of a real the way the standard
// scanner consumes it, then converts that text once, straight to float; and the
// data line scanner of the intersection point file built on it.
#include "datafiles/line_scanner.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <system_error>

namespace {

inline bool is_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Every integer up to 2^24 is exact in a float.
constexpr uint64_t kExactFloatInteger = 1ull << 24;
// 10^0 to 10^10, each exact in a float.
constexpr float kPowersOfTen[11] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

// True when the real written in [begin, end) (digits with at most one '.')
// times ten to the power exponent is at least 1 in magnitude. Used only to tell
// overflow from underflow once the conversion has reported that the value is
// out of range (then it lies far from 1).
bool magnitude_at_least_one(const char* begin, const char* end, long exponent) {
    const char* point = end;
    const char* first_significant = nullptr;
    for (const char* q = begin; q < end; ++q) {
        if (*q == '.') point = q;
        else if (*q != '0' && first_significant == nullptr) first_significant = q;
    }
    if (first_significant == nullptr) return false;  // all zeros: the value is zero
    // Power of ten of the first significant digit.
    const long leading = first_significant < point ? (point - first_significant) - 1 : -(first_significant - point);
    return leading + exponent >= 0;
}

// The full conversion of the real text[0, end), which has its mantissa at
// [mantissa, mantissa_end) and the given exponent (0 when none), rounded once
// to float. Out of range, the correctly rounded value is an infinity or a zero
// (denormals are in range); the standard scanner stores that value.
float convert_long_way(const char* text, const char* end, const char* mantissa, const char* mantissa_end,
                       long exponent, bool negative) {
    float value = 0.0f;
    const std::from_chars_result result = std::from_chars(text, end, value);
    if (result.ec == std::errc::result_out_of_range) {
        value = magnitude_at_least_one(mantissa, mantissa_end, exponent) ? std::numeric_limits<float>::infinity()
                                                                          : 0.0f;
        if (negative) value = -value;
    }
    return value;
}

// One "%f" (see scan_float_field), kept in this file so that the line scanner
// below has it inline (the compiler does not inline it unasked).
[[gnu::always_inline]] inline int scan_float(const char*& p, float& out) {
    skip_scan_space(p);
    if (*p == '\0') return kFieldInputEnd;

    const char* q = p;
    const bool negative = *q == '-';
    q += negative || *q == '+';
    // NOTE: the standard scanner of this platform also reads hexadecimal reals
    // ("0x1p3"); this system's never did: it reads the 0 as a number and stops
    // at the x, which then fits nothing that follows in the format.
    if (q[0] == '0' && (q[1] == 'x' || q[1] == 'X')) {
        p = q + 1;
        out = negative ? -0.0f : 0.0f;
        return kFieldConverted;
    }

    // The digits are also gathered into an integer; it is used only when there
    // are at most 19 of them, so it cannot overflow then.
    uint64_t digits = 0;
    const char* mantissa = q;
    for (; is_digit(*q); ++q) digits = digits * 10 + static_cast<uint64_t>(*q - '0');
    const long int_digits = q - mantissa;
    long frac_digits = 0;
    if (*q == '.') {
        ++q;
        const char* first_frac_digit = q;
        for (; is_digit(*q); ++q) digits = digits * 10 + static_cast<uint64_t>(*q - '0');
        frac_digits = q - first_frac_digit;
    }
    if (int_digits + frac_digits == 0) {
        // A sign or a point alone (or inf, nan, other text): nothing to convert.
        p = q;
        return kFieldMismatch;
    }
    const char* mantissa_end = q;
    const char* number_end = q;
    long exponent = 0;  // stays 0 when no digit follows the marker
    if (*q == 'e' || *q == 'E') {
        // The standard scanner takes the exponent marker and its sign even when no
        // digit follows; the value is then that of the mantissa alone.
        ++q;
        bool exponent_negative = false;
        if (*q == '+' || *q == '-') {
            exponent_negative = *q == '-';
            ++q;
        }
        if (is_digit(*q)) {
            while (is_digit(*q)) {
                if (exponent < 100000000) exponent = exponent * 10 + (*q - '0');
                ++q;
            }
            if (exponent_negative) exponent = -exponent;
            number_end = q;
        }
    }
    p = q;

    // NOTE: when the digits form an integer w of at most 2^24 and the power of
    // ten is within 10 either way, both w and the power are exact floats and one
    // IEEE multiplication or division rounds the exact value once: the correctly
    // rounded result, the same as the full conversion's, found much faster.
    const long power = exponent - frac_digits;
    if (int_digits + frac_digits <= 19 && digits <= kExactFloatInteger && power >= -10 && power <= 10) {
        const float w = static_cast<float>(static_cast<int32_t>(digits));
        const float value = power < 0 ? w / kPowersOfTen[-power] : w * kPowersOfTen[power];
        out = negative ? -value : value;
        return kFieldConverted;
    }

    // from_chars takes a leading '-' but no '+'.
    out = convert_long_way(negative ? mantissa - 1 : mantissa, number_end, mantissa, mantissa_end, exponent,
                           negative);
    return kFieldConverted;
}

}  // namespace

int scan_float_field(const char*& p, float& out) { return scan_float(p, out); }

int scan_point_line(const char* line, IntersectionPoint& point) {
    float* const fields[7] = {&point.x, &point.y, &point.z, &point.uF, &point.vF, &point.uG, &point.vG};
    constexpr int kGroupSize[3] = {3, 2, 2};
    const char* p = line;
    int done = 0;
    for (int group = 0; group < 3; ++group) {
        // The format has no blank before its first "(", and one before the others.
        const int opened = scan_literal(p, '(', group > 0);
        if (opened != kFieldConverted) return opened == kFieldInputEnd && done == 0 ? -1 : done;
        for (int i = 0; i < kGroupSize[group]; ++i) {
            const int got = scan_float(p, *fields[done]);
            if (got != kFieldConverted) return got == kFieldInputEnd && done == 0 ? -1 : done;
            ++done;
        }
        if (*p != ')') return done;
        ++p;
    }
    return done;
}

