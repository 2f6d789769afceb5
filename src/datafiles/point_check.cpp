// The check of an intersection point: within the tolerance of F(uF, vF) and
// of G(uG, vG) in each coordinate, in extended precision.
#include "datafiles/point_check.h"

#include <cmath>

#include "geometry/surfaces.h"

namespace {

// |listed - surface| in extended precision, as every comparison of the check
// takes it. A NaN field gives a NaN difference, and so does an infinite field
// against an infinite surface value; a NaN difference fails.
inline long double difference(double listed, double surface) {
    return std::fabs(static_cast<long double>(listed) - static_cast<long double>(surface));
}

// The larger of two differences; NaN when either is (std::fmax would drop it).
inline long double largest(long double a, long double b) { return (a > b || std::isnan(a)) ? a : b; }

}  // namespace

PointCheck check_point(double x, double y, double z, const SurfacePoint& f, double uG, double vG) {
    // NOTE: all three differences are below the tolerance exactly when the
    // largest is (none being NaN), so comparing the two distances gives the
    // verdict of the six comparisons one by one. G's coordinates are pure
    // functions: evaluating all three for a point that fails early changes nothing.
    // G is evaluated first, so that no extended value has to outlive a call.
    const double gx = surface_g_x(uG, vG), gy = surface_g_y(uG, vG), gz = surface_g_z(uG, vG);
    PointCheck check;
    check.distance_f = largest(largest(difference(x, f.x), difference(y, f.y)), difference(z, f.z));
    check.distance_g = largest(largest(difference(x, gx), difference(y, gy)), difference(z, gz));
    check.nearest_f = static_cast<double>(check.distance_f);
    check.nearest_g = static_cast<double>(check.distance_g);
    check.passed = check.distance_f < kCheckTolerance && check.distance_g < kCheckTolerance;
    return check;
}

CheckFailure failure_of(const PointCheck& check) {
    if (std::isnan(check.distance_f) || std::isnan(check.distance_g)) return CheckFailure::not_a_number;
    const bool off_f = !(check.distance_f < kCheckTolerance);
    const bool off_g = !(check.distance_g < kCheckTolerance);
    if (off_f && off_g) return CheckFailure::off_both;
    if (off_f) return CheckFailure::off_f;
    if (off_g) return CheckFailure::off_g;
    return CheckFailure::none;
}

int16_t check_against_surfaces(double x, double y, double z, const SurfacePoint& f, double uG, double vG) {
    // NOTE: the verdict alone, stopping at the first comparison that fails:
    // the same verdict as check_point's (a test proves it), at less cost.
    if (!(difference(x, f.x) < kCheckTolerance)) return 0;
    if (!(difference(x, surface_g_x(uG, vG)) < kCheckTolerance)) return 0;
    if (!(difference(y, f.y) < kCheckTolerance)) return 0;
    if (!(difference(y, surface_g_y(uG, vG)) < kCheckTolerance)) return 0;
    if (!(difference(z, f.z) < kCheckTolerance)) return 0;
    if (!(difference(z, surface_g_z(uG, vG)) < kCheckTolerance)) return 0;
    return 1;
}

int16_t check_intersection_point(double x, double y, double z, double uF, double vF, double uG, double vG) {
    // F's three coordinates are pure functions, so evaluating them together
    // before the first comparison gives the same answer as one at a time.
    return check_against_surfaces(x, y, z, surface_f_point(uF, vF), uG, vG);
}
