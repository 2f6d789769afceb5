// What the figure recorder costs: drawing that changes pixels (lines in
// alternating colours, dotted lines, points, text, cleared panels), with no
// figure asked for (the hooks only test one flag) and with one recorded.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/output/figure.h"
#include "platform/machine/graphics.h"

namespace {

void open_headless(bool figure) {
    setenv("ENCONTRO_VIDEO", "headless", 1);
    unsetenv("ENCONTRO_SNAPSHOT");
    unsetenv("ENCONTRO_INPUT");
    platform::request_figure(figure);
    int driver = gfx::DETECT, mode = 0;
    gfx::initgraph(&driver, &mode, "");
}

void close_headless() {
    gfx::closegraph();
    platform::request_figure(false);
}

// One round changes every pixel it draws: the colour alternates.
void draw_changing(int round) {
    gfx::setcolor(round % 2 ? 14 : 3);
    gfx::setlinestyle(gfx::SOLID_LINE, 0, 1);
    for (int k = 0; k < 64; ++k) gfx::line(k * 10, 0, 639 - k * 7, 479);
    gfx::setlinestyle(gfx::USERBIT_LINE, 0x5555, 1);
    for (int k = 0; k < 64; ++k) gfx::line(0, k * 7, 639, 479 - k * 5);
    gfx::setlinestyle(gfx::SOLID_LINE, 0, 1);
    for (int k = 0; k < 4096; ++k) gfx::putpixel((k * 37) % 640, (k * 91) % 480, round % 2 ? 10 : 12);
    for (int k = 0; k < 16; ++k) gfx::outtextxy(8, k * 20, "u = 0.123456  v = -1.5e+02");
    gfx::setviewport(300, 100, 500, 200, 1);
    gfx::clearviewport();
    gfx::setviewport(0, 0, 639, 479, 1);
}

void run(benchmark::State& state, bool figure) {
    open_headless(figure);
    int round = 0;
    for (auto _ : state) {
        draw_changing(round++);
        benchmark::ClobberMemory();
    }
    close_headless();
}

void BM_DrawingNoFigure(benchmark::State& state) { run(state, false); }
void BM_DrawingRecordingFigure(benchmark::State& state) { run(state, true); }

// Building the figure of a busy screen, as closegraph does once.
void BM_BuildFigure(benchmark::State& state) {
    open_headless(true);
    for (int round = 0; round < 8; ++round) draw_changing(round);
    for (auto _ : state) benchmark::DoNotOptimize(platform::recorded_figure());
    close_headless();
}

BENCHMARK(BM_DrawingNoFigure)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawingRecordingFigure)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildFigure)->Unit(benchmark::kMillisecond);

}  // namespace
