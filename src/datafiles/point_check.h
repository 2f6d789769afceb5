// The check of a listed intersection point against both surfaces. Its outcome
// carries the distances it compared, for the check report.
#pragma once
#include <cstdint>

#include "base/extended.h"
#include "geometry/surfaces.h"

// The bound each coordinate difference must stay under by default: the double 0.1.
constexpr Extended kCheckTolerance = 0.1;

// The bounds in force, one for the differences to F and one for those to G:
// positive finite doubles, 0.1 both unless the run sets others.
struct CheckTolerance {
    double f = 0.1;
    double g = 0.1;
};
// Sets the bounds every later check compares with. Before any check starts
// (the point stage's threads read them).
void set_check_tolerance(const CheckTolerance& tolerance);
const CheckTolerance& check_tolerance();

// What the check found for one point.
struct PointCheck {
    // The largest of the three differences |listed - surface| to F(uF, vF),
    // and to G(uG, vG), exactly as compared; NaN when one of them is NaN.
    Extended distance_f;
    Extended distance_g;
    // The same rounded to double. NOTE: rounded here, where the distances are
    // at hand, they let the check report place and order most distances
    // without loading extended values again.
    double nearest_f;
    double nearest_g;
    bool passed;  // distance_f below the tolerance for F, distance_g below that for G (a NaN fails)
    // The largest of the three differences |F(uF, vF) - G(uG, vG)|: how far
    // apart the two surface points are, whatever was listed; NaN as above.
    Extended distance_fg;
    double nearest_fg;  // rounded to double here, as the other two
};

enum class CheckFailure { none, off_f, off_g, off_both, not_a_number };

// The check with F(uF, vF) already evaluated (by surface_f_point), with the distances it compared.
PointCheck check_point(double x, double y, double z, const SurfacePoint& f, double uG, double vG);
// The same with G(uG, vG) = (gx, gy, gz) evaluated, in double arithmetic,
// where the software Extended would be slow: true with check set, bit for bit
// check_point's, when all nine differences are exact in a double (as they
// mostly are: the listed and the surfaces' coordinates lie close), else false.
bool check_point_in_double(double x, double y, double z, const SurfacePoint& f, double gx, double gy, double gz,
                           PointCheck& check);
// Why a check failed: not a number when a distance is NaN, else the surfaces the point is off.
CheckFailure failure_of(const PointCheck& check);
// 1 when the point lies within the tolerance of F(uF, vF) and of G(uG, vG) in every coordinate.
int16_t check_intersection_point(double x, double y, double z, double uF, double vF, double uG, double vG);
// The same verdict with F(uF, vF) already evaluated (by surface_f_point), without the distances.
int16_t check_against_surfaces(double x, double y, double z, const SurfacePoint& f, double uG, double vG);
