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

#include "base/decided_double.h"
#include "base/extended.h"
#include "base/sine_cosine.h"

namespace {

// The constants of the formulas, stored in single precision as the surfaces
// were defined; each value is exact in a float, so they are used exactly.
constexpr float kFive = 5.0f;
constexpr float kTwo = 2.0f;
constexpr float kFour = 4.0f;
constexpr float kFifteen = 15.0f;

// 5u as the double handed to sin and cos, decided in double where Extended is
// the software format.
double five_u(double u) {
    if constexpr (kSoftwareExtended) {
        double w = 0;
        if (five_u_decided(u, w)) return w;
    }
    return static_cast<double>(static_cast<Extended>(kFive) * u);
}

}  // namespace

double surface_f_x(double u, double v) { return surface_f_point(u, v).x; }

double surface_f_y(double u, double v) { return surface_f_point(u, v).y; }

double surface_f_z(double u, double v) { return surface_f_point(u, v).z; }

double surface_g_x(double u, double /*v*/) { return u; }

double surface_g_y(double /*u*/, double v) { return v; }

double surface_g_z(double u, double v) {
    if constexpr (kSoftwareExtended) {
        double z = 0;
        if (surface_g_z_decided(u, v, z)) return z;
    }
    const Extended uu = static_cast<Extended>(u) * u;
    const Extended vv = static_cast<Extended>(v) * v;
    return static_cast<double>((uu - vv) / kFifteen);
}

SurfaceRowTerms surface_f_row_terms(double u) {
    const SineCosine of_u = sine_cosine(u), of_w = sine_cosine(five_u(u));
    return {u, of_u.cos, of_u.sin, of_w.cos, of_w.sin};
}

SurfaceColumnTerms surface_f_column_terms(double v) {
    const SineCosine of_v = sine_cosine(v);
    return {v, of_v.cos, of_v.sin};
}

// NOTE: the sines and cosines come in already evaluated; they are pure, so
// each coordinate is what a formula of its own would give.
SurfacePoint surface_f_from_terms(const SurfaceRowTerms& row, const SurfaceColumnTerms& column) {
    if constexpr (kSoftwareExtended) {
        SurfacePoint point;
        if (surface_f_decided(row, column, point)) return point;
    }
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

// NOTE: the steps of surface_f_from_terms, each x87 rounding bounded (see
// base/decided_double.h): t = cos v + 2, c = t cos 5u, q = c + 4, r = q - s,
// so r lies within u (|r| + |q| + |c| + |cos 5u| |t| + |s|) of the exact
// real, and x = r cos u within u |x| + |cos u| times that. Likewise
// a = sin v cos 5u and b = t sin 5u: z = b + a within u (|z| + |a| + |b| + |sin 5u| |t|).
bool surface_f_decided(const SurfaceRowTerms& row, const SurfaceColumnTerms& column, SurfacePoint& point) {
    using decided_double::Pair;
    const double sin_v = column.sin_v, cos_v = column.cos_v, sin_w = row.sin_5u, cos_w = row.cos_5u;
    const double cos_u = row.cos_u, sin_u = row.sin_u;
    if (!(decided_double::in_range(sin_v) && decided_double::in_range(cos_v) && decided_double::in_range(sin_w) &&
          decided_double::in_range(cos_w) && decided_double::in_range(cos_u) && decided_double::in_range(sin_u)))
        return false;
    const Pair split_sin_v = decided_double::split(sin_v), split_sin_w = decided_double::split(sin_w);
    const Pair split_cos_w = decided_double::split(cos_w);
    const Pair s = decided_double::two_product(sin_v, split_sin_v, sin_w, split_sin_w);
    const Pair t = decided_double::two_sum(cos_v, kTwo);
    const Pair c = decided_double::times(t, cos_w, split_cos_w);
    const Pair q = decided_double::plus(c, {kFour, 0});
    const Pair r = decided_double::plus(q, {-s.hi, -s.lo});
    const Pair x = decided_double::times(r, cos_u, decided_double::split(cos_u));
    const Pair y = decided_double::times(r, sin_u, decided_double::split(sin_u));
    const Pair a = decided_double::two_product(sin_v, split_sin_v, cos_w, split_cos_w);
    const Pair b = decided_double::times(t, sin_w, split_sin_w);
    const Pair z = decided_double::plus(b, a);
    const double t_size = std::fabs(t.hi);
    const double r_bound =
        std::fabs(r.hi) + std::fabs(q.hi) + std::fabs(c.hi) + std::fabs(cos_w) * t_size + std::fabs(s.hi);
    const double x_bound = decided_double::kStep * (std::fabs(x.hi) + std::fabs(cos_u) * r_bound);
    const double y_bound = decided_double::kStep * (std::fabs(y.hi) + std::fabs(sin_u) * r_bound);
    const double z_bound =
        decided_double::kStep * (std::fabs(z.hi) + std::fabs(a.hi) + std::fabs(b.hi) + std::fabs(sin_w) * t_size);
    return decided_double::rounding_if_decided(x, x_bound, point.x) && decided_double::rounding_if_decided(y, y_bound, point.y) &&
           decided_double::rounding_if_decided(z, z_bound, point.z);
}

// NOTE: 5 has three significant bits, so 5u has at most 56: the Extended
// product is exact, and rounded to double it is the double product (one
// rounding of the exact value, either way).
bool five_u_decided(double u, double& w) {
    if (!decided_double::in_range(u)) return false;
    w = static_cast<double>(kFive) * u;
    return true;
}

// NOTE: u u and v v, each within u of its size; their difference d within
// u (|d| + |uu| + |vv|), and the quotient by 15 within u |z| + that / 15.
// A float (as the data file's parameters are read) squared has at most 48
// significant bits: a double holds it exactly.
bool surface_g_z_decided(double u, double v, double& z) {
    using decided_double::Pair;
    if (!(decided_double::in_range(u) && decided_double::in_range(v))) return false;
    const auto is_float = [](double x) { return std::fabs(x) < 0x1p100 && static_cast<double>(static_cast<float>(x)) == x; };
    const Pair uu = is_float(u) ? Pair{u * u, 0} : decided_double::two_product(u, u);
    const Pair vv = is_float(v) ? Pair{v * v, 0} : decided_double::two_product(v, v);
    const Pair d = decided_double::plus(uu, {-vv.hi, -vv.lo});
    const Pair quotient = decided_double::divided(d, kFifteen, {kFifteen, 0});
    const double bound = decided_double::kStep * (std::fabs(quotient.hi) +
                                           (std::fabs(d.hi) + std::fabs(uu.hi) + std::fabs(vv.hi)) / kFifteen);
    return decided_double::rounding_if_decided(quotient, bound, z);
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
