// Fixed-width arithmetic shared by every subsystem: the 16-bit wrap and the
// one conversion from a real to a pixel coordinate.
#pragma once
#include <cmath>
#include <cstdint>

#include "base/extended.h"

// Keeps the low 16 bits of an integer, as a 16-bit register would.
constexpr int16_t wrap16(long long value) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned long long>(value) & 0xFFFFu));
}

// Truncates toward zero and keeps the low 16 bits. NaN, infinities and values
// whose truncation does not fit in 64 bits give -32768, which lies off every screen.
inline int16_t truncate_to_int(Extended value) {
    // NOTE: truncating an extended value directly switches the x87 rounding mode,
    // which is slow. For |value| below 2^53 the nearest double d has the same
    // truncation unless d is itself an integer (an integer strictly between
    // value and d would be a nearer double); then value may lie just inside d,
    // and one comparison in extended precision settles it. The result is exact.
    const double nearest = static_cast<double>(value);
    if (nearest > -9007199254740992.0 && nearest < 9007199254740992.0) {
        long long whole = static_cast<long long>(nearest);
        if (static_cast<double>(whole) == nearest) {
            if (value >= 0) {
                if (value < nearest) --whole;
            } else if (value > nearest) {
                ++whole;
            }
        }
        return wrap16(whole);
    }
    const Extended whole = extended_trunc(value);
    if (!(whole >= Extended(-9223372036854775808.0) && whole < Extended(9223372036854775808.0))) return INT16_MIN;
    return wrap16(static_cast<long long>(whole));
}

// The truncation, as truncate_to_int gives it, shared by every real within
// bound of estimate: true with result set when they all have the same one,
// false when an integer lies between them or estimate is not a finite number
// below 2^31 in size. Truncation is monotone, so the two ends decide. The
// ends are rounded: bound must also cover (|estimate| + bound) * 2^-53.
inline bool truncation_if_decided(double estimate, double bound, int16_t& result) {
    if (!(std::fabs(estimate) < 2147483648.0)) return false;  // NaN and infinities too
    const auto low = static_cast<long long>(estimate - bound);
    const auto high = static_cast<long long>(estimate + bound);
    if (low != high) return false;
    result = wrap16(low);
    return true;
}
