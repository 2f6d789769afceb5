// The time of one view change of --interactive: the whole screen drawn again
// from the kept points after the view turned by one pixel of a drag. The
// points are read and kept by the real point stage (headless); then, for each
// data file and thread count in turn (interleaved, so that the machine's load
// falls on all alike), the view is turned and the screen drawn again. Prints
// the median and the slowest tenth of each, in milliseconds, and the median
// processor time of all threads together (what the redraw costs the machine).
// Usage: redraw_timing ROUNDS THREADS DATA_FILE...   (run where encontro.cfg lies)
// THREADS: thread counts separated by commas; 0 is one a core.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "config/config_reader.h"
#include "config/settings.h"
#include "datafiles/intersection_points.h"
#include "datafiles/subdivision.h"
#include "interactive/kept_points.h"
#include "interactive/redraw.h"
#include "interactive/view_controls.h"
#include "platform/machine/graphics.h"
#include "scene/scene.h"

namespace {

struct Series {
    std::string name;
    int threads;
    size_t first_point, points;  // which kept points the series draws
    std::vector<double> ms;
    std::vector<double> cpu_ms;  // the process's processor time, all threads together
};

double cpu_now_ms() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(q * static_cast<double>(values.size() - 1) + 0.5)];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: redraw_timing ROUNDS THREADS DATA_FILE...\n");
        return 64;
    }
    const int rounds = std::atoi(argv[1]);
    std::vector<int> thread_counts;
    for (const char* p = argv[2]; *p != '\0';) {
        char* end = nullptr;
        const long count = std::strtol(p, &end, 10);
        if (end == p) return 64;
        thread_counts.push_back(count > 0 ? static_cast<int>(count) : static_cast<int>(std::thread::hardware_concurrency()));
        p = *end == ',' ? end + 1 : end;
    }
    setenv("ENCONTRO_VIDEO", "headless", 1);
    unsetenv("ENCONTRO_SNAPSHOT");
    unsetenv("ENCONTRO_INPUT");
    read_config_file("encontro.cfg");
    if (draw_scene() == 0) return 69;
    if (settings.x_subdiv != 0) read_subdivision_file(settings.subdiv_file);
    set_point_observer(keep_checked_point);
    // Each file's points are kept one after the other; a series draws one file's.
    std::vector<Series> series;
    for (int i = 3; i < argc; ++i) {
        const size_t before = kept_passing_points().size();
        std::FILE* file = std::fopen(argv[i], "rb");
        if (file == nullptr) return 66;
        plot_intersection_points(file, argv[i]);
        const size_t count = kept_passing_points().size() - before;
        std::fprintf(stderr, "%s: %zu passing points kept\n", argv[i], count);
        for (int threads : thread_counts) series.push_back({argv[i], threads, before, count, {}, {}});
    }
    // NOTE: the redraw draws every kept point, so each series keeps only its own.
    std::vector<KeptPoint> everything;
    for (size_t i = 0; i < kept_passing_points().size(); ++i) everything.push_back(kept_passing_points()[i]);
    const ViewSettings start = view_in_force();
    for (int round = 0; round < rounds; ++round) {
        for (Series& s : series) {
            forget_kept_points();
            for (size_t i = 0; i < s.points; ++i) {
                CheckedPoint checked{};
                checked.line = everything[s.first_point + i].line;
                checked.listed = &everything[s.first_point + i].listed;
                checked.check.passed = true;
                keep_checked_point(checked);
            }
            // One pixel of a drag to the right, then back on the next round.
            put_view_in_force(turned_view(start, round % 2 == 0 ? 1 : 0, 0));
            const double c0 = cpu_now_ms();
            const auto t0 = std::chrono::steady_clock::now();
            redraw_screen(s.threads);
            const auto t1 = std::chrono::steady_clock::now();
            s.cpu_ms.push_back(cpu_now_ms() - c0);
            s.ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        }
    }
    std::printf("%-28s %8s %8s %10s %10s %12s\n", "data file", "points", "threads", "median ms", "p90 ms",
                "median cpu ms");
    for (const Series& s : series) {
        const std::string name = s.name.size() > 28 ? "..." + s.name.substr(s.name.size() - 25) : s.name;
        std::printf("%-28s %8zu %8d %10.2f %10.2f %12.2f\n", name.c_str(), s.points, s.threads, quantile(s.ms, 0.5),
                    quantile(s.ms, 0.9), quantile(s.cpu_ms, 0.5));
    }
    std::printf("load average at the end: ");
    std::fflush(stdout);
    if (std::FILE* load = std::fopen("/proc/loadavg", "r")) {
        char text[128] = "";
        if (std::fgets(text, sizeof text, load) != nullptr) std::fputs(text, stdout);
        std::fclose(load);
    }
    gfx::closegraph();
    return 0;
}
