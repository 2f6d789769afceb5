// Extended: the real type of every formula that keeps intermediates wider
// than a double. It is the x87's 80-bit format: the hardware's long double
// where long double is that format, else the same format in software
// (base/soft_extended.h), so that a target whose long double is another
// format (IEEE quad on WebAssembly) computes the same bits.
#pragma once
#include <cfloat>
#include <cmath>
#include <limits>

#include "base/soft_extended.h"

// The functions the formulas use, by names of their own: std::fabs and the
// like would turn a SoftExtended into a double.
// True where Extended is the software format: there the formulas first try
// to decide their results in double arithmetic (base/decided_double.h).
constexpr bool kSoftwareExtended = LDBL_MANT_DIG != 64;

#if LDBL_MANT_DIG == 64
using Extended = long double;

inline Extended extended_abs(Extended x) { return std::fabs(x); }
inline Extended extended_trunc(Extended x) { return std::trunc(x); }
inline bool extended_isnan(Extended x) { return std::isnan(x); }
inline bool extended_isinf(Extended x) { return std::isinf(x); }
inline bool extended_isfinite(Extended x) { return std::isfinite(x); }
inline Extended extended_infinity() { return std::numeric_limits<long double>::infinity(); }
inline Extended extended_quiet_nan() { return std::numeric_limits<long double>::quiet_NaN(); }
// The value as this target's long double, for printf's %Lg.
inline long double printable(Extended x) { return x; }
// a - b of two doubles in extended precision.
inline Extended extended_difference(double a, double b) { return static_cast<Extended>(a) - static_cast<Extended>(b); }
#else
using Extended = SoftExtended;

inline Extended extended_abs(Extended x) { return x.absolute(); }
inline Extended extended_trunc(Extended x) { return x.truncated(); }
inline bool extended_isnan(Extended x) { return x.is_nan(); }
inline bool extended_isinf(Extended x) { return x.is_infinite(); }
inline bool extended_isfinite(Extended x) { return x.field() != soft_extended::kMaxField; }
inline Extended extended_infinity() { return SoftExtended::infinity(); }
inline Extended extended_quiet_nan() {
    return SoftExtended::from_bits(soft_extended::kIntegerBit | soft_extended::kQuietBit, soft_extended::kMaxField);
}
// The value as this target's long double, for printf's %Lg: exact, since
// every 80-bit value is one of IEEE quad's too, and printf prints both
// exactly rounded, so the text is that of the x87's long double.
inline long double printable(Extended x) { return soft_extended_as_long_double(x); }
inline Extended extended_difference(double a, double b) { return SoftExtended::difference(a, b); }
#endif

// The smallest Extended not below 10^-k, for k from 1 to 19.
Extended extended_at_or_above_tenth_power(int k);
