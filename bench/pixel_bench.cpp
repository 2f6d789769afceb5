// The per-point pixel maps on parameters as data files hold them: the domain
// map (double fast path with its extended-precision fallback, and the
// extended formula alone) and the 3D view's screen pixels.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "base/numbers.h"
#include "geometry/domain_map.h"
#include "geometry/surfaces.h"
#include "geometry/view.h"

namespace {

// Times the maps from a point to its pixels on one fixed set of 4096 parameter pairs. The domain
// maps take the pairs as they are; the screen benchmarks take the same pairs carried onto F and
// projected. Both lists are built on first use and then kept, and each iteration goes over a whole
// list, so the reported rates count points, not iterations.
struct Params {
    double u, v;
};

const std::vector<Params>& printed_parameters() {
    static const std::vector<Params> params = [] {
        std::mt19937_64 random(7);
        std::uniform_real_distribution<double> any(-std::numbers::pi, std::numbers::pi);
        std::vector<Params> p;
        // Six decimals are what %f prints: 1.23456789 becomes 1234568 / 1e6 = 1.234568. Rounding
        // can step just outside kRange, since a draw above 3.1415925 becomes 3.141593, a little
        // more than pi.
        for (int i = 0; i < 4096; ++i)
            p.push_back({std::round(any(random) * 1e6) / 1e6, std::round(any(random) * 1e6) / 1e6});
        return p;
    }();
    return params;
}

const DomainBox kBox = {5, 10, 155, 160};
const DomainRange kRange = {-std::numbers::pi, std::numbers::pi, -std::numbers::pi, std::numbers::pi};

// Map is a template argument, so each instantiation calls a function fixed at compile time, and
// both maps run through the same loop.
template <PixelPoint (*Map)(double, double, const DomainBox&, const DomainRange&)>
void BM_DomainToPixel(benchmark::State& state) {
    // Fetched before the loop, so that building the list is not timed.
    const std::vector<Params>& params = printed_parameters();
    for (auto _ : state) {
        for (const Params& p : params) benchmark::DoNotOptimize(Map(p.u, p.v, kBox, kRange));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(params.size()));
}
BENCHMARK(BM_DomainToPixel<domain_to_pixel>)->Name("BM_DomainToPixel");
BENCHMARK(BM_DomainToPixel<domain_to_pixel_extended>)->Name("BM_DomainToPixelExtended");

const std::vector<ViewPoint>& views_of_f_points() {
    // Projected once, with the view in force at the first call; a later change of view does not
    // reach the kept list.
    static const std::vector<ViewPoint> views = [] {
        std::vector<ViewPoint> v;
        for (const Params& p : printed_parameters()) {
            const SurfacePoint f = surface_f_point(p.u, p.v);
            v.push_back(project_view(f.x, f.y, f.z));
        }
        return v;
    }();
    return views;
}

void BM_ScreenPixel(benchmark::State& state) {
    for (auto _ : state) {
        for (const ViewPoint& view : views_of_f_points()) benchmark::DoNotOptimize(to_screen(view.h, view.k));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(views_of_f_points().size()));
}
BENCHMARK(BM_ScreenPixel);

// The 2 x 2 block's pixels: decided in double where provable, and always in extended precision.
void BM_ScreenBlock(benchmark::State& state) {
    for (auto _ : state) {
        for (const ViewPoint& view : views_of_f_points()) benchmark::DoNotOptimize(to_screen_block(view.h, view.k));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(views_of_f_points().size()));
}
BENCHMARK(BM_ScreenBlock);

void BM_ScreenBlockExtended(benchmark::State& state) {
    for (auto _ : state) {
        for (const ViewPoint& view : views_of_f_points()) {
            // One extended result serves both corners. The 1 is added before truncating because
            // the order matters below zero: -0.5 and 0.5 both truncate to 0, while adding
            // afterwards would give 1.
            const ScreenReal r = to_screen_real(view.h, view.k);
            benchmark::DoNotOptimize(ScreenBlock{{truncate_to_int(r.x), truncate_to_int(r.y)},
                                                 {truncate_to_int(r.x + 1), truncate_to_int(r.y + 1)}});
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(views_of_f_points().size()));
}
BENCHMARK(BM_ScreenBlockExtended);

}  // namespace
