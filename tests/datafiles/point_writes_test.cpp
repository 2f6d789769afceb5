// Points drawn as prepared pixel writes: the stage's picture, whatever the
// threads and chunk boundaries, is the one of plotting every point in full in
// file order (as the stage does when an observer that may draw sees each
// point), with or without an observer that does not draw, also
// where points land on the domain windows' frames and captions, where the
// windows share or overlap a box, where the frames' colours are the points',
// and in a viewport that is offset and clips.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "config/settings.h"
#include "datafiles/intersection_points.h"
#include "platform/machine/graphics.h"
#include "report/show_rejected.h"
#include "scene/domain_window.h"
#include "support/headless_screen.h"
#include "support/run_program.h"

namespace {

// The example's points over about 400 KB, among long lines of several pieces,
// lines of five numbers or of (x y z) only (carried values), blank lines and
// text, and points that fail listed where passing ones lie; a header first.
std::string mixed_points_file() {
    std::istringstream in(testing_support::read_file_bytes(std::string(ENCONTRO_SOURCE_DIR) + "/examples/dados.txt"));
    std::vector<std::string> lines;
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) lines.push_back(line);
    std::string data = "(ponto inter)  (uF vF)  (uG vG)\n";
    for (size_t i = 0; data.size() < 400 * 1024; ++i) {
        const std::string& point = lines[i % lines.size()];
        if (i % 13 == 0) {
            // A point that fails, listed where a passing one lies.
            data += point.substr(0, point.find(')') + 1) + " (0.1 0.2) (0.3 0.4)\n";
            continue;
        }
        switch (i % 11) {
        case 3: data += point + std::string(210, ' ') + lines[(i + 5) % lines.size()] + "\n"; break;
        case 5: data += point.substr(0, point.rfind('(')) + "\r\n"; break;
        case 7: data += point.substr(0, point.find(')') + 1) + "\n"; break;
        case 9: data += "\ntexto\n" + point + "\n"; break;
        default: data += point + "\n"; break;
        }
    }
    return data;
}

struct DrawingCase {
    const char* name;
    void (*adjust)();  // changes the settings from the defaults
    gfx::ViewportSettings viewport;
};

void defaults() {}
void same_box() {
    settings.a_domg = settings.a_domf;
    settings.b_domg = settings.b_domf;
    settings.c_domg = settings.c_domf;
    settings.d_domg = settings.d_domf;
}
void overlapping_boxes() {
    settings.b_domg = 90;
    settings.d_domg = 240;
    settings.a_domg = 60;
}
// The 3D view over the domain windows, so its points cover frames and captions.
void view_over_windows() {
    settings.xcentro = 80;
    settings.ycentro = 160;
    settings.tam = 45;
}
// The domain windows, their captions first, over the 3D view's points.
void windows_over_view() {
    settings.a_domf = 330;
    settings.b_domf = 200;
    settings.c_domf = 480;
    settings.d_domf = 350;
    settings.a_domg = 260;
    settings.b_domg = 100;
    settings.c_domg = 410;
    settings.d_domg = 250;
}
void single_pixels_over_windows() {
    view_over_windows();
    settings.graf_x = 0;
}
void frames_in_the_points_colours() {
    view_over_windows();
    settings.cor_moldf = settings.cor_domg;
    settings.cor_moldg = settings.cor_inter;
}

constexpr gfx::ViewportSettings kWholeScreen{0, 0, 639, 479, 1};

const DrawingCase kCases[] = {
    {"defaults", defaults, kWholeScreen},
    {"same_box", same_box, kWholeScreen},
    {"overlapping_boxes", overlapping_boxes, kWholeScreen},
    {"view_over_windows", view_over_windows, kWholeScreen},
    {"windows_over_view", windows_over_view, kWholeScreen},
    {"single_pixels_over_windows", single_pixels_over_windows, kWholeScreen},
    {"frames_in_the_points_colours", frames_in_the_points_colours, kWholeScreen},
    {"offset_clipping_viewport", view_over_windows, {25, 12, 420, 300, 1}},
    {"offset_viewport_unclipped", overlapping_boxes, {-40, 30, 300, 200, 0}},
};

void PrintTo(const DrawingCase& c, std::ostream* os) { *os << c.name; }

void see_nothing(const CheckedPoint&) {}

class PointWrites : public testing_support::HeadlessScreen, public ::testing::WithParamInterface<DrawingCase> {
protected:
    // The screen after the stage over file, from a fresh start with the case's
    // settings and viewport over a few lines already drawn.
    std::vector<unsigned> stage_picture(const std::string& file, int threads, size_t chunk_bytes,
                                        PointObserver observer, bool observer_draws = true) {
        open_graphics();
        settings = Settings{};
        GetParam().adjust();
        reset_domain_windows();
        gfx::setcolor(5);
        for (int y = 0; y < 480; y += 37) gfx::line(0, y, 639, 479 - y);
        const gfx::ViewportSettings& v = GetParam().viewport;
        gfx::setviewport(v.left, v.top, v.right, v.bottom, v.clip);
        set_point_observer(observer, observer_draws);
        PointStageOptions options;
        options.threads = threads;
        options.chunk_bytes = chunk_bytes;
        plot_intersection_points(std::fopen(file.c_str(), "rb"), "points.txt", options);
        set_point_observer(nullptr);
        return testing_support::screen_pixels();
    }
};

TEST_P(PointWrites, GiveThePictureOfPlottingEachPoint) {
    testing_support::TempDir dir;
    const std::string file = dir.write("points.txt", mixed_points_file());
    const std::vector<unsigned> expected = stage_picture(file, 1, 64 * 1024, see_nothing);
    EXPECT_GT(testing_support::count_colour(static_cast<unsigned>(settings.cor_domf)), 100);
    for (const int threads : {1, 2, 7, 0}) {
        for (const size_t chunk : {size_t{997}, size_t{64 * 1024}}) {
            EXPECT_TRUE(stage_picture(file, threads, chunk, nullptr) == expected)
                << threads << " threads, chunks of " << chunk;
        }
        EXPECT_TRUE(stage_picture(file, threads, 64 * 1024, see_nothing, false) == expected)
            << threads << " threads, an observer that does not draw";
    }
}

// The failed points drawn by an observer (as --show-rejected draws them), in
// their place among the passing points' writes: the picture of drawing each
// failed point and plotting each passing one in turn.
TEST_P(PointWrites, WithFailedPointsDrawnGiveThePictureOfDrawingEachInTurn) {
    testing_support::TempDir dir;
    const std::string file = dir.write("points.txt", mixed_points_file());
    const std::vector<unsigned> expected = stage_picture(file, 1, 64 * 1024, draw_rejected_point, true);
    EXPECT_GT(testing_support::count_colour(12), 20);  // the failed points' light red
    for (const int threads : {1, 2, 7, 0}) {
        for (const size_t chunk : {size_t{997}, size_t{64 * 1024}}) {
            EXPECT_TRUE(stage_picture(file, threads, chunk, draw_rejected_point, false) == expected)
                << threads << " threads, chunks of " << chunk;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Stage, PointWrites, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DrawingCase>& c) { return std::string(c.param.name); });

}  // namespace
