// The two fixed surfaces F and G as pure functions of (u, v).
//
// Each formula is written in its fixed order of evaluation with long double
// (64-bit significand) intermediates. The argument of every sine and cosine
// is a double: 5u is rounded to a double before sin/cos see it. The results
// are rounded to double on return.
// NOTE: sin and cos are the C library's double functions; their results are
// widened exactly to long double before they take part in the formulas.
#include "geometry/surfaces.h"

#include <cmath>

namespace {

// The constants of the formulas, stored in single precision as the surfaces
// were defined; each value is exact in a float, so they are used exactly.
constexpr float kFive = 5.0f;
constexpr float kTwo = 2.0f;
constexpr float kFour = 4.0f;
constexpr float kFifteen = 15.0f;

// 5u as the double handed to sin and cos.
double five_u(double u) { return static_cast<double>(static_cast<long double>(kFive) * u); }

// (c + 4) - s with s = sin v * sin 5u and c = (cos v + 2) * cos 5u: the
// distance of F(u, v) from the z axis.
long double f_radius(double u, double v) {
    const double w = five_u(u);
    const long double s = static_cast<long double>(std::sin(v)) * std::sin(w);
    const long double c = (static_cast<long double>(std::cos(v)) + kTwo) * std::cos(w);
    return (c + kFour) - s;
}

}  // namespace

double surface_f_x(double u, double v) {
    return static_cast<double>(f_radius(u, v) * std::cos(u));
}

double surface_f_y(double u, double v) {
    return static_cast<double>(f_radius(u, v) * std::sin(u));
}

double surface_f_z(double u, double v) {
    const double w = five_u(u);
    const long double a = static_cast<long double>(std::sin(v)) * std::cos(w);
    const long double b = (static_cast<long double>(std::cos(v)) + kTwo) * std::sin(w);
    return static_cast<double>(b + a);
}

double surface_g_x(double u, double /*v*/) { return u; }

double surface_g_y(double /*u*/, double v) { return v; }

double surface_g_z(double u, double v) {
    const long double uu = static_cast<long double>(u) * u;
    const long double vv = static_cast<long double>(v) * v;
    return static_cast<double>((uu - vv) / kFifteen);
}
