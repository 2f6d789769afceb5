// True intersections of F and G: along a line u = const of F's domain, the
// values of v at which F(u, v) lies on the saddle z = (x² − y²)/15, bracketed
// on a grid and narrowed by bisection. The one finder of the sample-data tool,
// the benchmarks' point files and the tests' true points.
#pragma once

#include "geometry/surfaces.h"

// How far F(u, v) lies above the saddle G at F's own x and y.
inline double height_over_saddle(double u, double v) {
    const double x = surface_f_x(u, v);
    const double y = surface_f_y(u, v);
    return surface_f_z(u, v) - (x * x - y * y) / 15;
}

struct RootSearch {
    double vmin, vmax;  // the range of v searched
    int steps;          // grid steps over it; the height changing sign between two grid points brackets a root
    int bisections;     // halvings of each bracket
};

// A root after the bisections: the height changes sign between lo and hi, or
// is exactly 0 at lo == hi (a grid point that is a root).
struct RootBracket {
    double lo, hi;
};

// Narrows [lo, hi], across which the height at u changes sign, by halving it
// the given number of times; lo keeps the height's sign at lo throughout.
inline RootBracket bisect_root(double u, double lo, double hi, int bisections) {
    double hlo = height_over_saddle(u, lo);
    for (int i = 0; i < bisections; ++i) {
        const double mid = (lo + hi) / 2;
        const double hmid = height_over_saddle(u, mid);
        if ((hmid < 0) == (hlo < 0)) {
            lo = mid;
            hlo = hmid;
        } else {
            hi = mid;
        }
    }
    return RootBracket{lo, hi};
}

// Calls found(bracket) for each root in v at u, in increasing v, for as long
// as it returns true. Grid point k is vmin + (vmax − vmin)·k/steps. A grid
// point where the height is exactly 0 is a root of its own and brackets
// nothing, so no root is found twice.
template <class Found>
void for_each_root_in_v(double u, const RootSearch& search, Found found) {
    double a = search.vmin;
    double ha = height_over_saddle(u, a);
    for (int k = 1; k <= search.steps; ++k) {
        const double b = search.vmin + (search.vmax - search.vmin) * k / search.steps;
        const double hb = height_over_saddle(u, b);
        if (ha == 0) {
            if (!found(RootBracket{a, a})) return;
        } else if ((ha < 0) != (hb < 0) && hb != 0) {
            if (!found(bisect_root(u, a, b, search.bisections))) return;
        }
        a = b;
        ha = hb;
    }
}

// The first root in v at u (the low end of its bracket); false when there is none.
inline bool first_root_in_v(double u, const RootSearch& search, double& v) {
    bool any = false;
    for_each_root_in_v(u, search, [&](const RootBracket& root) {
        v = root.lo;
        any = true;
        return false;
    });
    return any;
}
