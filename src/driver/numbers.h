// Fixed-width arithmetic shared by every subsystem: the 16-bit wrap and the
// one conversion from a real to a pixel coordinate.
#pragma once
#include <cmath>
#include <cstdint>

// Keeps the low 16 bits of an integer, as a 16-bit register would.
constexpr int16_t wrap16(long long value) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned long long>(value) & 0xFFFFu));
}

// Truncates toward zero and keeps the low 16 bits. NaN, infinities and values
// whose truncation does not fit in 64 bits give -32768, which lies off every screen.
inline int16_t truncate_to_int(long double value) {
    const long double whole = std::trunc(value);
    if (!(whole >= -9223372036854775808.0L && whole < 9223372036854775808.0L)) return INT16_MIN;
    return wrap16(static_cast<long long>(whole));
}
