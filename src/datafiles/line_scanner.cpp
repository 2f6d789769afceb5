// The "%f" field scanner: finds the extent of a real the way the standard
// scanner consumes it, then converts that text once, straight to float; and the
// data line scanner of the intersection point file built on it.
#include "datafiles/line_scanner.h"

#include <fast_float/fast_float.h>

#include <bit>
#include <cstdint>
#include <cstring>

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

// Eight bytes of text as one integer, the first byte lowest.
[[gnu::always_inline]] inline uint64_t eight_bytes(const char* p) {
    uint64_t bytes = 0;
    std::memcpy(&bytes, p, sizeof bytes);
    if constexpr (std::endian::native == std::endian::big) bytes = __builtin_bswap64(bytes);
    return bytes;
}

// The high bit of each byte that is not a digit, up to the first such byte.
// NOTE: a byte's high bit is set when it is below '0' (the subtraction
// borrows) or above '9' (the addition reaches 0x80); a carry or borrow only
// runs to higher bytes, and every byte below the first non-digit is a digit,
// which neither borrows nor carries, so the lowest set bit marks the first non-digit.
[[gnu::always_inline]] inline uint64_t not_digits(uint64_t bytes) {
    return ((bytes + 0x4646464646464646ull) | (bytes - 0x3030303030303030ull)) & 0x8080808080808080ull;
}

// How many of the eight bytes lead with digits (0 to 8).
[[gnu::always_inline]] inline int leading_digits(uint64_t bytes) {
    const uint64_t not_digit = not_digits(bytes);
    return not_digit == 0 ? 8 : std::countr_zero(not_digit) >> 3;
}

// The value of the first count (1 to 7) bytes, all digits: shifted up so
// that they end the eight, the bytes below them read as leading zeros, and
// added up pairwise (fast_float's eight-digit step).
[[gnu::always_inline]] inline uint64_t digits_value(uint64_t bytes, int count) {
    uint64_t v = (bytes - 0x3030303030303030ull) << (8 * (8 - count));
    v = v * 10 + (v >> 8);
    v = ((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32)) +
         ((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32))) >>
        32;
    return v;
}

// p + count for a count of 0 to 7. NOTE: one case a count, each adding its
// own constant that the compiler may not merge back into p + count: the
// position of what follows then comes from the predicted case at once,
// instead of waiting for the load and the test of the digits, so that the
// numbers of a line are not scanned one after the other.
template <int kCount>
[[gnu::always_inline]] inline const char* plus(const char* p) {
    p += kCount;
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__) || defined(__aarch64__))
    asm("" : "+r"(p));
#endif
    return p;
}
[[gnu::always_inline]] inline const char* advanced(const char* p, int count) {
    switch (count) {
    case 0: return plus<0>(p);
    case 1: return plus<1>(p);
    case 2: return plus<2>(p);
    case 3: return plus<3>(p);
    case 4: return plus<4>(p);
    case 5: return plus<5>(p);
    case 6: return plus<6>(p);
    default: return plus<7>(p);
    }
}

