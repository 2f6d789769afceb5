// The fixed part of the picture: the two wire-frames of the scene, headless,
// with the default step counts and with 1000 x 1000 steps for each surface.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "config/settings.h"
#include "geometry/surfaces.h"
#include "platform/machine/graphics.h"
#include "scene/wireframe.h"

namespace {

void open_headless() {
    setenv("ENCONTRO_VIDEO", "headless", 1);
    unsetenv("ENCONTRO_SNAPSHOT");
    unsetenv("ENCONTRO_INPUT");
    int driver = gfx::DETECT, mode = 0;
    gfx::initgraph(&driver, &mode, "");
}

// The body of draw_scene after the screen is cleared: F's then G's wire-frame.
void draw_both() {
    draw_wireframe(grid_surface_f, settings.uminf, settings.umaxf, settings.nuf,
                   settings.vminf, settings.vmaxf, settings.nvf, settings.cor_graf1);
    draw_wireframe(grid_surface_g, settings.uming, settings.umaxg, settings.nug,
                   settings.vming, settings.vmaxg, settings.nvg, settings.cor_graf2);
}

void run(benchmark::State& state, int16_t steps) {
    settings = Settings{};
    if (steps > 0) settings.nuf = settings.nvf = settings.nug = settings.nvg = steps;
    open_headless();
    for (auto _ : state) {
        gfx::cleardevice();
        draw_both();
        benchmark::ClobberMemory();
    }
    const double cells = double(settings.nuf) * settings.nvf + double(settings.nug) * settings.nvg;
    state.counters["cells"] = cells;
    state.counters["cells/s"] = benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate);
    gfx::closegraph();
    settings = Settings{};
}

void BM_WireFramesDefault(benchmark::State& state) { run(state, 0); }
void BM_WireFrames1000x1000(benchmark::State& state) { run(state, 1000); }

BENCHMARK(BM_WireFramesDefault)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WireFrames1000x1000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
