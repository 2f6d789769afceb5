// The run's coverage: the reference and its samples made before anything is
// drawn, the passing points marking the samples near them as they are checked,
// the figures made once, after the points.
#include "coverage/coverage.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>

#include "config/settings.h"
#include "coverage/reference_samples.h"
#include "coverage/sample_index.h"
#include "datafiles/point_pipeline.h"
#include "datafiles/subdivision.h"
#include "geometry/intersection_curve.h"
#include "scene/domain_window.h"
#include "scene/point_pixels.h"

namespace {

constexpr int16_t kMissedColour = 15;  // white
constexpr int kPairBuckets = 64;       // buckets a side of F's domain, for the cell pairs

// A rectangle with its bounds in order.
struct Box {
    double umin, umax, vmin, vmax;
    bool holds(double u, double v) const { return u >= umin && u <= umax && v >= vmin && v <= vmax; }
};
Box ordered(const DomainRange& r) {
    return {std::min(r.umin, r.umax), std::max(r.umin, r.umax), std::min(r.vmin, r.vmax), std::max(r.vmin, r.vmax)};
}

struct CellPair {
    Box f, g;
};

// Which samples one file's passing points cover, and how many of its points are far.
struct Marks {
    std::unique_ptr<SampleIndex> index;
    std::atomic<uint64_t> far_points{0};
    CoverageFigures figures;  // the last made
};

struct Coverage {
    double radius = 0;
    ReferenceSamples reference;
    std::unique_ptr<SampleIndex> index;
    std::atomic<uint64_t> far_points{0};
    bool subdivision = false;
    std::vector<CellPair> pairs;
    CoverageFigures figures;  // the last made
    // The compare file's marks, made when it starts, and whether the points now go there.
    // NOTE: a look-up holds its own marks, so the compare file's is a second look-up of the same samples.
    std::unique_ptr<Marks> compared;
    bool marking_compared = false;
};

std::unique_ptr<Coverage> coverage;

// The subdivision's figures: which samples a pair holds, through buckets of F's domain.
SubdivisionCoverage subdivision_figures(const Coverage& run) {
    SubdivisionCoverage result;
    result.asked = true;
    result.pairs = static_cast<int64_t>(run.pairs.size());
    const Box domain = ordered(domain_range_f());
    const double du = (domain.umax - domain.umin) / kPairBuckets, dv = (domain.vmax - domain.vmin) / kPairBuckets;
    auto bucket = [](double at, double low, double step) {
        if (!(step > 0)) return 0;
        const double b = std::floor((at - low) / step);
        return static_cast<int>(std::clamp(b, 0.0, double{kPairBuckets - 1}));
    };
    std::vector<std::vector<uint32_t>> buckets(kPairBuckets * kPairBuckets);
    for (size_t p = 0; p < run.pairs.size(); ++p) {
        const Box& f = run.pairs[p].f;
        // NOTE: a cell that misses F's domain still goes to the nearest buckets; the test decides.
        const int i0 = bucket(f.umin, domain.umin, du), i1 = bucket(f.umax, domain.umin, du);
        const int j0 = bucket(f.vmin, domain.vmin, dv), j1 = bucket(f.vmax, domain.vmin, dv);
        for (int i = i0; i <= i1; ++i)
            for (int j = j0; j <= j1; ++j) buckets[static_cast<size_t>(i * kPairBuckets + j)].push_back(static_cast<uint32_t>(p));
    }
    std::vector<bool> holds_some(run.pairs.size(), false);
    for (const SampledComponent& component : run.reference.components) {
        for (size_t k = 0; k < component.count; ++k) {
            const ReferenceSample& s = run.reference.samples[component.first + k];
            bool held = false;
            for (uint32_t p : buckets[static_cast<size_t>(bucket(s.u, domain.umin, du) * kPairBuckets +
                                                          bucket(s.v, domain.vmin, dv))]) {
                if (run.pairs[p].f.holds(s.u, s.v) && run.pairs[p].g.holds(s.x, s.y)) {
                    held = true;
                    holds_some[p] = true;
                }
            }
            if (!held) result.reference_outside_length += component.share(k);
        }
    }
    result.pairs_without_reference = static_cast<int64_t>(std::count(holds_some.begin(), holds_some.end(), false));
    return result;
}

// The figures of the samples index covers, far being its file's far points.
CoverageFigures make_figures(const Coverage& run, const SampleIndex& index, uint64_t far) {
    CoverageFigures figures;
    figures.radius = run.radius;
    figures.reference_length = run.reference.length;
    figures.components = static_cast<int>(run.reference.components.size());
    figures.far_points = far;
    const std::vector<ReferenceSample>& samples = run.reference.samples;
    for (size_t c = 0; c < run.reference.components.size(); ++c) {
        const SampledComponent& component = run.reference.components[c];
        double covered = 0;
        size_t covered_count = 0;
        for (size_t k = 0; k < component.count; ++k) {
            if (!index.covered(component.first + k)) continue;
            covered += component.share(k);
            ++covered_count;
        }
        // NOTE: a component covered in full is covered by its whole length, not a sum that may round below it.
        if (covered_count == component.count) covered = component.length;
        figures.covered_length += covered;
        if (covered_count == component.count) ++figures.components_covered;
        else if (covered_count == 0) ++figures.components_missed;
        else ++figures.components_partly;
        const ComponentCovered state = covered_count == component.count ? ComponentCovered::all
                                       : covered_count == 0             ? ComponentCovered::none
                                                                        : ComponentCovered::partly;
        figures.component_list.push_back({component.length, component.length > 0 ? covered / component.length : 0,
                                          component.umin, component.umax, component.vmin, component.vmax, state});
        if (covered_count == component.count) continue;
        // The runs of uncovered samples; a closed component's run may pass its first sample.
        const size_t n = component.count;
        size_t start = 0;
        if (component.closed && covered_count > 0) {
            while (!index.covered(component.first + start)) ++start;
        }
        auto add_gap = [&](size_t first, size_t count) {
            double length = 0;
            for (size_t k = 0; k < count; ++k) length += component.share((first + k) % n);
            double half = 0;
            size_t middle = first;
            for (size_t k = 0; k < count; ++k) {
                half += component.share((first + k) % n);
                middle = (first + k) % n;
                if (half >= length / 2) break;
            }
            const ReferenceSample& a = samples[component.first + first];
            const ReferenceSample& b = samples[component.first + (first + count - 1) % n];
            const ReferenceSample& m = samples[component.first + middle];
            figures.gaps.push_back({static_cast<int>(c), length, a.u, a.v, b.u, b.v, m.u, m.v, m.x, m.y, m.z});
        };
        size_t run_first = 0, run_count = 0;
        for (size_t step = 0; step < n; ++step) {
            const size_t k = (start + step) % n;
            if (!index.covered(component.first + k)) {
                if (run_count == 0) run_first = k;
                ++run_count;
                continue;
            }
            if (run_count > 0) add_gap(run_first, run_count);
            run_count = 0;
        }
        if (run_count > 0) add_gap(run_first, run_count);
    }
    figures.covered_fraction = figures.reference_length > 0 ? figures.covered_length / figures.reference_length : 0;
    std::stable_sort(figures.gaps.begin(), figures.gaps.end(),
                     [](const CoverageGap& a, const CoverageGap& b) { return a.length > b.length; });
    if (run.subdivision) figures.subdivision = subdivision_figures(run);
    return figures;
}

}  // namespace

