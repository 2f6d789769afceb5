// The run's coverage: the reference and its samples made on a thread of their
// own while the wire-frames are drawn and the points read (or before anything
// is drawn when its size is not known to be within the limit); the passing
// points marking the samples near them as they are checked (held back, each
// thread's apart, until the samples are made); the figures made after the points.
#include "coverage/coverage.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "base/parallel_for.h"
#include "config/settings.h"
#include "coverage/reference_samples.h"
#include "coverage/sample_index.h"
#include "datafiles/point_pipeline.h"
#include "datafiles/subdivision.h"
#include "geometry/intersection_curve.h"
#include "platform/system/memory.h"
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

// The most points held back in all (24 bytes each); a thread that finds them
// all taken waits for the samples.
constexpr size_t kMostHeldPoints = size_t{1} << 20;

// The passing points one thread took before the samples were made, in blocks
// that never move (growing copies nothing). Only its thread adds to it, with
// no lock: a whole block is handed over to the maker's thread (published);
// the points after the last whole block are the thread's own, marked by it
// once it sees the samples made, or at the end, under the lock.
struct HeldPoints {
    static constexpr size_t kBlock = 4096;
    static constexpr size_t kMostBlocks = kMostHeldPoints / kBlock;
    std::unique_ptr<SurfacePoint[]> blocks[kMostBlocks];
    size_t count = 0;                   // written by its thread alone
    std::atomic<size_t> published{0};   // the points in whole blocks, for the maker
    size_t marked = 0;                  // by the maker, then at the end
    std::mutex lock;                    // for the points after the published ones
    const SurfacePoint& operator[](size_t i) const { return blocks[i / kBlock][i % kBlock]; }
};

struct Coverage {
    double radius = 0;
    ReferenceSamples reference;
    std::unique_ptr<SampleIndex> index;
    std::atomic<uint64_t> far_points{0};
    // The reference's maker, while it runs; ready once reference and index are
    // made (or failed: failure then holds why).
    std::thread maker;
    std::atomic<bool> ready{false};
    std::mutex ready_lock;
    std::condition_variable made;
    std::exception_ptr failure;
    std::string refusal;  // a limit the reference met after all
    // The points held back, one list a thread.
    std::mutex held_lock;
    std::vector<std::unique_ptr<HeldPoints>> held;
    std::atomic<size_t> held_count{0};
    std::atomic<bool> finishing{false};  // the figures are asked for: held points are marked on every thread
    uint64_t number = 0;  // tells one run's held lists from another's
    int threads = 0;
    bool subdivision = false;
    std::vector<CellPair> pairs;
    CoverageFigures figures;  // the last made
    // The compare file's marks, made when it starts, and whether the points now go there.
    // NOTE: a look-up holds its own marks, so the compare file's is a second look-up of the same samples.
    std::unique_ptr<Marks> compared;
    bool marking_compared = false;

    // NOTE: a run that ends early still lets the maker finish (it stops marking held points).
    ~Coverage() {
        finishing.store(true, std::memory_order_relaxed);
        if (maker.joinable()) maker.join();
    }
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

uint64_t runs_started = 0;

// This thread's list of held points, the run it belongs to, and whether the
// thread has marked its own points in it.
struct MyHeld {
    uint64_t run = 0;
    HeldPoints* points = nullptr;
    bool own_marked = false;
};
thread_local MyHeld my_held;

void mark_data_point(Coverage& run, const SurfacePoint& f) {
    if (!run.index->mark_near(f)) run.far_points.fetch_add(1, std::memory_order_relaxed);
}

void mark_range(Coverage& run, const HeldPoints& list, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) mark_data_point(run, list[i]);
}

// The thread's own points, after its last whole block, marked by it (the
// samples are made) and dropped from the list.
void mark_own_held(Coverage& run) {
    my_held.own_marked = true;
    HeldPoints& list = *my_held.points;
    std::lock_guard<std::mutex> hold(list.lock);
    const size_t published = list.published.load(std::memory_order_relaxed);
    mark_range(run, list, published, list.count);
    list.count = published;
}

