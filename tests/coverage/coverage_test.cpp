// Coverage figures of small fixtures: the traced curve's points with one loop
// left out and one arc cut out, points far from the curve, the gaps' lengths
// and places; the subdivision's lost length; the sample limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

#include "config/settings.h"
#include "coverage/coverage.h"
#include "coverage/reference_samples.h"
#include "coverage/sample_index.h"
#include "geometry/intersection_curve.h"
#include "geometry/surfaces.h"
#include "support/true_curve.h"

namespace {

using testing_support::TracedPoint;

constexpr double kPi = std::numbers::pi;

const std::vector<std::vector<TracedPoint>>& loops() {
    static const auto traced = testing_support::traced_loops(0.02);
    return traced;
}

double wrapped(double a) { return std::remainder(a, 2 * kPi); }

// The traced loop whose points lie at u near at.
size_t loop_near(double at) {
    for (size_t i = 0; i < loops().size(); ++i)
        if (std::fabs(wrapped(loops()[i].front().u - at)) < 0.2) return i;
    ADD_FAILURE() << "no loop near u = " << at;
    return 0;
}

class Coverage : public ::testing::Test {
protected:
    void SetUp() override { settings = Settings{}; }
    void TearDown() override {
        stop_coverage();
        settings = Settings{};
    }
    static void take(const TracedPoint& p) { take_passed_point({p.x, p.y, p.z}); }
};

TEST_F(Coverage, OneLoopLeftOutAndOneArcCutOut) {
    ASSERT_EQ(start_coverage(0.1, 1), "");
    const size_t left_out = loop_near(-1.5), cut = loop_near(0.6);
    double cut_length = 0;  // the traced chords that touch a point cut out
    for (size_t i = 0; i < loops().size(); ++i) {
        if (i == left_out) continue;
        const auto& loop = loops()[i];
        for (size_t k = 0; k < loop.size(); ++k) {
            const bool out = i == cut && wrapped(loop[k].v) > 0.5 && wrapped(loop[k].v) < 1.5;
            if (!out) take(loop[k]);
            const TracedPoint& next = loop[(k + 1) % loop.size()];
            if (out || (i == cut && wrapped(next.v) > 0.5 && wrapped(next.v) < 1.5))
                cut_length += std::hypot(next.x - loop[k].x, next.y - loop[k].y, next.z - loop[k].z);
        }
    }
    const CoverageFigures& f = coverage_figures();
    ASSERT_GT(cut_length, 0.5) << cut;
    EXPECT_EQ(f.components, 10);
    EXPECT_EQ(f.components_covered, 8);
    EXPECT_EQ(f.components_partly, 1);
    EXPECT_EQ(f.components_missed, 1);
    EXPECT_EQ(f.far_points, 0u);
    ASSERT_EQ(f.gaps.size(), 2u);
    // The loop left out is one gap, the whole of it, from v's near edge to its far one.
    const CoverageGap& whole = f.gaps[0];
    const ComponentCoverage& missed = f.component_list[static_cast<size_t>(whole.component)];
    EXPECT_NEAR(whole.length, testing_support::loop_length(loops()[left_out]), 1e-3);
    EXPECT_EQ(missed.covered_fraction, 0);
    EXPECT_LT(missed.umin, -1.5);
    EXPECT_GT(missed.umax, -1.5);
    EXPECT_EQ(whole.from_v, -kPi);
    EXPECT_NEAR(whole.to_v, kPi, 0.05);  // its last sample, one step before the first
    // The arc: shorter than the part cut out by what the points at its ends
    // cover (between R and R sqrt 3 along the curve at each end), and halfway along it.
    const CoverageGap& arc = f.gaps[1];
    EXPECT_NE(arc.component, whole.component);
    EXPECT_GT(arc.length, cut_length - 2 * std::sqrt(3.0) * 0.1 - 0.05);
    EXPECT_LT(arc.length, cut_length - 2 * 0.1 + 0.05);
    EXPECT_GT(arc.from_v, 0.5);
    EXPECT_LT(arc.to_v, 1.5);
    EXPECT_NEAR(arc.middle_v, 1.0, 0.2);
    EXPECT_NEAR(arc.middle_u, 0.6, 0.15);
    const SurfacePoint middle = surface_f_point(arc.middle_u, arc.middle_v);
    EXPECT_EQ(middle.x, arc.middle_x);
    EXPECT_EQ(middle.z, arc.middle_z);
    EXPECT_NEAR(f.covered_length, f.reference_length - whole.length - arc.length, 1e-9);
    EXPECT_NEAR(f.covered_fraction, f.covered_length / f.reference_length, 1e-12);
    EXPECT_TRUE(coverage_has_long_gap());
}

TEST_F(Coverage, PointsFarFromTheCurveAreCountedAndCoverNothing) {
    ASSERT_EQ(start_coverage(0.1, 1), "");
    const TracedPoint& on = loops()[0][0];
    // Beyond R from every point of the curve, by more than the traced points' spacing.
    const SurfacePoint off{on.x, on.y, on.z + 0.3};
    for (const auto& loop : testing_support::traced_loops(0.005))
        for (const TracedPoint& p : loop)
            ASSERT_GT(std::max({std::fabs(p.x - off.x), std::fabs(p.y - off.y), std::fabs(p.z - off.z)}), 0.11);
    take_passed_point({on.x + 0.05, on.y - 0.05, on.z + 0.05});  // within R in every coordinate
    take_passed_point(off);
    take_passed_point({20, 20, 20});
    take_passed_point({NAN, 0, 0});
    const CoverageFigures& f = coverage_figures();
    EXPECT_EQ(f.far_points, 3u);
    EXPECT_EQ(f.components_missed, 9);
    EXPECT_EQ(f.components_partly, 1);
    EXPECT_GT(f.covered_length, 0.1);
    EXPECT_LT(f.covered_length, 0.2 * std::sqrt(3.0) + 0.05);
}

TEST_F(Coverage, EveryPointCoveredLeavesNoGap) {
    ASSERT_EQ(start_coverage(0.1, 1), "");
    for (const auto& loop : loops())
        for (const TracedPoint& p : loop) take(p);
    const CoverageFigures& f = coverage_figures();
    EXPECT_EQ(f.components_covered, 10);
    EXPECT_TRUE(f.gaps.empty());
    EXPECT_NEAR(f.covered_length, f.reference_length, 1e-9);
    EXPECT_NEAR(f.covered_fraction, 1, 1e-12);
    EXPECT_FALSE(coverage_has_long_gap());
}

// The reference is made on a thread of its own while points come: the points
// taken before it is ready are held and marked later, on their threads or at
// the end. Whatever the moment each point comes, the figures are those of the
// same points taken after a reference made first, alone.
TEST_F(Coverage, PointsTakenWhileTheReferenceIsMadeCountAsIfTakenAfter) {
    const size_t left_out = loop_near(-1.5);
    std::vector<SurfacePoint> points;
    for (size_t i = 0; i < loops().size(); ++i) {
        if (i == left_out) continue;
        for (size_t k = 0; k < loops()[i].size(); k += 3) points.push_back({loops()[i][k].x, loops()[i][k].y, loops()[i][k].z});
    }
    constexpr size_t kFar = 200'000;  // enough to be taken while the reference is made
    for (size_t k = 0; k < kFar; ++k) points.push_back({20 + 1e-6 * static_cast<double>(k), 20, 20});
    // Each thread takes its first half, then (when asked) waits for the
    // reference to be made before its second half: so that points are held
    // in whole blocks and in part of one, marked beside the takers, by
    // their own thread and at the end, and taken after it was made.
    auto take_all = [&](int threads, bool wait_in_the_middle) {
        std::vector<std::thread> takers;
        for (int t = 0; t < threads; ++t)
            takers.emplace_back([&, t] {
                const size_t step = static_cast<size_t>(threads), half = points.size() / 2;
                for (size_t k = static_cast<size_t>(t); k < points.size(); k += step) {
                    if (wait_in_the_middle && k >= half && k < half + step)
                        while (!coverage_reference_made()) std::this_thread::yield();
                    take_passed_point(points[k]);
                }
            });
        for (std::thread& taker : takers) taker.join();
    };
    ASSERT_EQ(start_coverage(0.1, 1), "");  // made here, before any point
    take_all(1, false);
    const CoverageFigures alone = coverage_figures();
    for (int round = 0; round < 4; ++round) {
        ASSERT_EQ(start_coverage(0.1, 0), "");  // made beside the takers
        take_all(4, round % 2 == 1);
        const CoverageFigures& beside = coverage_figures();
        EXPECT_EQ(beside.far_points, kFar);
        EXPECT_EQ(beside.far_points, alone.far_points);
        EXPECT_EQ(beside.components_missed, 1);
        EXPECT_EQ(beside.components_covered, alone.components_covered);
        EXPECT_EQ(beside.components_partly, alone.components_partly);
        EXPECT_EQ(beside.covered_length, alone.covered_length);
        ASSERT_EQ(beside.gaps.size(), alone.gaps.size());
        for (size_t g = 0; g < alone.gaps.size(); ++g) EXPECT_EQ(beside.gaps[g].length, alone.gaps[g].length);
    }
}

// A thread remembers where its last points were near; a look-up made where
// the last one was (the page runs file after file) must not take those
// places for its own.
TEST_F(Coverage, ALookUpInThePlaceOfAnotherMarksItsOwnSamples) {
    const IntersectionCurve curve = intersection_curve({-kPi, kPi, -kPi, kPi}, {-6, 6, -6, 6}, 1);
    double needed = 0;
    const ReferenceSamples reference = sample_reference(curve, 0.1 / 4, &needed, 1);
    ASSERT_FALSE(reference.samples.empty());
    auto at = [&](size_t i) {
        const ReferenceSample& s = reference.samples[i];
        return SurfacePoint{s.x, s.y, s.z};
    };
    alignas(SampleIndex) unsigned char place[sizeof(SampleIndex)];
    auto* first = new (place) SampleIndex(reference.samples, 0.1);
    // Every component but the first, twice over: the last places are remembered
    // with everything around them covered.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = reference.components[1].first; i < reference.samples.size(); ++i)
            ASSERT_TRUE(first->mark_near(at(i)));
    const size_t last = reference.samples.size() - 1;
    first->~SampleIndex();
    auto* second = new (place) SampleIndex(reference.samples, 0.1);
    EXPECT_TRUE(second->mark_near(at(last)));
    EXPECT_TRUE(second->covered(last));
    second->~SampleIndex();
}

// The look-up's short cuts (a recent place's sample, its cubes all covered,
// its points' surroundings known covered, every sample covered) against
// every sample looked at: points on the samples of every other stretch of
// the curve; points up to 1.5 R off a walk back and forth along it, whose
// cubes change under a recent place; points close together along it.
TEST_F(Coverage, TheLookUpMarksAsLookingAtEverySampleWould) {
    const IntersectionCurve curve = intersection_curve({-kPi, kPi, -kPi, kPi}, {-6, 6, -6, 6}, 1);
    double needed = 0;
    for (const double radius : {0.1, 0.03}) {
        const ReferenceSamples reference = sample_reference(curve, radius / 4, &needed, 1);
        const std::vector<ReferenceSample>& samples = reference.samples;
        SampleIndex index(samples, radius);
        std::vector<bool> covered(samples.size(), false);
        size_t points = 0, near_points = 0;
        // Each point: near as some sample is, and every sample near it covered at once.
        auto take = [&](const SurfacePoint& p) {
            std::vector<size_t> near_samples;
            for (size_t s = 0; s < samples.size(); ++s) {
                if (std::fabs(p.x - samples[s].x) <= radius && std::fabs(p.y - samples[s].y) <= radius &&
                    std::fabs(p.z - samples[s].z) <= radius) {
                    near_samples.push_back(s);
                    covered[s] = true;
                }
            }
            const bool near = !near_samples.empty();
            ASSERT_EQ(index.mark_near(p), near) << radius << " point " << points;
            for (const size_t s : near_samples) ASSERT_TRUE(index.covered(s)) << radius << " point " << points;
            ++points;
            near_points += near;
        };
        for (size_t i = 0; i < samples.size(); ++i)
            if (i / 40 % 2 == 0) take({samples[i].x, samples[i].y, samples[i].z});
        std::mt19937_64 random(7);
        std::uniform_real_distribution<double> off(-1.5 * radius, 1.5 * radius);
        std::uniform_int_distribution<int> step(-2, 3);
        for (int64_t i = 0, n = static_cast<int64_t>(samples.size()); i < n / 2; i += step(random)) {
            if (i < 0) i = 0;
            const ReferenceSample& s = samples[static_cast<size_t>(i)];
            take({s.x + off(random), s.y + off(random), s.z + off(random)});
        }
        // Then points a little apart, a little off the curve, into stretches not yet covered.
        std::uniform_real_distribution<double> near_off(-0.3 * radius, 0.3 * radius);
        for (size_t i = samples.size() / 2; i + 1 < samples.size(); ++i)
            for (int k = 0; k < 8; ++k) {
                const double t = k / 8.0;
                const ReferenceSample &a = samples[i], &b = samples[i + 1];
                take({a.x + t * (b.x - a.x) + near_off(random), a.y + t * (b.y - a.y) + near_off(random),
                      a.z + t * (b.z - a.z) + near_off(random)});
            }
        for (size_t s = 0; s < samples.size(); ++s) ASSERT_EQ(index.covered(s), covered[s]) << radius << " " << s;
        EXPECT_GT(near_points, points / 4);
        EXPECT_LT(near_points, points);
    }
}

// Once every sample is covered, a point only has to be found near one; a far
// point that comes right after near ones must still be counted far.
TEST_F(Coverage, AfterEverySampleIsCoveredNearAndFarPointsAreStillTold) {
    ASSERT_EQ(start_coverage(0.1, 1), "");
    for (const auto& loop : loops())
        for (const TracedPoint& p : loop) take(p);
    ASSERT_EQ(coverage_figures().components_covered, 10);
    ASSERT_EQ(coverage_figures().far_points, 0u);
    const TracedPoint& on = loops()[0][0];
    const TracedPoint& elsewhere = loops()[loops().size() / 2][0];
    const SurfacePoint off{on.x, on.y, on.z + 0.3};  // beyond R from the curve (see above)
    take(on);
    take_passed_point(off);                             // far, though it follows a near point
    take_passed_point({on.x + 0.05, on.y, on.z});       // near, by the sample the last near point had
    take(elsewhere);                                     // near, by a sample no recent point had
    take_passed_point({elsewhere.x, elsewhere.y, elsewhere.z + 0.3});
    take_passed_point({NAN, 0, 0});
    const CoverageFigures& f = coverage_figures();
    EXPECT_EQ(f.far_points, 3u);
    EXPECT_EQ(f.components_covered, 10);
    EXPECT_TRUE(f.gaps.empty());
}

TEST_F(Coverage, SamplesStandForTheWholeLengthNoFartherApartThanAQuarterOfTheRadius) {
    for (const double radius : {0.1, 0.013, 1.7}) {
        const IntersectionCurve curve = intersection_curve({-kPi, kPi, -kPi, kPi}, {-6, 6, -6, 6}, 0);
        double needed = 0;
        const ReferenceSamples s = sample_reference(curve, radius / 4, &needed);
        ASSERT_EQ(needed, static_cast<double>(s.samples.size()));
        double shares = 0, widest = 0;
        for (const SampledComponent& c : s.components) {
            for (size_t k = 0; k < c.count; ++k) {
                shares += c.share(k);
                const ReferenceSample& a = s.samples[c.first + k];
                const ReferenceSample& b = s.samples[c.first + (k + 1) % c.count];
                widest = std::max(widest, std::hypot(b.x - a.x, b.y - a.y, b.z - a.z));
                EXPECT_LT(std::fabs(curve_height(a.u, a.v)), 1e-9);
            }
        }
        EXPECT_NEAR(shares, s.length, 1e-9 * s.length) << radius;
        EXPECT_LE(widest, radius / 4) << radius;
        EXPECT_GT(widest, radius / 4 * 0.9) << radius;
    }
}

TEST_F(Coverage, ARadiusNeedingTooManySamplesIsRefusedNamingTheLimit) {
    const std::string problem = start_coverage(1e-6, 0);
    EXPECT_NE(problem.find("more than the limit of 10000000"), std::string::npos) << problem;
    EXPECT_FALSE(coverage_started());
    settings.umaxf = 130 * kPi;
    EXPECT_NE(start_coverage(0.1, 0).find("too large"), std::string::npos);
}

TEST_F(Coverage, AnEmptyDomainHasNoComponentAndNoGap) {
    settings.uminf = settings.umaxf = 1;
    ASSERT_EQ(start_coverage(0.1, 0), "");
    take_passed_point({7, 0, 0});
    const CoverageFigures& f = coverage_figures();
    EXPECT_EQ(f.components, 0);
    EXPECT_EQ(f.reference_length, 0);
    EXPECT_EQ(f.covered_fraction, 0);
    EXPECT_TRUE(f.gaps.empty());
    EXPECT_EQ(f.far_points, 1u);
}

// The subdivision: F's domain in 64 x 64 cells, each holding traced points
// listed with the whole of G's domain, but for the cells of one loop.
TEST_F(Coverage, ASubdivisionThatLostTheCellsOfOneLoop) {
    settings.x_subdiv = 1;
    ASSERT_EQ(start_coverage(0.1, 0), "");
    const auto dense = testing_support::traced_loops(0.002);
    const size_t lost = loop_near(-1.5);
    const double side = 2 * kPi / 64;
    std::vector<bool> listed(64 * 64, false);
    std::vector<double> longest_run(64 * 64, 0);  // the longest piece of the curve in a cell
    double lost_length = 0;
    for (size_t i = 0; i < dense.size(); ++i) {
        const bool of_lost = std::fabs(wrapped(dense[i].front().u + 1.5)) < 0.2;
        if (of_lost) lost_length = testing_support::loop_length(dense[i]);
        int run_cell = -1;
        double run = 0;
        for (size_t k = 0; k < dense[i].size(); ++k) {
            const TracedPoint& p = dense[i][k];
            const int a = std::clamp(static_cast<int>(std::floor((wrapped(p.u) + kPi) / side)), 0, 63);
            const int b = std::clamp(static_cast<int>(std::floor((wrapped(p.v) + kPi) / side)), 0, 63);
            if (of_lost) continue;
            listed[a * 64 + b] = true;
            if (a * 64 + b != run_cell) run = 0;
            run_cell = a * 64 + b;
            const TracedPoint& q = dense[i][(k + 1) % dense[i].size()];
            run += std::hypot(q.x - p.x, q.y - p.y, q.z - p.z);
            longest_run[run_cell] = std::max(longest_run[run_cell], run);
        }
    }
    ASSERT_NE(lost, loops().size());
    // A cell that holds a piece longer than twice the samples' step holds a sample.
    int short_pieces = 0;
    for (int c = 0; c < 64 * 64; ++c) short_pieces += listed[c] && longest_run[c] < 0.05;
    int pairs = 0;
    for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b) {
            if (!listed[a * 64 + b]) continue;
            take_cell_pair({-kPi + a * side, -kPi + (a + 1) * side, -kPi + b * side, -kPi + (b + 1) * side},
                           {-6, 6, -6, 6});
            ++pairs;
        }
    // Two pairs far from the curve: cells that hold none of it.
    take_cell_pair({0, 0.01, 0, 0.01}, {-6, 6, -6, 6});
    take_cell_pair({-kPi, kPi, -kPi, kPi}, {100, 101, 100, 101});
    const CoverageFigures& f = coverage_figures();
    ASSERT_TRUE(f.subdivision.asked);
    EXPECT_EQ(f.subdivision.pairs, pairs + 2);
    EXPECT_NEAR(f.subdivision.reference_outside_length, lost_length, 0.03);
    EXPECT_GE(f.subdivision.pairs_without_reference, 2);
    EXPECT_LE(f.subdivision.pairs_without_reference, 2 + short_pieces);
}

}  // namespace
