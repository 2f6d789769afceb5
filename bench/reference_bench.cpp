// The cost of coverage's parts: the reference intersection for the default
// domains (one thread and all of them), its samples at R = 0.1, and one
// passing point's look-up among the samples.
#include <benchmark/benchmark.h>

#include <numbers>
#include <thread>

#include "coverage/reference_samples.h"
#include "coverage/sample_index.h"
#include "geometry/intersection_curve.h"
#include "geometry/surfaces.h"

namespace {

constexpr double kPi = std::numbers::pi;
const DomainRange kDomainF{-kPi, kPi, -kPi, kPi};
const DomainRange kDomainG{-6, 6, -6, 6};

void BM_ReferenceIntersection(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(intersection_curve(kDomainF, kDomainG, threads));
}
BENCHMARK(BM_ReferenceIntersection)->Arg(1)->Arg(static_cast<int>(std::thread::hardware_concurrency()))
    ->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReferenceSamples(benchmark::State& state) {
    const IntersectionCurve curve = intersection_curve(kDomainF, kDomainG, 0);
    double needed = 0;
    for (auto _ : state) benchmark::DoNotOptimize(sample_reference(curve, 0.1 / 4, &needed));
}
BENCHMARK(BM_ReferenceSamples)->Unit(benchmark::kMillisecond);

// Points along the curve, each one look-up that marks the samples near it.
void BM_MarkNear(benchmark::State& state) {
    const IntersectionCurve curve = intersection_curve(kDomainF, kDomainG, 0);
    double needed = 0;
    const ReferenceSamples samples = sample_reference(curve, 0.1 / 4, &needed);
    SampleIndex index(samples.samples, 0.1);
    std::vector<SurfacePoint> points;
    for (const ReferenceSample& s : samples.samples) points.push_back({s.x + 0.01, s.y - 0.02, s.z + 0.03});
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(index.mark_near(points[i]));
        i = i + 1 == points.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_MarkNear);

}  // namespace
