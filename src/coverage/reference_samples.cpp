// Samples of the reference: each component cut into equal intervals of its
// spatial length, no longer than the step; a sample at each cut (a closed
// component's last interval ends at its first sample), placed on the curve.
#include "coverage/reference_samples.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "base/parallel_for.h"
#include "geometry/surfaces.h"

namespace {

// The intervals of a component of this length.
// NOTE: a little shorter than the step: the samples are moved from the chords
// onto the curve, which changes their distances by a little.
double intervals_of(double length, double step) {
    const double n = std::ceil(length / (0.95 * step));
    return n < 1 ? 1 : n;
}

}  // namespace

double SampledComponent::share(size_t index) const {
    const size_t intervals = closed ? count : count - 1;
    if (intervals == 0) return 0;
    const double whole = length / static_cast<double>(intervals);
    return !closed && (index == 0 || index + 1 == count) ? whole / 2 : whole;
}

namespace {

// Samples a task takes: a component's work is cut into such runs, so that
// the threads share a long component instead of one thread taking it all.
constexpr size_t kSampleRun = 1024;
// Chords a task takes: a chord is a few products, so a run is long enough to
// be worth a thread of its own.
constexpr size_t kChordRun = size_t{1} << 16;
// The least work worth a thread more: chords, and samples (each placed by a
// few of Newton's steps).
constexpr size_t kChordsAThread = size_t{1} << 18;
constexpr size_t kSamplesAThread = 512;

// Threads for work of this size: no more than it is worth (0: the machine's cores).
int threads_for(size_t work, size_t worth_a_thread, int threads) {
    const size_t most = std::max<size_t>(1, work / worth_a_thread);
    const size_t asked = threads > 0 ? static_cast<size_t>(threads) : std::max(1u, std::thread::hardware_concurrency());
    return static_cast<int>(std::min(most, asked));
}

struct Run {
    size_t component, begin, end;
};

std::vector<Run> runs_of(const std::vector<size_t>& counts, size_t run_length) {
    std::vector<Run> runs;
    for (size_t c = 0; c < counts.size(); ++c)
        for (size_t begin = 0; begin < counts[c]; begin += run_length)
            runs.push_back({c, begin, std::min(counts[c], begin + run_length)});
    return runs;
}

}  // namespace

ReferenceSamples sample_reference(const IntersectionCurve& curve, double step, double* needed, int threads) {
    ReferenceSamples result;
    const size_t components = curve.components.size();
    // Each chord's length in space (0 across an edge).
    std::vector<std::vector<double>> chord_lengths(components);
    std::vector<size_t> chord_counts(components);
    for (size_t c = 0; c < components; ++c) {
        const CurveComponent& component = curve.components[c];
        const size_t n = component.points.size();
        chord_counts[c] = component.closed ? n : n - 1;
        chord_lengths[c].resize(chord_counts[c]);
    }
    const std::vector<Run> chord_runs = runs_of(chord_counts, kChordRun);
    size_t all_chords = 0;
    for (const size_t count : chord_counts) all_chords += count;
    parallel_for(chord_runs.size(), threads_for(all_chords, kChordsAThread, threads), [&](size_t r) {
        const Run& run = chord_runs[r];
        const std::vector<CurvePoint>& points = curve.components[run.component].points;
        const size_t n = points.size();
        std::vector<double>& chords = chord_lengths[run.component];
        for (size_t i = run.begin; i < run.end; ++i) {
            const CurvePoint& q = points[(i + 1) % n];
            chords[i] = q.across ? 0 : chord_length(points[i], q);
        }
    });
    // The lengths before each chord, summed in order along the component.
    std::vector<std::vector<double>> before(components);
    std::vector<double> lengths(components, 0);
    for (size_t c = 0; c < components; ++c) {
        const std::vector<double>& chords = chord_lengths[c];
        before[c].resize(chords.size() + 1);
        before[c][0] = 0;
        for (size_t i = 0; i < chords.size(); ++i) before[c][i + 1] = before[c][i] + chords[i];
        lengths[c] = before[c].back();
    }
    double total = 0;
    std::vector<size_t> firsts(components, 0);
    for (size_t c = 0; c < components; ++c) {
        firsts[c] = static_cast<size_t>(total);
        total += intervals_of(lengths[c], step) + (curve.components[c].closed ? 0 : 1);
    }
    if (needed != nullptr) *needed = total;
    if (!(total <= static_cast<double>(kMaxReferenceSamples))) return result;
    result.samples.resize(static_cast<size_t>(total));
    result.components.resize(components);
    std::vector<size_t> sample_counts(components);
    for (size_t c = 0; c < components; ++c) {
        const CurveComponent& component = curve.components[c];
        SampledComponent& sampled = result.components[c];
        sampled.first = firsts[c];
        sampled.length = lengths[c];
        sampled.closed = component.closed;
        sampled.umin = sampled.umax = component.points.front().u;
        sampled.vmin = sampled.vmax = component.points.front().v;
        for (const CurvePoint& p : component.points) {
            sampled.umin = std::min(sampled.umin, p.u);
            sampled.umax = std::max(sampled.umax, p.u);
            sampled.vmin = std::min(sampled.vmin, p.v);
            sampled.vmax = std::max(sampled.vmax, p.v);
        }
        const auto intervals = static_cast<int64_t>(intervals_of(sampled.length, step));
        sampled.count = static_cast<size_t>(intervals + (component.closed ? 0 : 1));
        sample_counts[c] = sampled.count;
    }
    const std::vector<Run> sample_runs = runs_of(sample_counts, kSampleRun);
    parallel_for(sample_runs.size(), threads_for(result.samples.size(), kSamplesAThread, threads), [&](size_t r) {
        const Run& run = sample_runs[r];
        const CurveComponent& component = curve.components[run.component];
        const std::vector<CurvePoint>& points = component.points;
        const SampledComponent& sampled = result.components[run.component];
        const double interval = sampled.length / intervals_of(sampled.length, step);
        const size_t n = points.size();
        const std::vector<double>& chord = chord_lengths[run.component];
        const std::vector<double>& start = before[run.component];
        const size_t chords = chord.size();
        for (size_t k = run.begin; k < run.end; ++k) {
            const double at = std::min(static_cast<double>(k) * interval, sampled.length);
            // The first chord that ends at or after the place (the last chord when none does).
            const auto ends = std::lower_bound(start.begin() + 1, start.begin() + static_cast<std::ptrdiff_t>(chords), at);
            const auto at_chord = static_cast<size_t>(ends - (start.begin() + 1));
            const CurvePoint& p = points[at_chord];
            const CurvePoint& q = points[(at_chord + 1) % n];
            double t = chord[at_chord] > 0 ? (at - start[at_chord]) / chord[at_chord] : 0;
            t = std::clamp(t, 0.0, 1.0);
            CurvePoint place{p.u + t * (q.u - p.u), p.v + t * (q.v - p.v), 0, 0, 0, false};
            // The chord's ends lie on the curve; a point between them is moved onto it.
            if (t > 0 && t < 1) place = project_onto_curve(place);
            const SurfacePoint f = surface_f_point(place.u, place.v);
            result.samples[sampled.first + k] = {place.u, place.v, f.x, f.y, f.z};
        }
    });
    for (const double length : lengths) result.length += length;
    return result;
}