void wait_until_made(Coverage& run) {
    if (run.ready.load(std::memory_order_acquire)) return;
    std::unique_lock<std::mutex> hold(run.ready_lock);
    run.made.wait(hold, [&] { return run.ready.load(std::memory_order_acquire); });
}

// Holds f back while the samples are being made (they were not when the
// caller looked); false when too many points are held: then after waiting for the samples.
bool hold_back(Coverage& run, const SurfacePoint& f) {
    if (my_held.run != run.number) {
        auto list = std::make_unique<HeldPoints>();
        my_held = {run.number, list.get(), false};
        std::lock_guard<std::mutex> hold(run.held_lock);
        run.held.push_back(std::move(list));
    }
    HeldPoints& points = *my_held.points;
    const size_t at = points.count % HeldPoints::kBlock;
    if (at == 0) {
        // NOTE: counted in all once a block, so that the threads do not share
        // one counter's cache line at every point.
        if (run.held_count.fetch_add(HeldPoints::kBlock, std::memory_order_relaxed) >= kMostHeldPoints) {
            wait_until_made(run);
            return false;
        }
        points.blocks[points.count / HeldPoints::kBlock].reset(new SurfacePoint[HeldPoints::kBlock]);
    }
    points.blocks[points.count / HeldPoints::kBlock][at] = f;
    ++points.count;
    if (at + 1 == HeldPoints::kBlock) points.published.store(points.count, std::memory_order_release);
    return true;
}

// The reference, its samples and their index, for the settings in force; "" or the limit met.
std::string make_reference(Coverage& run, int threads) {
    const IntersectionCurve curve = intersection_curve(domain_range_f(), domain_range_g(), threads);
    double needed = 0;
    run.reference = sample_reference(curve, run.radius / 4, &needed, threads);
    if (!(needed <= static_cast<double>(kMaxReferenceSamples))) {
        char text[128];
        std::snprintf(text, sizeof text, needed < 1e15 ? "%g would need %.0f" : "%g would need %.3g", run.radius,
                      needed);
        return std::string("a coverage radius of ") + text + " reference samples, more than the limit of " +
               std::to_string(kMaxReferenceSamples);
    }
    run.index = std::make_unique<SampleIndex>(run.reference.samples, run.radius);
    return "";
}

void publish_made(Coverage& run) {
    {
        std::lock_guard<std::mutex> hold(run.ready_lock);
        run.ready.store(true, std::memory_order_release);
    }
    run.made.notify_all();
}

// The held lists so far.
std::vector<HeldPoints*> held_lists(Coverage& run) {
    std::vector<HeldPoints*> lists;
    std::lock_guard<std::mutex> hold(run.held_lock);
    for (const auto& list : run.held) lists.push_back(list.get());
    return lists;
}

// Marks the published held points on the maker's thread alone, until the
// run asks for its figures: a thread more beside the pipeline's, not one a core.
void mark_held_beside(Coverage& run) {
    constexpr size_t kAtOnce = 256;  // marked between looks at whether to stop
    for (HeldPoints* list : held_lists(run)) {
        const size_t published = list->published.load(std::memory_order_acquire);
        while (list->marked < published) {
            if (run.finishing.load(std::memory_order_relaxed)) return;
            const size_t to = std::min(published, list->marked + kAtOnce);
            mark_range(run, *list, list->marked, to);
            list->marked = to;
        }
    }
}

// The samples made and every held point marked: what the figures, the compare
// file and the missed samples need. A failure of the maker is thrown here.
void finish_making(Coverage& run) {
    run.finishing.store(true, std::memory_order_relaxed);
    if (run.maker.joinable()) run.maker.join();
    if (run.failure) std::rethrow_exception(run.failure);
    if (!run.refusal.empty() || run.index == nullptr) return;
    std::vector<HeldPoints*> lists;
    for (HeldPoints* list : held_lists(run)) {
        std::lock_guard<std::mutex> hold(list->lock);
        if (list->marked < list->count) lists.push_back(list);
    }
    parallel_for(lists.size(), run.threads, [&](size_t i) {
        HeldPoints& list = *lists[i];
        std::lock_guard<std::mutex> hold(list.lock);
        mark_range(run, list, list.marked, list.count);
        list.marked = list.count;
        list.published.store(list.count, std::memory_order_relaxed);
    });
}

