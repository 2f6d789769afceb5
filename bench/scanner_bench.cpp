// The data line scanner against sscanf with the same format, on lines like
// those of a real point file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "datafiles/intersection_points.h"
#include "datafiles/line_scanner.h"
#include "geometry/surfaces.h"

namespace {

std::vector<std::string> sample_lines() {
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> coordinate(-7, 7);
    std::vector<std::string> lines;
    for (int i = 0; i < 4096; ++i) {
        char buf[200];
        std::snprintf(buf, sizeof buf, "(%f %f %f) (%f %f) (%f %f)\r\n", coordinate(rng), coordinate(rng),
                      coordinate(rng), coordinate(rng), coordinate(rng), coordinate(rng), coordinate(rng));
        lines.emplace_back(buf);
    }
    return lines;
}

void BM_ScanPointLine(benchmark::State& state) {
    const std::vector<std::string> lines = sample_lines();
    IntersectionPoint point{};
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(scan_point_line(lines[i++ & 4095].c_str(), point));
        benchmark::DoNotOptimize(point);
    }
}
BENCHMARK(BM_ScanPointLine);

// The common-shape scanner, which also finds the line's end, on the same lines
// (each padded so that the bytes it may read are there).
void BM_ScanCommonPointLine(benchmark::State& state) {
    std::vector<std::string> lines = sample_lines();
    for (std::string& line : lines) line.resize(kCommonLineReadable, ' ');
    IntersectionPoint point{};
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(scan_common_point_line(lines[i++ & 4095].data(), point));
        benchmark::DoNotOptimize(point);
    }
}
BENCHMARK(BM_ScanCommonPointLine);

void BM_Sscanf(benchmark::State& state) {
    const std::vector<std::string> lines = sample_lines();
    float f[7];
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::sscanf(lines[i++ & 4095].c_str(), "(%f %f %f) (%f %f) (%f %f)", &f[0], &f[1],
                                             &f[2], &f[3], &f[4], &f[5], &f[6]));
        benchmark::DoNotOptimize(f);
    }
}
BENCHMARK(BM_Sscanf);

void BM_SurfaceFPoint(benchmark::State& state) {
    double u = 0.1, v = -0.3;
    for (auto _ : state) {
        benchmark::DoNotOptimize(surface_f_point(u, v));
        u += 0.001;
        v -= 0.0007;
    }
}
BENCHMARK(BM_SurfaceFPoint);

}  // namespace
