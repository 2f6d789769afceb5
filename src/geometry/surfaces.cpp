// The two fixed surfaces F and G as pure functions of (u, v).
//
// Each formula is written in its fixed order of evaluation with Extended
// (64-bit significand) intermediates. The argument of every sine and cosine
// is a double: 5u is rounded to a double before sin/cos see it. The results
// are rounded to double on return.
// NOTE: sin and cos are the C library's double functions; their results are
// widened exactly to Extended before they take part in the formulas.
#include "geometry/surfaces.h"

#include <cmath>

#include "base/extended.h"

namespace {

// The constants of the formulas, stored in single precision as the surfaces
// were defined; each value is exact in a float, so they are used exactly.
constexpr float kFive = 5.0f;
constexpr float kTwo = 2.0f;
constexpr float kFour = 4.0f;
constexpr float kFifteen = 15.0f;

// 5u as the double handed to sin and cos.
double five_u(double u) { return static_cast<double>(static_cast<Extended>(kFive) * u); }

}  // namespace

double surface_f_x(double u, double v) { return surface_f_point(u, v).x; }

double surface_f_y(double u, double v) { return surface_f_point(u, v).y; }

double surface_f_z(double u, double v) { return surface_f_point(u, v).z; }

double surface_g_x(double u, double /*v*/) { return u; }

double surface_g_y(double /*u*/, double v) { return v; }

double surface_g_z(double u, double v) {
    const Extended uu = static_cast<Extended>(u) * u;
    const Extended vv = static_cast<Extended>(v) * v;
    return static_cast<double>((uu - vv) / kFifteen);
}

SurfaceRowTerms surface_f_row_terms(double u) {
    const double w = five_u(u);
    return {u, std::cos(u), std::sin(u), std::cos(w), std::sin(w)};
}

SurfaceColumnTerms surface_f_column_terms(double v) { return {v, std::cos(v), std::sin(v)}; }

// NOTE: the sines and cosines come in already evaluated; they are pure, so
// each coordinate is what a formula of its own would give.
SurfacePoint surface_f_from_terms(const SurfaceRowTerms& row, const SurfaceColumnTerms& column) {
    const Extended sin_v = column.sin_v;
    const Extended cos_v = column.cos_v;
    const Extended sin_w = row.sin_5u;
    const Extended cos_w = row.cos_5u;
    // r = (c + 4) - s, the distance from the z axis, with s = sin v sin 5u and c = (cos v + 2) cos 5u.
    const Extended s_part = sin_v * sin_w;
    const Extended c_part = (cos_v + kTwo) * cos_w;
    const Extended r = (c_part + kFour) - s_part;
    // z = (cos v + 2) sin 5u + sin v cos 5u.
    const Extended a = sin_v * cos_w;
    const Extended b = (cos_v + kTwo) * sin_w;
    return {static_cast<double>(r * row.cos_u), static_cast<double>(r * row.sin_u), static_cast<double>(b + a)};
}

SurfacePoint surface_f_point(double u, double v) {
    return surface_f_from_terms(surface_f_row_terms(u), surface_f_column_terms(v));
}

SurfaceRowTerms surface_g_row_terms(double u) { return {u, 0, 0, 0, 0}; }

SurfaceColumnTerms surface_g_column_terms(double v) { return {v, 0, 0}; }

SurfacePoint surface_g_from_terms(const SurfaceRowTerms& row, const SurfaceColumnTerms& column) {
    return {surface_g_x(row.u, column.v), surface_g_y(row.u, column.v), surface_g_z(row.u, column.v)};
}

const GridSurface grid_surface_f = {surface_f_row_terms, surface_f_column_terms, surface_f_from_terms};
const GridSurface grid_surface_g = {surface_g_row_terms, surface_g_column_terms, surface_g_from_terms};