void take_passed_point(const SurfacePoint& f) {
    if (coverage->marking_compared) {
        Marks& marks = *coverage->compared;
        if (!marks.index->mark_near(f)) marks.far_points.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    if (!coverage->index->mark_near(f)) coverage->far_points.fetch_add(1, std::memory_order_relaxed);
}

void take_cell_pair(const DomainRange& f_cell, const DomainRange& g_cell) {
    coverage->pairs.push_back({ordered(f_cell), ordered(g_cell)});
}

std::string start_coverage(double radius, int threads) {
    stop_coverage();
    const IntersectionCurve curve = intersection_curve(domain_range_f(), domain_range_g(), threads);
    if (curve.too_large) {
        return "F's domain is too large for the reference intersection: it would take more than " +
               std::to_string(kCurveMaxPeriods) + " times the work of one period (2 pi by 2 pi)";
    }
    auto run = std::make_unique<Coverage>();
    run->radius = radius;
    double needed = 0;
    run->reference = sample_reference(curve, radius / 4, &needed, threads);
    if (!(needed <= static_cast<double>(kMaxReferenceSamples))) {
        char text[128];
        std::snprintf(text, sizeof text, needed < 1e15 ? "%g would need %.0f" : "%g would need %.3g", radius, needed);
        return std::string("a coverage radius of ") + text + " reference samples, more than the limit of " +
               std::to_string(kMaxReferenceSamples);
    }
    run->index = std::make_unique<SampleIndex>(run->reference.samples, radius);
    run->subdivision = settings.x_subdiv != 0;
    coverage = std::move(run);
    set_passed_point_sink(take_passed_point);
    if (coverage->subdivision) set_cell_pair_observer(take_cell_pair);
    return "";
}

bool coverage_started() { return coverage != nullptr; }

void stop_coverage() {
    set_passed_point_sink(nullptr);
    set_cell_pair_observer(nullptr);
    coverage.reset();
}

const CoverageFigures& coverage_figures() {
    static const CoverageFigures none;
    if (!coverage) return none;
    // NOTE: made again at each call, so that a report asked for while points
    // still come (the page asks for one as the run goes on) is up to date.
    coverage->figures = make_figures(*coverage, *coverage->index, coverage->far_points.load());
    return coverage->figures;
}

void start_compare_coverage() {
    if (!coverage) return;
    if (!coverage->compared) {
        auto marks = std::make_unique<Marks>();
        marks->index = std::make_unique<SampleIndex>(coverage->reference.samples, coverage->radius);
        coverage->compared = std::move(marks);
    }
    coverage->marking_compared = true;
}

void end_compare_coverage() {
    if (coverage) coverage->marking_compared = false;
}

bool compare_coverage_started() { return coverage != nullptr && coverage->compared != nullptr; }

const CoverageFigures& compare_coverage_figures() {
    static const CoverageFigures none;
    if (!compare_coverage_started()) return none;
    Marks& marks = *coverage->compared;
    marks.figures = make_figures(*coverage, *marks.index, marks.far_points.load());
    return marks.figures;
}

bool coverage_has_long_gap() {
    const CoverageFigures& figures = coverage_figures();
    return !figures.gaps.empty() && figures.gaps.front().length > 2 * figures.radius;
}

void draw_missed_samples() {
    if (!coverage) return;
    const PointPixelPlan plan = point_pixel_plan();
    for (size_t i = 0; i < coverage->reference.samples.size(); ++i) {
        if (coverage->index->covered(i)) continue;
        const ReferenceSample& s = coverage->reference.samples[i];
        const PointPixels pixels = point_pixels(plan, {s.x, s.y, s.z}, s.u, s.v, s.x, s.y);
        plot_pixels_noting_frames(pixels.view.pixels, plan.blocks ? 4 : 1, kMissedColour);
        plot_in_domain_window_at(pixels.domain_f, plan.box_f, kMissedColour, settings.cor_moldf, plan.range_f,
                                 settings.mens_dom_f);
        plot_in_domain_window_at(pixels.domain_g, plan.box_g, kMissedColour, settings.cor_moldg, plan.range_g,
                                 settings.mens_dom_g);
    }
}
