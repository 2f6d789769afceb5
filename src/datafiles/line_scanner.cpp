// The "%f" field scanner: finds the extent of a real the way the standard
// scanner consumes it, then converts that text once, straight to float.
#include "datafiles/line_scanner.h"

#include <charconv>
#include <limits>
#include <system_error>

namespace {

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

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

}  // namespace

int scan_float_field(const char*& p, float& out) {
    skip_scan_space(p);
    if (*p == '\0') return kFieldInputEnd;

    const char* q = p;
    bool negative = false;
    if (*q == '+' || *q == '-') {
        negative = *q == '-';
        ++q;
    }
    // NOTE: the standard scanner of this platform also reads hexadecimal reals
    // ("0x1p3"); this system never did, so a field that starts so does not convert.
    if (q[0] == '0' && (q[1] == 'x' || q[1] == 'X')) {
        p = q;
        return kFieldMismatch;
    }

    const char* mantissa = q;
    const char* first_int_digit = q;
    while (is_digit(*q)) ++q;
    long int_digits = q - first_int_digit;
    long frac_digits = 0;
    if (*q == '.') {
        ++q;
        const char* first_frac_digit = q;
        while (is_digit(*q)) ++q;
        frac_digits = q - first_frac_digit;
    }
    if (int_digits + frac_digits == 0) {
        // A sign or a point alone (or inf, nan, other text): nothing to convert.
        p = q;
        return kFieldMismatch;
    }
    const char* mantissa_end = q;
    const char* number_end = q;
    long exponent = 0;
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

    float value = 0.0f;
    // from_chars takes a leading '-' but no '+'.
    const char* text = negative ? mantissa - 1 : mantissa;
    const std::from_chars_result result = std::from_chars(text, number_end, value);
    if (result.ec == std::errc::result_out_of_range) {
        // The correctly rounded value is an infinity or a zero (a denormal is in
        // range): the standard scanner stores it.
        const long scale = number_end == mantissa_end ? 0 : exponent;
        value = magnitude_at_least_one(mantissa, mantissa_end, scale) ? std::numeric_limits<float>::infinity()
                                                                       : 0.0f;
        if (negative) value = -value;
    }
    out = value;
    return kFieldConverted;
}
