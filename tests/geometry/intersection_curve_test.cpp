// The true intersection as the search finds it, against loops traced
// independently by continuation and a much finer count of sign changes along
// lines of u; domains cut by edges, by G's domain, empty and too large.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

#include "geometry/intersection_curve.h"
#include "geometry/surfaces.h"
#include "support/true_curve.h"

namespace {

using testing_support::traced_loops;
using testing_support::TracedPoint;

constexpr double kPi = std::numbers::pi;
const DomainRange kDomainF{-kPi, kPi, -kPi, kPi};
const DomainRange kDomainG{-6, 6, -6, 6};

const std::vector<std::vector<TracedPoint>>& true_loops() {
    static const std::vector<std::vector<TracedPoint>> loops = traced_loops(1e-3);
    return loops;
}

double total_length(const IntersectionCurve& curve) {
    double length = 0;
    for (const CurveComponent& c : curve.components) length += component_length(c);
    return length;
}

// Times the component's chords cross the line u = at (joins across edges aside).
int crossings_of(const IntersectionCurve& curve, double at) {
    int count = 0;
    for (const CurveComponent& c : curve.components) {
        const size_t n = c.points.size();
        for (size_t i = 0; i < (c.closed ? n : n - 1); ++i) {
            const CurvePoint& a = c.points[i];
            const CurvePoint& b = c.points[(i + 1) % n];
            if (!b.across && (a.u < at) != (b.u < at)) ++count;
        }
    }
    return count;
}

TEST(IntersectionCurve, DefaultDomainsHoldTenClosedLoopsAsLongAsTheTracedOnes) {
    const IntersectionCurve curve = intersection_curve(kDomainF, kDomainG, 1);
    ASSERT_EQ(true_loops().size(), 10u);
    ASSERT_EQ(curve.components.size(), 10u);
    std::vector<double> found, traced;
    for (const CurveComponent& c : curve.components) {
        EXPECT_TRUE(c.closed);
        found.push_back(component_length(c));
    }
    for (const auto& loop : true_loops()) traced.push_back(testing_support::loop_length(loop));
    std::sort(found.begin(), found.end());
    std::sort(traced.begin(), traced.end());
    for (size_t i = 0; i < 10; ++i) EXPECT_NEAR(found[i], traced[i], 1e-4 * traced[i]) << i;
    EXPECT_NEAR(total_length(curve), 51.64, 0.01);
}

TEST(IntersectionCurve, CrossesEveryLineOfUAsOftenAsAFinerCountOfSignChanges) {
    const IntersectionCurve curve = intersection_curve(kDomainF, kDomainG, 0);
    int lines_with_roots = 0;
    for (int k = 0; k < 499; ++k) {
        const double u = -kPi + 2 * kPi * (k + 0.37) / 499;
        const int roots = testing_support::roots_on_u_line(u, 40000);
        lines_with_roots += roots > 0;
        EXPECT_EQ(crossings_of(curve, u), roots) << "u = " << u;
    }
    EXPECT_GT(lines_with_roots, 100);
}

// What the docs say of the default settings: no loop is near a critical point
// of h, where small loops could appear or two loops meet.
TEST(IntersectionCurve, NoCriticalPointOfHeightLiesNearZero) {
    const int n = 400;
    const double e = 1e-5;
    auto h = testing_support::true_height;
    auto slope2 = [&](double u, double v) {
        const double hu = (h(u + e, v) - h(u - e, v)) / (2 * e), hv = (h(u, v + e) - h(u, v - e)) / (2 * e);
        return hu * hu + hv * hv;
    };
    std::vector<double> s(n * n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) s[i * n + j] = slope2(-kPi + 2 * kPi * i / n, -kPi + 2 * kPi * j / n);
    int critical = 0;
    double nearest = HUGE_VAL;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            bool lowest = true;
            for (int di = -1; di <= 1; ++di)
                for (int dj = -1; dj <= 1; ++dj)
                    lowest = lowest && s[((i + di + n) % n) * n + (j + dj + n) % n] >= s[i * n + j];
            if (!lowest) continue;
            // Newton's steps on the gradient, from finite differences.
            double u = -kPi + 2 * kPi * i / n, v = -kPi + 2 * kPi * j / n;
            const double d = 1e-4;
            for (int k = 0; k < 40; ++k) {
                const double hu = (h(u + d, v) - h(u - d, v)) / (2 * d), hv = (h(u, v + d) - h(u, v - d)) / (2 * d);
                const double huu = (h(u + d, v) - 2 * h(u, v) + h(u - d, v)) / (d * d);
                const double hvv = (h(u, v + d) - 2 * h(u, v) + h(u, v - d)) / (d * d);
                const double huv = (h(u + d, v + d) - h(u + d, v - d) - h(u - d, v + d) + h(u - d, v - d)) / (4 * d * d);
                const double det = huu * hvv - huv * huv;
                u -= (hvv * hu - huv * hv) / det;
                v -= (huu * hv - huv * hu) / det;
            }
            if (!(slope2(u, v) < 1e-12)) continue;  // a minimum of the slope that is no critical point
            ++critical;
            nearest = std::min(nearest, std::fabs(h(u, v)));
        }
    EXPECT_GT(critical, 10);
    EXPECT_GT(nearest, 0.06);
}