// The number of samples the reference may need at most, from the bound on its crossings:
// as many segments, each at most twice a cell long after cutting at G's domain, and as many parts.
double samples_bound(const CurveSearchSize& size, double radius) {
    // NOTE: four times the bound, for sign changes that rounding adds near a zero.
    const double segments = 4 * size.crossings_bound;
    return segments * (2 * kCurveCellSize) / (0.95 * radius / 4) + 2 * segments;
}

}  // namespace

void take_passed_point(const SurfacePoint& f) {
    if (coverage->marking_compared) {
        Marks& marks = *coverage->compared;
        if (!marks.index->mark_near(f)) marks.far_points.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    Coverage& run = *coverage;
    if (!run.ready.load(std::memory_order_acquire) && hold_back(run, f)) return;
    if (run.index == nullptr) return;  // refused after all: nothing is marked
    if (my_held.run == run.number && !my_held.own_marked) mark_own_held(run);
    mark_data_point(run, f);
}

void take_cell_pair(const DomainRange& f_cell, const DomainRange& g_cell) {
    coverage->pairs.push_back({ordered(f_cell), ordered(g_cell)});
}

std::string start_coverage(double radius, int threads) {
    stop_coverage();
    const CurveSearchSize size = curve_search_size(domain_range_f());
    if (size.too_large) {
        return "F's domain is too large for the reference intersection: it would take more than " +
               std::to_string(kCurveMaxPeriods) + " times the work of one period (2 pi by 2 pi)";
    }
    auto run = std::make_unique<Coverage>();
    run->radius = radius;
    run->number = ++runs_started;
    run->threads = threads;
    run->subdivision = settings.x_subdiv != 0;
    const int cores = threads > 0 ? threads : static_cast<int>(std::thread::hardware_concurrency());
    // NOTE: made here, before anything is drawn, when the limit may be met
    // (so that the refusal comes first and alone) or when there is one thread.
    bool started = false;
    if (cores > 1 && samples_bound(size, radius) <= static_cast<double>(kMaxReferenceSamples)) {
        platform::grow_heaps_in_large_steps();
        Coverage* made = run.get();
        try {
            run->maker = std::thread([made, threads] {
                try {
                    made->refusal = make_reference(*made, threads);
                } catch (...) {
                    made->failure = std::current_exception();
                }
                publish_made(*made);
                // NOTE: the points held so far are marked here, not by the
                // threads that check points (and the rest when the figures are asked for).
                try {
                    if (made->index != nullptr) mark_held_beside(*made);
                } catch (...) {
                    made->failure = std::current_exception();
                }
            });
            started = true;
        } catch (const std::system_error&) {
            // No thread to be had: made here.
        }
    }
    if (!started) {
        const std::string refusal = make_reference(*run, threads);
        if (!refusal.empty()) return refusal;
        run->ready.store(true, std::memory_order_release);
    }
    coverage = std::move(run);
    set_passed_point_sink(take_passed_point);
    if (coverage->subdivision) set_cell_pair_observer(take_cell_pair);
    return "";
}

std::string coverage_refusal() {
    if (!coverage) return "";
    finish_making(*coverage);
    return coverage->refusal;
}

bool coverage_started() { return coverage != nullptr; }

bool coverage_reference_made() { return coverage != nullptr && coverage->ready.load(std::memory_order_acquire); }

void stop_coverage() {
    set_passed_point_sink(nullptr);
    set_cell_pair_observer(nullptr);
    coverage.reset();
}

const CoverageFigures& coverage_figures() {
    static const CoverageFigures none;
    if (!coverage) return none;
    finish_making(*coverage);
    if (coverage->index == nullptr) return none;
    // NOTE: made again at each call, so that a report asked for while points
    // still come (the page asks for one as the run goes on) is up to date.
    coverage->figures = make_figures(*coverage, *coverage->index, coverage->far_points.load());
    return coverage->figures;
}

void start_compare_coverage() {
    if (!coverage) return;
    finish_making(*coverage);
    if (coverage->index == nullptr) return;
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
    finish_making(*coverage);
    if (coverage->index == nullptr) return;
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
