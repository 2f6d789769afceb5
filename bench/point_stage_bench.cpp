// The point stage on a file of real intersection points (the one
// bench/points_vs_sscanf.sh writes, or BENCH_POINTS_FILE), headless, with one
// thread, two, and one a core: reading, scanning, checking and drawing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "config/settings.h"
#include "datafiles/intersection_points.h"
#include "support/oracles/line_reader.h"
#include "datafiles/line_scanner.h"
#include "datafiles/point_check.h"
#include "geometry/domain_map.h"
#include "geometry/surfaces.h"
#include "platform/machine/graphics.h"
#include "scene/domain_window.h"
#include "support/oracles/plotting.h"

namespace {

// Measures whole passes over a points file, from opening it to the last pixel, as a plain
// sequential loop and as the real point stage with several thread counts. Both take the same file,
// reset the settings and clear the screen before each pass, so their points/s can be compared. The
// default path is relative, so it depends on the directory the benchmark is started in.
std::string points_file() {
    if (const char* file = std::getenv("BENCH_POINTS_FILE")) return file;
    return "bench-data/points_1000000.txt";
}

// Returns false with the benchmark marked as skipped, before graphics are opened, so a caller then
// just returns without closegraph. The probe matters because the timed loops use what fopen gives
// them unchecked. The environment must be set before initgraph.
bool open_headless(benchmark::State& state, const std::string& file) {
    std::FILE* probe = std::fopen(file.c_str(), "rb");
    if (probe == nullptr) {
        state.SkipWithError("no points file: run bench/points_vs_sscanf.sh first, or set BENCH_POINTS_FILE");
        return false;
    }
    std::fclose(probe);
    setenv("ENCONTRO_VIDEO", "headless", 1);
    unsetenv("ENCONTRO_SNAPSHOT");
    unsetenv("ENCONTRO_INPUT");
    settings = Settings{};
    int driver = gfx::DETECT, mode = 0;
    gfx::initgraph(&driver, &mode, "");
    return true;
}

// The yardstick: one fused loop over the pieces of a line reader, as the stage
// was written before the pipeline (the header line is skipped unlooked-at).
void BM_PointStageSequentialLoop(benchmark::State& state) {
    const std::string file = points_file();
    if (!open_headless(state, file)) return;
    static LineReader reader;
    int64_t pieces = 0;
    for (auto _ : state) {
        // Each pass starts from a cleared screen instead of drawing over the last pass's points;
        // the clearing is timed too.
        gfx::cleardevice();
        std::FILE* f = std::fopen(file.c_str(), "rb");
        start_line_reader(reader, f);
        next_line_piece(reader);
        const DomainBox box_f = domain_box_f(), box_g = domain_box_g();
        const DomainRange range_f = domain_range_f(), range_g = domain_range_g();
        // Lives across the lines of a pass: the scan's result is not looked at, so whatever a line
        // leaves unset keeps its value from the line before.
        IntersectionPoint point{};
        pieces = 0;
        for (const char* line = next_line_piece(reader); line != nullptr; line = next_line_piece(reader)) {
            scan_point_line(line, point);
            // Counted before the check, so rejected points are part of the rate as well.
            ++pieces;
            const double uF = point.uF, vF = point.vF, uG = point.uG, vG = point.vG;
            // F's point is computed once, for the check and for drawing: the pixel comes from the
            // parameters, not from the listed x, y, z. A point that fails is left out of both
            // domain windows too.
            const SurfacePoint sf = surface_f_point(uF, vF);
            if (!check_against_surfaces(point.x, point.y, point.z, sf, uG, vG)) continue;
            if (settings.graf_x) plot_block(sf.x, sf.y, sf.z, settings.cor_inter);
            else plot_point(sf.x, sf.y, sf.z, settings.cor_inter);
            plot_in_domain_window(uF, vF, box_f, settings.cor_domf, settings.cor_moldf, range_f, settings.mens_dom_f);
            plot_in_domain_window(uG, vG, box_g, settings.cor_domg, settings.cor_moldg, range_g, settings.mens_dom_g);
        }
        std::fclose(f);
    }
    // pieces holds one pass's count, which the flag multiplies by the iterations: 1000000 points
    // in 10 passes taking 2 s give 5000000 points/s.
    state.counters["points/s"] =
        benchmark::Counter(static_cast<double>(pieces), benchmark::Counter::kIsIterationInvariantRate);
    gfx::closegraph();
}

void run(benchmark::State& state) {
    const std::string file = points_file();
    if (!open_headless(state, file)) return;
    PointStageOptions options;
    options.threads = static_cast<int>(state.range(0));
    int64_t lines = 0;
    for (auto _ : state) {
        gfx::cleardevice();
        lines = plot_intersection_points(std::fopen(file.c_str(), "rb"), file.c_str(), options).lines;
    }
    state.counters["points/s"] =
        benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate);
    gfx::closegraph();
}

}  // namespace

BENCHMARK(BM_PointStageSequentialLoop)->Unit(benchmark::kMillisecond);
// The argument is the thread count that run reads with range(0). hardware_concurrency may return 0
// when the number of cores is unknown, and that 0 is passed on as it is; on a two-core machine the
// case of 2 runs twice.
BENCHMARK(run)
    ->Name("BM_PointStage/threads")
    ->Arg(1)
    ->Arg(2)
    ->Arg(static_cast<int64_t>(std::thread::hardware_concurrency()))
    ->Unit(benchmark::kMillisecond);
