// The point stage with the distance colours: the colour of each point is found
// with its pixels in the pipeline's threads; for every thread count and chunk
// size the picture is the one of checking and plotting each point in turn in
// the colour of its distance.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "config/settings.h"
#include "datafiles/intersection_points.h"
#include "datafiles/point_check.h"
#include "geometry/surfaces.h"
#include "scene/distance_colours.h"
#include "scene/domain_window.h"
#include "scene/point_pixels.h"
#include "support/headless_screen.h"
#include "support/run_program.h"

namespace {

struct Listed {
    float v[7];
};

// The bundled example's points, moved off F in x (and G's u with them) by
// amounts that give distances in most of the colours' decades.
std::vector<Listed> example_points_off_by_decades() {
    std::istringstream in(testing_support::read_file_bytes(std::string(ENCONTRO_SOURCE_DIR) + "/examples/dados.txt"));
    const float offsets[] = {0, 3e-5f, 2e-3f, 0.04f, 0.3f};  // the last fails the check
    std::vector<Listed> points;
    std::string line;
    std::getline(in, line);  // the header
    for (int i = 0; std::getline(in, line); ++i) {
        Listed p{};
        if (std::sscanf(line.c_str(), " (%f %f %f) (%f %f) (%f %f)", &p.v[0], &p.v[1], &p.v[2], &p.v[3], &p.v[4],
                        &p.v[5], &p.v[6]) != 7)
            continue;
        p.v[0] += offsets[i % 5];
        p.v[5] += offsets[i % 5];
        points.push_back(p);
    }
    return points;
}

class ColouredPointStage : public testing_support::HeadlessScreen {
protected:
    void TearDown() override {
        use_distance_colours(false);
        testing_support::HeadlessScreen::TearDown();
    }
};

TEST_F(ColouredPointStage, EveryThreadCountDrawsEachPointInItsDistancesColour) {
    const std::vector<Listed> points = example_points_off_by_decades();
    ASSERT_GT(points.size(), 2000u);
    std::string data = "(ponto intersecao)\n";
    for (const Listed& p : points) {
        char buf[200];
        std::snprintf(buf, sizeof buf, "(%.9g %.9g %.9g) (%.9g %.9g) (%.9g %.9g)\n", p.v[0], p.v[1], p.v[2], p.v[3],
                      p.v[4], p.v[5], p.v[6]);
        data += buf;
    }
    testing_support::TempDir dir;
    const std::string file = dir.write("points.txt", data);

    // Each point checked and plotted in turn, in the file's order.
    settings = Settings{};
    reset_domain_windows();
    use_distance_colours(true);
    const PointPixelPlan plan = point_pixel_plan();
    ASSERT_TRUE(plan.distance_colours);
    std::set<int> colours;
    for (const Listed& p : points) {
        const SurfacePoint f = surface_f_point(p.v[3], p.v[4]);
        const PointCheck check = check_point(p.v[0], p.v[1], p.v[2], f, p.v[5], p.v[6]);
        if (!check.passed) continue;
        PointPixels pixels = point_pixels(plan, f, p.v[3], p.v[4], p.v[5], p.v[6]);
        pixels.colour = static_cast<uint8_t>(distance_colour(check.distance_f, check.distance_g));
        colours.insert(pixels.colour);
        draw_point_pixels(plan, pixels);
    }
    EXPECT_GE(colours.size(), 3u);
    const std::vector<unsigned> expected = testing_support::screen_pixels();

    for (const int threads : {1, 2, 7, 0}) {
        for (const size_t chunk : {size_t{997}, size_t{64 * 1024}}) {
            open_graphics();
            settings = Settings{};
            reset_domain_windows();
            PointStageOptions options;
            options.threads = threads;
            options.chunk_bytes = chunk;
            plot_intersection_points(std::fopen(file.c_str(), "rb"), "points.txt", options);
            EXPECT_TRUE(testing_support::screen_pixels() == expected) << threads << " threads, chunks of " << chunk;
        }
    }
}

}  // namespace
