// The reference intersection sampled along its length: the points whose
// coverage is judged, each standing for its share of its component's length.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/intersection_curve.h"

// The most samples a reference may have (with their look-up grid, about 120 bytes each at the peak).
constexpr int64_t kMaxReferenceSamples = 10'000'000;

struct ReferenceSample {
    double u, v;     // on the curve, in F's parameters
    double x, y, z;  // F(u, v)
};

struct SampledComponent {
    size_t first = 0, count = 0;  // its samples
    double length = 0;            // in space
    bool closed = false;
    double umin = 0, umax = 0, vmin = 0, vmax = 0;  // the range of its points
    // The length a sample stands for: length / intervals, half of it at an open component's ends.
    double share(size_t index) const;
};

struct ReferenceSamples {
    std::vector<SampledComponent> components;
    std::vector<ReferenceSample> samples;  // component after component, in order along each
    double length = 0;
};

// Samples the curve's components no farther apart than step along their length.
// The samples needed are in *needed; when they are more than kMaxReferenceSamples,
// none is made and the result is empty.
// threads: 0 is the machine's cores.
ReferenceSamples sample_reference(const IntersectionCurve& curve, double step, double* needed, int threads = 0);
