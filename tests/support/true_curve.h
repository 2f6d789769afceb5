// The intersection of F and G found independently of the program's own
// search: each loop traced by continuation (a small step along the curve's
// tangent, then Newton's steps back onto it) from the roots of
// F_z - (F_x^2 - F_y^2) / 15 on lines of constant u, over the whole torus.
#pragma once
#include <vector>

namespace testing_support {

struct TracedPoint {
    double u, v;     // F's parameters, not wrapped into a period
    double x, y, z;  // F(u, v)
};

// F_z - (F_x^2 - F_y^2) / 15, from the surface's coordinate functions.
double true_height(double u, double v);
// The sign changes of true_height(u, v) along v over [-pi, pi], in steps of 2 pi / steps.
int roots_on_u_line(double u, int steps);
// The roots in v of true_height(u, .) over [-pi, pi], refined by bisection.
std::vector<double> roots_in_v(double u, int steps);
// Every loop of the curve over the torus, its points about step apart in space.
std::vector<std::vector<TracedPoint>> traced_loops(double step);
// A loop's length in space (its closing chord included).
double loop_length(const std::vector<TracedPoint>& loop);

}  // namespace testing_support
