// The check of an intersection point: within the tolerance of F(uF, vF) and
// of G(uG, vG) in each coordinate, in extended precision. The tolerance is
// 0.1 for both unless the run sets its own (one for F, one for G).
#include "datafiles/point_check.h"

#include <cmath>

#include "base/extended.h"
#include "geometry/surfaces.h"

namespace {

// |listed - surface| in extended precision, as every comparison of the check
// takes it. A NaN field gives a NaN difference, and so does an infinite field
// against an infinite surface value; a NaN difference fails.
inline Extended difference(double listed, double surface) {
    return extended_abs(extended_difference(listed, surface));
}

// |listed - surface| < bound as the extended difference decides it, decided
// in double where that provably agrees. NOTE: both differences are the exact
// difference rounded once (to 53 or to 64 bits; a difference too large for
// a double rounds to infinity), rounding is monotone and the bound (a double)
// is representable in both. So a double difference below the bound means an
// exact one below it, whose extended rounding is at most the bound, and not
// the bound itself: that would put the exact difference within half an
// extended unit of the bound, where the double difference rounds to the bound
// too. Likewise above. Only a double difference equal to the bound is left to
// the extended difference. A NaN fails in both.
inline bool within_tolerance(double listed, double surface, double bound) {
    const double quick = std::fabs(listed - surface);
    if (quick != bound) return quick < bound;
    return difference(listed, surface) < static_cast<Extended>(bound);
}

// The larger of two differences; NaN when either is (std::fmax would drop it).
inline Extended largest(Extended a, Extended b) { return (a > b || extended_isnan(a)) ? a : b; }

// The bounds in force. NOTE: written only before a point stage starts its
// threads, read by them after.
CheckTolerance tolerance_in_force;

}  // namespace

void set_check_tolerance(const CheckTolerance& tolerance) { tolerance_in_force = tolerance; }

const CheckTolerance& check_tolerance() { return tolerance_in_force; }

namespace {

// |a - b| in result when the double difference is exact and finite (its
// rounding error, by Knuth's two-sum, is 0), as SoftExtended::difference finds it.
inline bool exact_difference(double a, double b, double& result) {
    const double s = a - b;
    const double b_virtual = s - a;
    const double error = (a - (s - b_virtual)) + (-b - b_virtual);
    result = std::fabs(s);
    return error == 0 && s - s == 0;
}

}  // namespace

// NOTE: each extended difference is then that double, so the largest, the
// comparisons with the bounds (doubles) and the nearest doubles are the same
// taken in double.
bool check_point_in_double(double x, double y, double z, const SurfacePoint& f, double gx, double gy, double gz,
                           PointCheck& check) {
    double fx = 0, fy = 0, fz = 0, dx = 0, dy = 0, dz = 0, ex = 0, ey = 0, ez = 0;
    const bool exact = exact_difference(x, f.x, fx) && exact_difference(y, f.y, fy) && exact_difference(z, f.z, fz) &&
                       exact_difference(x, gx, dx) && exact_difference(y, gy, dy) && exact_difference(z, gz, dz) &&
                       exact_difference(f.x, gx, ex) && exact_difference(f.y, gy, ey) && exact_difference(f.z, gz, ez);
    if (!exact) return false;
    // The larger, the second on a tie, as largest takes it.
    const auto larger = [](double a, double b) { return a > b ? a : b; };
    check.nearest_f = larger(larger(fx, fy), fz);
    check.nearest_g = larger(larger(dx, dy), dz);
    check.nearest_fg = larger(larger(ex, ey), ez);
    check.distance_f = check.nearest_f;
    check.distance_g = check.nearest_g;
    check.distance_fg = check.nearest_fg;
    check.passed = check.nearest_f < tolerance_in_force.f && check.nearest_g < tolerance_in_force.g;
    return true;
}

PointCheck check_point(double x, double y, double z, const SurfacePoint& f, double uG, double vG) {
    // NOTE: all three differences are below the tolerance exactly when the
    // largest is (none being NaN), so comparing the two distances gives the
    // verdict of the six comparisons one by one. G's coordinates are pure
    // functions: evaluating all three for a point that fails early changes nothing.
    // G is evaluated first, so that no extended value has to outlive a call.
    const double gx = surface_g_x(uG, vG), gy = surface_g_y(uG, vG), gz = surface_g_z(uG, vG);
    PointCheck check;
    if constexpr (kSoftwareExtended) {
        if (check_point_in_double(x, y, z, f, gx, gy, gz, check)) return check;
    }
    check.distance_f = largest(largest(difference(x, f.x), difference(y, f.y)), difference(z, f.z));
    check.distance_g = largest(largest(difference(x, gx), difference(y, gy)), difference(z, gz));
    check.nearest_f = static_cast<double>(check.distance_f);
    check.nearest_g = static_cast<double>(check.distance_g);
    const Extended bound_f = tolerance_in_force.f, bound_g = tolerance_in_force.g;
    check.passed = check.distance_f < bound_f && check.distance_g < bound_g;
    check.distance_fg = largest(largest(difference(f.x, gx), difference(f.y, gy)), difference(f.z, gz));
    check.nearest_fg = static_cast<double>(check.distance_fg);
    return check;
}

CheckFailure failure_of(const PointCheck& check) {
    if (extended_isnan(check.distance_f) || extended_isnan(check.distance_g)) return CheckFailure::not_a_number;
    const bool off_f = !(check.distance_f < static_cast<Extended>(tolerance_in_force.f));
    const bool off_g = !(check.distance_g < static_cast<Extended>(tolerance_in_force.g));
    if (off_f && off_g) return CheckFailure::off_both;
    if (off_f) return CheckFailure::off_f;
    if (off_g) return CheckFailure::off_g;
    return CheckFailure::none;
}

int16_t check_against_surfaces(double x, double y, double z, const SurfacePoint& f, double uG, double vG) {
    // NOTE: the verdict alone, stopping at the first comparison that fails:
    // the same verdict as check_point's (a test proves it), at less cost.
    const double bound_f = tolerance_in_force.f, bound_g = tolerance_in_force.g;
    if (!within_tolerance(x, f.x, bound_f)) return 0;
    if (!within_tolerance(x, surface_g_x(uG, vG), bound_g)) return 0;
    if (!within_tolerance(y, f.y, bound_f)) return 0;
    if (!within_tolerance(y, surface_g_y(uG, vG), bound_g)) return 0;
    if (!within_tolerance(z, f.z, bound_f)) return 0;
    if (!within_tolerance(z, surface_g_z(uG, vG), bound_g)) return 0;
    return 1;
}

int16_t check_intersection_point(double x, double y, double z, double uF, double vF, double uG, double vG) {
    // F's three coordinates are pure functions, so evaluating them together
    // before the first comparison gives the same answer as one at a time.
    return check_against_surfaces(x, y, z, surface_f_point(uF, vF), uG, vG);
}
