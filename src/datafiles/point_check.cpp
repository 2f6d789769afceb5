// The check of an intersection point: within the tolerance of F(uF, vF) and
// of G(uG, vG) in each coordinate, in extended precision.
#include "datafiles/point_check.h"

#include <cmath>

#include "geometry/surfaces.h"

namespace {

constexpr long double kTolerance = 0.1;  // the double 0.1, per coordinate
// True when |listed - surface| < 0.1, in extended precision. Written so that a
// NaN difference fails too (a NaN field gives one; an infinite field fails anyway).
inline bool within_tolerance(double listed, double surface) {
    return std::fabs(static_cast<long double>(listed) - static_cast<long double>(surface)) < kTolerance;
}

}  // namespace

int16_t check_against_surfaces(double x, double y, double z, const SurfacePoint& f, double uG, double vG) {
    if (!within_tolerance(x, f.x)) return 0;
    if (!within_tolerance(x, surface_g_x(uG, vG))) return 0;
    if (!within_tolerance(y, f.y)) return 0;
    if (!within_tolerance(y, surface_g_y(uG, vG))) return 0;
    if (!within_tolerance(z, f.z)) return 0;
    if (!within_tolerance(z, surface_g_z(uG, vG))) return 0;
    return 1;
}

int16_t check_intersection_point(double x, double y, double z, double uF, double vF, double uG, double vG) {
    // F's three coordinates are pure functions, so evaluating them together
    // before the first comparison gives the same answer as one at a time.
    return check_against_surfaces(x, y, z, surface_f_point(uF, vF), uG, vG);
}

