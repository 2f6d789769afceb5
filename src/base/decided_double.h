// Extended-precision formulas decided in double arithmetic, for targets whose
// Extended is the software format (every operation there is many integer
// steps). A formula on double inputs is evaluated as an unevaluated sum of two
// doubles (hi + lo, about 104 bits), and an upper bound is kept on how far
// the x87's result (each step rounded to 64 bits) can lie from it. When every
// real within that bound rounds to the same double, that double is the x87's
// result rounded to double, exactly; when not, the caller computes the
// formula in Extended. So the answer is always the Extended one.
//
// NOTE: the bound of one x87 step is u |result| with u = 2^-64 (round to
// nearest at 64 bits, far inside Extended's exponent range); a step on inexact
// operands adds their bounds, each scaled by the other factor of a product.
// The pair's own errors (at most 2^-104 of the magnitudes, for the operations
// below) lie below 2^-36 of those terms, and the bounds are taken 2^-10
// larger, which covers them, the rounding of the bound itself and the use of
// the pairs' hi parts as the magnitudes of the x87's values.
#pragma once
#include <bit>
#include <cmath>
#include <cstdint>

namespace decided_double {

// The unit of one x87 rounding, times the margin described above.
constexpr double kStep = 0x1p-64 * (1 + 0x1p-10);

// hi + lo, unevaluated.
struct Pair {
    double hi;
    double lo;
};

// Inputs the pairs handle exactly: zero, or a finite double between 2^-300
// and 2^300 in size. Then products of up to three of them, and their
// rounding errors, are normal doubles, and Dekker's split cannot overflow.
inline bool in_range(double x) {
    const uint64_t bits = std::bit_cast<uint64_t>(x);
    const uint64_t field = (bits >> 52) & 0x7FF;
    return (bits << 1) == 0 || (field >= 1023 - 300 && field <= 1023 + 300);
}

// a + b exactly (Knuth's two-sum: no precondition on the sizes).
inline Pair two_sum(double a, double b) {
    const double s = a + b;
    const double b_virtual = s - a;
    return {s, (a - (s - b_virtual)) + (b - b_virtual)};
}

// Dekker's split of a into two halves of 26 bits or fewer each.
inline Pair split(double a) {
    const double t = 134217729.0 * a;  // 2^27 + 1
    const double hi = t - (t - a);
    return {hi, a - hi};
}

// a * b exactly, a and b given with their splits.
inline Pair two_product(double a, const Pair& as, double b, const Pair& bs) {
    const double p = a * b;
    return {p, ((as.hi * bs.hi - p) + as.hi * bs.lo + as.lo * bs.hi) + as.lo * bs.lo};
}
inline Pair two_product(double a, double b) { return two_product(a, split(a), b, split(b)); }

// x * b for a pair x and a double b (given with its split); error at most 2^-104 |x.hi b|.
inline Pair times(const Pair& x, double b, const Pair& bs) {
    const Pair p = two_product(x.hi, split(x.hi), b, bs);
    return two_sum(p.hi, p.lo + x.lo * b);
}

// x + y for two pairs; error at most 2^-104 (|x.hi| + |y.hi|).
inline Pair plus(const Pair& x, const Pair& y) {
    const Pair s = two_sum(x.hi, y.hi);
    return two_sum(s.hi, s.lo + (x.lo + y.lo));
}

// x / b for a pair x and a double b (given with its split): error at most
// 2^-103 |x / b|.
inline Pair divided(const Pair& x, double b, const Pair& bs) {
    const double q = x.hi / b;
    const Pair p = two_product(q, split(q), b, bs);
    // x.hi - p.hi is exact: q b lies within a double's unit of x.hi.
    const double rest = ((x.hi - p.hi) - p.lo) + x.lo;
    return two_sum(q, rest / b);
}

// The double every real within bound of x rounds to, in result; false when
// they do not all round to one (a midpoint between two doubles lies within
// the bound), or x.hi is zero or not between 2^-900 and 2^900 in size.
// NOTE: every real within a quarter unit (half a unit when hi is not a power
// of two, whose gap below is half the one above) of hi rounds to hi; the sum
// |lo| + bound is rounded, hence the margin 2^-20.
inline bool rounding_if_decided(const Pair& x, double bound, double& result) {
    const uint64_t bits = std::bit_cast<uint64_t>(x.hi);
    const uint64_t field = (bits >> 52) & 0x7FF;
    if (field < 1023 - 900 || field > 1023 + 900) return false;
    const bool power_of_two = (bits & 0xFFFFFFFFFFFFFu) == 0;
    // ulp / 2 = 2^(field - 1023 - 53), or ulp / 4.
    const double gap = std::bit_cast<double>((field - 53 - (power_of_two ? 1 : 0)) << 52);
    if (!(std::fabs(x.lo) + bound < gap * (1 - 0x1p-20))) return false;
    result = x.hi;
    return true;
}

}  // namespace decided_double
