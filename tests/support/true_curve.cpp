// Loops of the intersection traced by continuation, for tests of the
// program's own search.
#include "support/true_curve.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/surfaces.h"

namespace testing_support {

namespace {

constexpr double kPi = std::numbers::pi;

// Central differences: the second-order errors of the two sides cancel, so the slope is accurate
// enough for both the tangent and the Newton step.
void gradient(double u, double v, double& hu, double& hv) {
    const double e = 1e-7;
    hu = (true_height(u + e, v) - true_height(u - e, v)) / (2 * e);
    hv = (true_height(u, v + e) - true_height(u, v - e)) / (2 * e);
}

// Moves along the gradient by h / |gradient|, the shortest way to the zero of the linear
// approximation. With h = 0.02 and gradient (2, 0), u drops by 0.01. The gradient must not vanish
// here, since g2 is a divisor.
void onto_curve(double& u, double& v) {
    for (int i = 0; i < 8; ++i) {
        const double h = true_height(u, v);
        double hu, hv;
        gradient(u, v, hu, hv);
        const double g2 = hu * hu + hv * hv;
        u -= h * hu / g2;
        v -= h * hv / g2;
        // h was measured before the step just taken, so the point gets one more correction after
        // the test value is already tiny.
        if (std::fabs(h) < 1e-13) break;
    }
}

TracedPoint at(double u, double v) { return {u, v, surface_f_x(u, v), surface_f_y(u, v), surface_f_z(u, v)}; }

// The distance of two parameter points on the torus.
double torus_distance(double u0, double v0, double u1, double v1) {
    // remainder brings each difference into [-pi, pi], so 3.1 and -3.1 are about 0.08 apart, not
    // 6.2.
    const double du = std::remainder(u1 - u0, 2 * kPi), dv = std::remainder(v1 - v0, 2 * kPi);
    return std::hypot(du, dv);
}

std::vector<TracedPoint> trace_from(double u, double v, double step) {
    std::vector<TracedPoint> loop{at(u, v)};
    double travelled = 0;
    for (int n = 0; n < 2000000; ++n) {
        double hu, hv;
        gradient(u, v, hu, hv);
        const double g = std::hypot(hu, hv);
        // The gradient turned by a quarter and scaled to length 1. Turning it the same way each
        // time keeps the walk going in one direction along the loop.
        const double du = -hv / g, dv = hu / g;
        // The parameter step that moves step in space.
        const double e = 1e-6;
        const TracedPoint a = at(u, v), b = at(u + e * du, v + e * dv);
        const double speed = std::hypot(b.x - a.x, b.y - a.y, b.z - a.z) / e;
        // A unit of parameter covers speed units of space, so speed 4 and step 0.001 give dt =
        // 0.00025.
        const double dt = step / speed;
        double nu = u + dt * du, nv = v + dt * dv;
        onto_curve(nu, nv);
        u = nu;
        v = nv;
        travelled += step;
        // The first steps lie close to the start and must not count as closing, hence the minimum
        // distance travelled. The wrapped distance also recognises a loop that closes a full
        // period away. Leaving before push_back avoids repeating the first point.
        if (travelled > 10 * step && torus_distance(u, v, loop.front().u, loop.front().v) < 1.5 * dt) break;
        loop.push_back(at(u, v));
    }
    return loop;
}

}  // namespace

double true_height(double u, double v) {
    const double x = surface_f_x(u, v), y = surface_f_y(u, v);
    return surface_f_z(u, v) - (x * x - y * y) / 15;
}

std::vector<double> roots_in_v(double u, int steps) {
    std::vector<double> roots;
    double previous = true_height(u, -kPi);
    for (int j = 1; j <= steps; ++j) {
        const double v = -kPi + 2 * kPi * j / steps;
        const double h = true_height(u, v);
        // Zero counts as positive, so a root exactly on a sample is found once. Two roots inside
        // one step cancel out, and a touching root without a sign change is not seen.
        if ((previous < 0) != (h < 0)) {
            double lo = -kPi + 2 * kPi * (j - 1) / steps, hi = v;
            // The sign change stays between lo and hi throughout; 60 halvings shrink the step to
            // the limits of double precision.
            for (int k = 0; k < 60; ++k) {
                const double mid = (lo + hi) / 2;
                if ((true_height(u, lo) < 0) != (true_height(u, mid) < 0)) hi = mid;
                else lo = mid;
            }
            roots.push_back((lo + hi) / 2);
        }
        previous = h;
    }
    return roots;
}

// The same scan as roots_in_v without the bisection, for when only the number matters.
int roots_on_u_line(double u, int steps) {
    int count = 0;
    double previous = true_height(u, -kPi);
    for (int j = 1; j <= steps; ++j) {
        const double h = true_height(u, -kPi + 2 * kPi * j / steps);
        count += (previous < 0) != (h < 0);
        previous = h;
    }
    return count;
}

std::vector<std::vector<TracedPoint>> traced_loops(double step) {
    // NOTE: traced in steps of at most 1e-3, so that a seed within 5e-3 of a
    // traced point (in parameters) is surely on its loop (the loops lie farther
    // apart than 0.13 in (u, v)); then thinned to the step asked for.
    const double fine = std::min(step, 1e-3);
    // A step of 0.01 is traced at 0.001 and keeps every 10th point; a step of 0.0005 is traced as
    // it is and keeps all.
    const size_t keep = std::max<size_t>(1, static_cast<size_t>(std::lround(step / fine)));
    std::vector<std::vector<TracedPoint>> loops;
    for (int k = 0; k < 200; ++k) {
        const double u = -kPi + 2 * kPi * (k + 0.5) / 200;
        for (const double v : roots_in_v(u, 4000)) {
            bool known = false;
            for (const auto& loop : loops)
                for (const TracedPoint& p : loop) known = known || torus_distance(u, v, p.u, p.v) < 5e-3;
            if (!known) loops.push_back(trace_from(u, v, fine));
        }
    }
    // Thinning waits until the search is over, because the check for known loops needs the closely
    // spaced points.
    for (auto& loop : loops) {
        std::vector<TracedPoint> thin;
        for (size_t i = 0; i < loop.size(); i += keep) thin.push_back(loop[i]);
        loop.swap(thin);
    }
    return loops;
}

double loop_length(const std::vector<TracedPoint>& loop) {
    double length = 0;
    for (size_t i = 0; i < loop.size(); ++i) {
        const TracedPoint& a = loop[i];
        // The index wraps at the end to include the closing chord. An empty loop or a single point
        // has length 0.
        const TracedPoint& b = loop[(i + 1) % loop.size()];
        length += std::hypot(b.x - a.x, b.y - a.y, b.z - a.z);
    }
    return length;
}

}  // namespace testing_support