TEST(IntersectionCurve, PointsLieOnTheCurveWithinTheRefinement) {
    // Also where G's domain cuts the loops, and in a domain of two periods.
    for (const auto& [f_domain, g_domain] : {std::pair{kDomainF, kDomainG},
                                             std::pair{kDomainF, DomainRange{-2, 3, -4, 1.5}},
                                             std::pair{DomainRange{-kPi, 3 * kPi, -kPi, kPi}, kDomainG}}) {
        const IntersectionCurve curve = intersection_curve(f_domain, g_domain, 0);
        // |grad h| < 31, so a point within 1e-9 of a zero has |h| below 3.1e-8;
        // its place in space is F's there.
        double worst = 0, farthest = 0;
        for (const CurveComponent& c : curve.components)
            for (const CurvePoint& p : c.points) {
                worst = std::max(worst, std::fabs(curve_height(p.u, p.v)));
                const SurfacePoint f = surface_f_point(p.u, p.v);
                farthest = std::max({farthest, std::fabs(p.x - f.x), std::fabs(p.y - f.y), std::fabs(p.z - f.z)});
            }
        EXPECT_LT(worst, 3.1e-8);
        EXPECT_LT(farthest, 1e-12);
    }
}

TEST(IntersectionCurve, ClosedLoopsAcrossAPeriodsEdgesStartAtTheNearEdge) {
    const IntersectionCurve curve = intersection_curve(kDomainF, kDomainG, 0);
    ASSERT_EQ(curve.components.size(), 10u);
    // Ordered by smallest u: the first one also crosses u's edges.
    EXPECT_EQ(curve.components[0].points.front().u, -kPi);
    for (size_t i = 1; i < curve.components.size(); ++i) {
        const CurveComponent& c = curve.components[i];
        EXPECT_TRUE(c.points.front().across);
        EXPECT_EQ(c.points.front().v, -kPi) << i;
        EXPECT_EQ(c.points.back().v, kPi) << i;
    }
}

TEST(IntersectionCurve, APeriodShiftedHoldsTheSameLoops) {
    const IntersectionCurve shifted = intersection_curve({-kPi + 1, kPi + 1, -kPi - 0.5, kPi - 0.5}, kDomainG, 0);
    ASSERT_EQ(shifted.components.size(), 10u);
    for (const CurveComponent& c : shifted.components) EXPECT_TRUE(c.closed);
    EXPECT_NEAR(total_length(shifted), total_length(intersection_curve(kDomainF, kDomainG, 0)), 1e-6);
}

TEST(IntersectionCurve, ADomainShortOfAPeriodIsNotJoinedAcrossItsEdges) {
    const IntersectionCurve joined = intersection_curve({-kPi, kPi, -kPi, kPi + 5e-10}, kDomainG, 0);
    EXPECT_EQ(joined.components.size(), 10u);
    const IntersectionCurve cut = intersection_curve({-kPi, kPi, -kPi, kPi - 1e-6}, kDomainG, 0);
    // Nine loops cross v's edges once and become arcs; the tenth crosses u's edges too.
    int open = 0;
    for (const CurveComponent& c : cut.components) open += !c.closed;
    EXPECT_EQ(open, static_cast<int>(cut.components.size()));
    EXPECT_GE(cut.components.size(), 10u);
    EXPECT_NEAR(total_length(cut), total_length(joined), 1e-4);
}

TEST(IntersectionCurve, GsDomainCutsTheLoopsIntoTheArcsInsideIt) {
    // |y| <= 3: the traced loops' points inside, and the runs they make.
    double inside_length = 0;
    int runs = 0, whole = 0;
    for (const auto& loop : true_loops()) {
        const size_t n = loop.size();
        int entries = 0;
        bool all_inside = true;
        for (size_t i = 0; i < n; ++i) {
            const TracedPoint& a = loop[i];
            const TracedPoint& b = loop[(i + 1) % n];
            const bool in_a = std::fabs(a.y) <= 3, in_b = std::fabs(b.y) <= 3;
            if (in_a && in_b) inside_length += std::hypot(b.x - a.x, b.y - a.y, b.z - a.z);
            entries += !in_a && in_b;
            all_inside = all_inside && in_a;
        }
        runs += entries;
        whole += all_inside;
    }
    ASSERT_GT(runs, 0);
    ASSERT_GT(whole, 0);
    const IntersectionCurve curve = intersection_curve(kDomainF, {-6, 6, -3, 3}, 0);
    int open = 0, closed = 0;
    for (const CurveComponent& c : curve.components) {
        (c.closed ? closed : open) += 1;
        for (const CurvePoint& p : c.points) EXPECT_LE(std::fabs(surface_f_y(p.u, p.v)), 3 + 1e-9);
    }
    EXPECT_EQ(open, runs);
    EXPECT_EQ(closed, whole);
    // The traced chords stop short of the edge by at most their 1e-3 at each end of a run.
    EXPECT_GE(total_length(curve), inside_length);
    EXPECT_LE(total_length(curve), inside_length + 2e-3 * runs);
}

