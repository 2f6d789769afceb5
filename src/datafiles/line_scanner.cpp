// The "%f" field scanner: finds the extent of a real the way the standard
// scanner consumes it, then converts that text once, straight to float; and the
// data line scanner of the intersection point file built on it.
#include "datafiles/line_scanner.h"

#include <fast_float/fast_float.h>

#include <cstdint>

namespace {

inline bool is_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Every integer up to 2^24 is exact in a float.
constexpr uint64_t kExactFloatInteger = 1ull << 24;
// 10^0 to 10^10, each exact in a float.
constexpr float kPowersOfTen[11] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

// The full conversion of the real text[0, end), rounded once to float.
// NOTE: fast_float's from_chars is exact (correctly rounded, as the standard
// scanner is) and header-only, so the native and the web build convert with
// the same code; the web build's C++ library has no floating-point from_chars.
// Out of range it stores the correctly rounded value, an infinity or a zero
// (denormals are in range), which is what the standard scanner stores; its
// result code is not needed.
float convert_long_way(const char* text, const char* end) {
    float value = 0.0f;
    fast_float::from_chars(text, end, value);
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
    out = convert_long_way(negative ? mantissa - 1 : mantissa, number_end);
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

