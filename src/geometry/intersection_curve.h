// The true intersection of F and G: the zero set of
//     h(u, v) = F_z(u, v) - g(F_x(u, v), F_y(u, v)),   g(x, y) = (x^2 - y^2) / 15,
// over F's domain rectangle, keeping the points whose (F_x, F_y) lies in G's
// domain rectangle. Found on a grid of F's domain: every cell of the grid is
// either proved free of zeros (a bound on h's slope) or sampled at its corners,
// so the sign changes between neighbouring grid points are all found; each is
// refined to 1e-9 in (u, v) and the crossings are joined into curves.
//
// Limits: a piece that lies inside one grid cell without changing the sign at
// its corners (at most kCurveCellSize across in space), or a place where h
// touches 0 without crossing it (a tangential contact), may be missed.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

#include "geometry/domain_map.h"

// A grid cell of the search is at most this far across in space.
constexpr double kCurveCellSize = 0.004;
// F's domain may need at most this many times the work of one whole period (2π × 2π).
constexpr int kCurveMaxPeriods = 64;

// A point of the curve in F's parameters, and F(u, v) in double arithmetic
// (within a few units in the last place of F's extended-precision point; for
// the curve's lengths and G's domain, where that difference does not count).
// NOTE: no member initializers, so that a search's arrays of them cost
// nothing until written; a point made from fewer values has the rest 0.
struct CurvePoint {
    double u, v;
    double x, y, z;
    // The segment from the point before (for the first point of a closed
    // component: from the last point) joins two edges of a domain that spans a
    // whole period: both ends are one point of space, the segment has no length.
    bool across;
};

// A connected piece of the curve in F's domain.
struct CurveComponent {
    std::vector<CurvePoint> points;  // in order along the curve
    bool closed = false;             // the last point joins the first
};

struct IntersectionCurve {
    std::vector<CurveComponent> components;  // by smallest u, then smallest v
    bool too_large = false;                  // F's domain needs more than kCurveMaxPeriods periods' work
    int64_t cells_searched = 0;              // grid cells whose corners were sampled
};

// h at (u, v), from the surfaces' own functions.
double curve_height(double u, double v);
// The nearest point of the zero set to p, moving along h's gradient (Newton's
// steps, until h's value says it is within 1e-12 in (u, v)); p itself when h is
// flat there. Its place in space is F's there.
CurvePoint project_onto_curve(CurvePoint p);
// F's domain spans a whole period of F along one parameter: its width is 2π within 1e-9.
bool spans_period(double low, double high);

// The curve for these domains (a range may be given in either order; one that is
// empty, degenerate or not finite gives no component). threads: 0 is the machine's cores.
IntersectionCurve intersection_curve(const DomainRange& f_domain, const DomainRange& g_domain, int threads = 0);
// What searching F's domain takes, known before searching: whether the domain
// needs more than kCurveMaxPeriods periods' work, and at most how many grid
// edges the curve crosses. Along a grid line of fixed v, h is a trigonometric
// polynomial of degree 12 in u (never 0 throughout: its sin 5u term is
// cos v + 2), along one of fixed u one of degree 2 in v, so the lines hold at
// most 24 and 4 zeros a period. Each grid cell's segment ends at two such
// crossings and is at most kCurveCellSize long, so this bounds the number of
// segments, components and the curve's length before the search is made.
struct CurveSearchSize {
    bool too_large = false;
    double crossings_bound = 0;  // 0 when the domain holds no curve
};
CurveSearchSize curve_search_size(const DomainRange& f_domain);

// The distance in space between two points of the curve.
// NOTE: without hypot's care for overflow: F's points lie within 10 of the origin.
inline double chord_length(const CurvePoint& a, const CurvePoint& b) {
    const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The spatial length of a component (chords between its points; joins across edges count 0).
double component_length(const CurveComponent& component);
