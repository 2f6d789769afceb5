// Samples of the reference: each component cut into equal intervals of its
// spatial length, no longer than the step; a sample at each cut (a closed
// component's last interval ends at its first sample), placed on the curve.
#include "coverage/reference_samples.h"

#include <algorithm>
#include <cmath>

#include "geometry/surfaces.h"

namespace {

// The intervals of a component of this length.
// NOTE: a little shorter than the step: the samples are moved from the chords
// onto the curve, which changes their distances by a little.
int64_t intervals_of(double length, double step) {
    const double n = std::ceil(length / (0.95 * step));
    return n < 1 ? 1 : n > 4.0 * kMaxReferenceSamples ? 4 * kMaxReferenceSamples : static_cast<int64_t>(n);
}

}  // namespace

double SampledComponent::share(size_t index) const {
    const size_t intervals = closed ? count : count - 1;
    if (intervals == 0) return 0;
    const double whole = length / static_cast<double>(intervals);
    return !closed && (index == 0 || index + 1 == count) ? whole / 2 : whole;
}

ReferenceSamples sample_reference(const IntersectionCurve& curve, double step, int64_t* needed) {
    ReferenceSamples result;
    int64_t total = 0;
    std::vector<double> lengths;
    std::vector<std::vector<double>> lengths_of_chords;
    for (const CurveComponent& component : curve.components) {
        // Each chord's length in space (0 across an edge), F found once a point.
        const std::vector<CurvePoint>& points = component.points;
        const size_t n = points.size();
        std::vector<double> chords(component.closed ? n : n - 1);
        SurfacePoint first = surface_f_point(points[0].u, points[0].v), a = first;
        double length = 0;
        for (size_t i = 0; i < chords.size(); ++i) {
            const CurvePoint& q = points[(i + 1) % n];
            const SurfacePoint b = i + 1 < n ? surface_f_point(q.u, q.v) : first;
            chords[i] = q.across ? 0 : std::hypot(b.x - a.x, b.y - a.y, b.z - a.z);
            length += chords[i];
            a = b;
        }
        lengths.push_back(length);
        lengths_of_chords.push_back(std::move(chords));
        total += intervals_of(length, step) + (component.closed ? 0 : 1);
    }
    if (needed != nullptr) *needed = total;
    if (total > kMaxReferenceSamples) return result;
    result.samples.reserve(static_cast<size_t>(total));
    for (size_t c = 0; c < curve.components.size(); ++c) {
        const CurveComponent& component = curve.components[c];
        const std::vector<CurvePoint>& points = component.points;
        SampledComponent sampled;
        sampled.first = result.samples.size();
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
        const int64_t intervals = intervals_of(sampled.length, step);
        const int64_t count = intervals + (component.closed ? 0 : 1);
        const double interval = sampled.length / static_cast<double>(intervals);
        // Walk the chords, placing a sample at each multiple of the interval.
        const size_t n = points.size();
        const size_t chords = component.closed ? n : n - 1;
        const std::vector<double>& chord_lengths = lengths_of_chords[c];
        size_t chord = 0;
        double chord_start = 0;  // length before the chord
        for (int64_t k = 0; k < count; ++k) {
            const double at = std::min(static_cast<double>(k) * interval, sampled.length);
            while (at > chord_start + chord_lengths[chord] && chord + 1 < chords) chord_start += chord_lengths[chord++];
            const double chord_length = chord_lengths[chord];
            const CurvePoint& p = points[chord];
            const CurvePoint& q = points[(chord + 1) % n];
            double t = chord_length > 0 ? (at - chord_start) / chord_length : 0;
            t = std::clamp(t, 0.0, 1.0);
            CurvePoint place{p.u + t * (q.u - p.u), p.v + t * (q.v - p.v)};
            // The chord's ends lie on the curve; a point between them is moved onto it.
            if (t > 0 && t < 1) place = project_onto_curve(place);
            const SurfacePoint f = surface_f_point(place.u, place.v);
            result.samples.push_back({place.u, place.v, f.x, f.y, f.z});
        }
        sampled.count = result.samples.size() - sampled.first;
        result.length += sampled.length;
        result.components.push_back(sampled);
    }
    return result;
}