constexpr uint64_t kPowersOfTenInteger[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

// True when all eight bytes are digits.
[[gnu::always_inline]] inline bool all_digits(uint64_t bytes) { return not_digits(bytes) == 0; }

// The value of eight digit bytes, the first the most significant.
[[gnu::always_inline]] inline uint64_t eight_digits_value(uint64_t bytes) { return digits_value(bytes, 8); }

// One number of the common shape at p: an optional '-', 1 to 7 digits,
// optionally '.' and up to 7 digits. False (out untouched) for anything
// else; the caller checks the byte that follows it. The value is the one
// scan_float gives: the same short way for the same digits and power, and
// the same full conversion of the same text otherwise.
// NOTE: the numbers "%f" writes below 100 in size, one or two digits, the
// point and six digits, are taken apart without a count of their digits:
// their eight digits are gathered from the bytes around the point into one
// word, tested and added up at once.
[[gnu::always_inline]] inline bool scan_common_number(const char*& p, float& out) {
    const bool negative = *p == '-';
    const char* const mantissa = p + negative;
    uint64_t bytes = eight_bytes(mantissa);
    uint64_t digits = 0;
    int frac_digits = 0;
    const char* q = nullptr;
    // "d.dddddd": a '0' in place of the point, moved to the front.
    const uint64_t one_digit = (bytes & ~0xFFFFull) | ((bytes & 0xFFu) << 8) | 0x30u;
    // "dd.dddddd": the point taken out, the last digit put at the end.
    const uint64_t two_digits = (bytes & 0xFFFFu) | ((bytes >> 8) & 0x00FFFFFFFFFF0000ull) |
                                (static_cast<uint64_t>(static_cast<unsigned char>(mantissa[8])) << 56);
    if ((bytes & 0xFF00u) == 0x2E00u && all_digits(one_digit) && !is_digit(mantissa[8])) {
        digits = eight_digits_value(one_digit);
        frac_digits = 6;
        q = plus<8>(mantissa);
    } else if ((bytes & 0xFF0000u) == 0x2E0000u && all_digits(two_digits) && !is_digit(mantissa[9])) {
        digits = eight_digits_value(two_digits);
        frac_digits = 6;
        q = plus<9>(mantissa);
    } else {
        const int int_digits = leading_digits(bytes);
        if (int_digits == 0 || int_digits == 8) return false;
        digits = digits_value(bytes, int_digits);
        q = advanced(mantissa, int_digits);
        if (*q == '.') {
            ++q;
            bytes = eight_bytes(q);
            frac_digits = leading_digits(bytes);
            if (frac_digits == 8) return false;
            if (frac_digits > 0)
                digits = digits * kPowersOfTenInteger[frac_digits] + digits_value(bytes, frac_digits);
            q = advanced(q, frac_digits);
        }
    }
    // NOTE: at most 14 digits and a power from -7 to 0: scan_float's short
    // way applies exactly when the digits are at most 2^24.
    if (digits <= kExactFloatInteger) {
        const float w = static_cast<float>(static_cast<int32_t>(digits));
        const float value = frac_digits > 0 ? w / kPowersOfTen[frac_digits] : w * kPowersOfTen[0];
        // NOTE: the negation as a flip of the sign bit, which it is, without
        // a branch on the sign (a data file's signs follow no pattern).
        out = std::bit_cast<float>(std::bit_cast<uint32_t>(value) ^ (static_cast<uint32_t>(negative) << 31));
    } else {
        out = convert_long_way(negative ? mantissa - 1 : mantissa, q);
    }
    p = q;
    return true;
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

size_t scan_common_point_line(const char* line, IntersectionPoint& point) {
    // The byte each number must be followed by; after the third and the
    // fifth, " (" opens the next group.
    constexpr char kAfter[7] = {' ', ' ', ')', ' ', ')', ' ', ')'};
    float values[7];
    const char* p = line;
    if (*p != '(') return 0;
    ++p;
    for (int i = 0; i < 7; ++i) {
        if (!scan_common_number(p, values[i]) || *p != kAfter[i]) return 0;
        ++p;
        if (i == 2 || i == 4) {
            if (p[0] != ' ' || p[1] != '(') return 0;
            p += 2;
        }
    }
    // NOTE: the shape is at most 124 bytes long and holds no '\n' and no
    // '\0', so the piece of kLinePieceMax bytes at most that ends at the first
    // '\n' holds all of it, and scan_point_line, reading it, stops at the
    // final ')' with the same seven values.
    const size_t scanned = static_cast<size_t>(p - line);
    size_t length = 0;
    if (p[0] == '\n') {
        length = scanned + 1;
    } else if (p[0] == '\r' && p[1] == '\n') {
        length = scanned + 2;
    } else {
        const void* line_end = std::memchr(p, '\n', kLinePieceMax - scanned);
        if (line_end == nullptr) return 0;
        length = static_cast<size_t>(static_cast<const char*>(line_end) - line) + 1;
    }
    point = {values[0], values[1], values[2], values[3], values[4], values[5], values[6]};
    return length;
}
