// Lines of the graphics library: a screen-wide line against lines whose ends
// lie at the far ends of the 16-bit range and of int. Clipping happens before
// stepping, so all three should cost about the same: the pixels on the screen.
#include <benchmark/benchmark.h>

#include <climits>
#include <cstdlib>

#include "platform/machine/graphics.h"

namespace {

void start_headless() {
    setenv("ENCONTRO_VIDEO", "headless", 1);
    unsetenv("ENCONTRO_INPUT");
    unsetenv("ENCONTRO_SNAPSHOT");
    int driver = gfx::DETECT, mode = 0;
    gfx::initgraph(&driver, &mode, "");
}

void draw_lines(benchmark::State& state, int x1, int y1, int x2, int y2) {
    start_headless();
    for (auto _ : state) gfx::line(x1, y1, x2, y2);
    gfx::closegraph();
}

void BM_ScreenDiagonal(benchmark::State& state) { draw_lines(state, 0, 0, 639, 479); }
void BM_SixteenBitEnds(benchmark::State& state) { draw_lines(state, -32768, -32000, 32767, 32100); }
void BM_IntEnds(benchmark::State& state) { draw_lines(state, INT_MIN, INT_MIN + 7, INT_MAX, INT_MAX - 3); }

BENCHMARK(BM_ScreenDiagonal);
BENCHMARK(BM_SixteenBitEnds);
BENCHMARK(BM_IntEnds);

}  // namespace
