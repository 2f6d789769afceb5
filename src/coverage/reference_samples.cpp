// Samples of the reference: each component cut into equal intervals of its
// spatial length, no longer than the step; a sample at each cut (a closed
// component's last interval ends at its first sample), placed on the curve.
#include "coverage/reference_samples.h"

#include <algorithm>
#include <cmath>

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

ReferenceSamples sample_reference(const IntersectionCurve& curve, double step, double* needed, int threads) {
    ReferenceSamples result;
    const size_t components = curve.components.size();
    // Each chord's length in space (0 across an edge), F found once a point.
    std::vector<std::vector<double>> chord_lengths(components);
    std::vector<double> lengths(components, 0);
    parallel_for(components, threads, [&](size_t c) {
        const CurveComponent& component = curve.components[c];
        const std::vector<CurvePoint>& points = component.points;
        const size_t n = points.size();
        std::vector<double>& chords = chord_lengths[c];
        chords.resize(component.closed ? n : n - 1);
        const SurfacePoint first = surface_f_point(points[0].u, points[0].v);
        SurfacePoint a = first;
        for (size_t i = 0; i < chords.size(); ++i) {
            const CurvePoint& q = points[(i + 1) % n];
            const SurfacePoint b = i + 1 < n ? surface_f_point(q.u, q.v) : first;
            chords[i] = q.across ? 0 : std::hypot(b.x - a.x, b.y - a.y, b.z - a.z);
            lengths[c] += chords[i];
            a = b;
        }
    });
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
    parallel_for(components, threads, [&](size_t c) {
        const CurveComponent& component = curve.components[c];
        const std::vector<CurvePoint>& points = component.points;
        SampledComponent& sampled = result.components[c];
        sampled.first = firsts[c];
        sampled.length = lengths[c];
        sampled.closed = component.closed;
        sampled.umin = sampled.umax = points.front().u;
        sampled.vmin = sampled.vmax = points.front().v;
        for (const CurvePoint& p : points) {
            sampled.umin = std::min(sampled.umin, p.u);
            sampled.umax = std::max(sampled.umax, p.u);
            sampled.vmin = std::min(sampled.vmin, p.v);
            sampled.vmax = std::max(sampled.vmax, p.v);
        }
        const auto intervals = static_cast<int64_t>(intervals_of(sampled.length, step));
        const int64_t count = intervals + (component.closed ? 0 : 1);
        sampled.count = static_cast<size_t>(count);
        const double interval = sampled.length / static_cast<double>(intervals);
        // Walk the chords, placing a sample at each multiple of the interval.
        const size_t n = points.size();
        const size_t chords = component.closed ? n : n - 1;
        const std::vector<double>& chord = chord_lengths[c];
        size_t at_chord = 0;
        double chord_start = 0;  // length before the chord
        for (int64_t k = 0; k < count; ++k) {
            const double at = std::min(static_cast<double>(k) * interval, sampled.length);
            while (at > chord_start + chord[at_chord] && at_chord + 1 < chords) chord_start += chord[at_chord++];
            const CurvePoint& p = points[at_chord];
            const CurvePoint& q = points[(at_chord + 1) % n];
            double t = chord[at_chord] > 0 ? (at - chord_start) / chord[at_chord] : 0;
            t = std::clamp(t, 0.0, 1.0);
            CurvePoint place{p.u + t * (q.u - p.u), p.v + t * (q.v - p.v)};
            // The chord's ends lie on the curve; a point between them is moved onto it.
            if (t > 0 && t < 1) place = project_onto_curve(place);
            const SurfacePoint f = surface_f_point(place.u, place.v);
            result.samples[sampled.first + static_cast<size_t>(k)] = {place.u, place.v, f.x, f.y, f.z};
        }
    });
    for (const double length : lengths) result.length += length;
    return result;
}
