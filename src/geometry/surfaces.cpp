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

}  // namespace

double surface_f_x(double u, double v) { return surface_f_point(u, v).x; }

double surface_f_y(double u, double v) { return surface_f_point(u, v).y; }

double surface_f_z(double u, double v) { return surface_f_point(u, v).z; }

double surface_g_x(double u, double /*v*/) { return u; }

double surface_g_y(double /*u*/, double v) { return v; }

double surface_g_z(double u, double v) {
    const long double uu = static_cast<long double>(u) * u;
    const long double vv = static_cast<long double>(v) * v;
    return static_cast<double>((uu - vv) / kFifteen);
}

// NOTE: the sines and cosines are evaluated once for the three coordinates;
// they are pure, so each coordinate is what a formula of its own would give.
SurfacePoint surface_f_point(double u, double v) {
    const double w = five_u(u);
    const long double sin_v = std::sin(v);
    const long double cos_v = std::cos(v);
    const long double sin_w = std::sin(w);
    const long double cos_w = std::cos(w);
    // r = (c + 4) - s, the distance from the z axis, with s = sin v sin 5u and c = (cos v + 2) cos 5u.
    const long double s_part = sin_v * sin_w;
    const long double c_part = (cos_v + kTwo) * cos_w;
    const long double r = (c_part + kFour) - s_part;
    // z = (cos v + 2) sin 5u + sin v cos 5u.
    const long double a = sin_v * cos_w;
    const long double b = (cos_v + kTwo) * sin_w;
    return {static_cast<double>(r * std::cos(u)), static_cast<double>(r * std::sin(u)), static_cast<double>(b + a)};
}