TEST(IntersectionCurve, EmptyDegenerateAndTooLargeDomainsGiveNoComponent) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = HUGE_VAL;
    struct Case {
        const char* name;
        DomainRange f, g;
        bool too_large;
    };
    const Case cases[] = {
        {"a line of F's domain", {0.5, 0.5, -kPi, kPi}, kDomainG, false},
        {"a point of F's domain", {1, 1, 2, 2}, kDomainG, false},
        {"NaN in F's domain", {nan, kPi, -kPi, kPi}, kDomainG, false},
        {"infinite F's domain", {-inf, inf, -kPi, kPi}, kDomainG, false},
        {"NaN in G's domain", kDomainF, {-6, 6, nan, 6}, false},
        {"a line of G's domain", kDomainF, {0, 0, -6, 6}, false},
        {"G's domain off the curve", kDomainF, {100, 200, 100, 200}, false},
        {"65 periods", {-kPi, 129 * kPi, -kPi, kPi}, kDomainG, true},
        {"a very long thin domain", {0, 1e6, 0, 1e-9}, kDomainG, true},
    };
    for (const Case& c : cases) {
        const IntersectionCurve curve = intersection_curve(c.f, c.g, 0);
        EXPECT_TRUE(curve.components.empty()) << c.name;
        EXPECT_EQ(curve.too_large, c.too_large) << c.name;
    }
}

// The search's size is known before searching: h has at most 24 zeros a
// period along a line of fixed v and 4 along one of fixed u, so the grid's
// lines hold at most so many crossings; the curve found has no more points.
TEST(IntersectionCurve, TheZerosAlongTheGridsLinesBoundTheCurveFound) {
    auto sign_changes = [](auto&& h, int steps) {
        int changes = 0;
        double before = h(0.0);
        for (int k = 1; k <= steps; ++k) {
            const double at = h(2 * kPi * k / steps);
            if ((at < 0) != (before < 0)) ++changes;
            before = at;
        }
        return changes;
    };
    int most_along_u = 0, most_along_v = 0;
    for (int line = 0; line < 120; ++line) {
        const double fixed = -kPi + 2 * kPi * (line + 0.37) / 120;
        most_along_u = std::max(most_along_u, sign_changes([&](double u) { return curve_height(u, fixed); }, 60'000));
        most_along_v = std::max(most_along_v, sign_changes([&](double v) { return curve_height(fixed, v); }, 10'000));
    }
    EXPECT_LE(most_along_u, 24);
    EXPECT_LE(most_along_v, 4);
    EXPECT_GT(most_along_u, 4);  // the lines do cross the curve, many times
    struct Case {
        const char* name;
        DomainRange f;
    };
    const Case cases[] = {
        {"the default domain", kDomainF},
        {"three periods of u", {-kPi, 5 * kPi, -kPi, kPi}},
        {"two periods of v", {-kPi, kPi, -kPi, 3 * kPi}},
        {"a small rectangle", {0.2, 0.9, -1, 2}},
    };
    for (const Case& c : cases) {
        const CurveSearchSize size = curve_search_size(c.f);
        ASSERT_FALSE(size.too_large) << c.name;
        const IntersectionCurve curve = intersection_curve(c.f, kDomainG, 0);
        size_t points = 0;
        for (const CurveComponent& component : curve.components) points += component.points.size();
        EXPECT_GT(points, 0u) << c.name;
        EXPECT_LE(static_cast<double>(points), size.crossings_bound) << c.name;
    }
    EXPECT_TRUE(curve_search_size({-kPi, 129 * kPi, -kPi, kPi}).too_large);
    EXPECT_EQ(curve_search_size({0.5, 0.5, -kPi, kPi}).crossings_bound, 0);
}

TEST(IntersectionCurve, AReversedDomainHoldsTheSameCurve) {
    const IntersectionCurve reversed = intersection_curve({kPi, -kPi, kPi, -kPi}, {6, -6, 6, -6}, 0);
    EXPECT_EQ(reversed.components.size(), 10u);
    EXPECT_NEAR(total_length(reversed), 51.64, 0.01);
}

TEST(IntersectionCurve, TheSameForEveryThreadCount) {
    const IntersectionCurve one = intersection_curve(kDomainF, kDomainG, 1);
    const IntersectionCurve many = intersection_curve(kDomainF, kDomainG, 7);
    ASSERT_EQ(one.components.size(), many.components.size());
    for (size_t i = 0; i < one.components.size(); ++i) {
        ASSERT_EQ(one.components[i].points.size(), many.components[i].points.size());
        for (size_t k = 0; k < one.components[i].points.size(); ++k) {
            EXPECT_EQ(one.components[i].points[k].u, many.components[i].points[k].u);
            EXPECT_EQ(one.components[i].points[k].v, many.components[i].points[k].v);
        }
    }
}

}  // namespace
