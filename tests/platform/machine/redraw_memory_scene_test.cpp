// The scene, the subdivision marks and a few thousand points drawn with the
// graphics library skipping unchanged redraws give, byte for byte, the screen
// that redrawing every frame in full gives: points on the frames and zero
// lines, marks on the frames, overlapping windows, windows sharing tiles,
// the 3D view over the windows, points that fail the check.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "datafiles/intersection_points.h"
#include "datafiles/subdivision.h"
#include "config/settings.h"
#include "geometry/surfaces.h"
#include "intersection_roots.h"
#include "platform/machine/graphics.h"
#include "platform/machine/redraw_memory.h"
#include "platform/machine/screen.h"
#include "scene/domain_window.h"
#include "scene/scene.h"
#include "support/run_program.h"

namespace {

// v with F(u, v) on the saddle z = (x^2 - y^2) / 15, the k-th root found
// scanning v over [-pi, pi] (wrapping over the roots), or false when none.
bool root_on_saddle(double u, int k, double& v) {
    std::vector<RootBracket> brackets;  // the grid's brackets, not yet narrowed
    for_each_root_in_v(u, RootSearch{-3.14159, 3.14159, 400, 0}, [&](const RootBracket& bracket) {
        brackets.push_back(bracket);
        return true;
    });
    if (brackets.empty()) return false;
    const RootBracket& bracket = brackets[static_cast<size_t>(k) % brackets.size()];
    v = bisect_root(u, bracket.lo, bracket.hi, 60).lo;
    return true;
}

std::string point_line(double x, double y, double z, double uF, double vF, double uG, double vG) {
    char buf[200];
    std::snprintf(buf, sizeof buf, "(%f %f %f) (%f %f) (%f %f)\n", x, y, z, uF, vF, uG, vG);
    return buf;
}

// A point file: a header, then real points drawn from a small pool (so that
// most land on pixels already set, as in a long file), among them points at
// the ends and the middle of F's u range (on its frame and zero line), mixed
// with points that fail the check and lines that do not scan.
std::string mixed_points(unsigned seed, int count) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> any_u(-3.14159, 3.14159);
    std::vector<std::string> pool;
    const double special_u[] = {-3.141592, 3.141592, 0.0, -1e-7, 1.5707963};
    for (int i = 0; i < 160; ++i) {
        const double u = i < 40 ? special_u[i % 5] : any_u(random);
        double v = 0;
        if (!root_on_saddle(u, i, v)) continue;
        const double x = surface_f_x(u, v), y = surface_f_y(u, v), z = surface_f_z(u, v);
        pool.push_back(point_line(x, y, z, u, v, x, y));
        // The same point moved off both surfaces: fails the check.
        if (i % 4 == 0) pool.push_back(point_line(x + 0.5, y, z, u, v, x + 0.5, y));
    }
    std::string text = "(ponto intersecao x y z) (uF vF) (uG vG)\n";
    std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
    for (int n = 0; n < count; ++n) {
        if (n % 97 == 0) text += "no point here\n";
        else text += pool[pick(random)];
    }
    return text;
}

// Subdivision cells of every depth up to 7, many of them at the edges of
// the domains, so that their marks fall on the frames.
std::string mixed_cells(unsigned seed) {
    std::mt19937 random(seed);
    std::string text;
    for (int n = 0; n < 120; ++n) {
        std::string f, g;
        const int depth = 1 + n % 7;
        const char edge = static_cast<char>('1' + n % 4);
        for (int d = 0; d < depth; ++d) {
            f += n % 3 == 0 ? edge : static_cast<char>('1' + random() % 4);
            g += n % 2 == 0 ? edge : static_cast<char>('1' + random() % 4);
        }
        text += f + " " + g + " [0.031250]\n";
    }
    return text;
}

struct Layout {
    const char* name;
    int16_t f[4], g[4];              // the two boxes: left, top, right, bottom
    int16_t frame_f, frame_g;        // frame colours
    int16_t point_f, point_g;        // point colours
    int16_t xcentro, ycentro, tam;   // the 3D view
    int16_t graf_x;
    double range_f[4];               // F's umin, umax, vmin, vmax; all 0: the defaults
    double range_g[4];               // G's, likewise
};

const Layout kLayouts[] = {
    {"separate windows", {5, 10, 155, 160}, {5, 250, 155, 400}, 8, 8, 3, 4, 399, 239, 30, 1, {}, {}},
    {"overlapping windows", {5, 10, 155, 160}, {80, 60, 230, 210}, 8, 12, 3, 4, 399, 239, 30, 1, {}, {}},
    {"windows sharing tiles", {5, 10, 155, 160}, {157, 12, 307, 158}, 8, 3, 3, 8, 399, 239, 30, 0, {}, {}},
    {"one box, two ranges", {20, 20, 180, 180}, {20, 20, 180, 180}, 8, 12, 3, 4, 399, 239, 30, 1, {}, {}},
    {"3D view over the windows", {5, 10, 155, 160}, {100, 100, 250, 250}, 14, 8, 8, 14, 110, 120, 14, 1, {}, {}},
    {"one pixel high", {5, 10, 155, 10}, {5, 250, 5, 400}, 8, 8, 3, 4, 399, 239, 30, 0, {}, {}},
    // F's range holds no zero: its zero lines lie outside its box, across G's window.
    {"zero lines outside the box", {90, 60, 240, 210}, {20, 40, 170, 190}, 8, 7, 3, 4, 399, 239, 30, 1,
     {0.5, 3.14159, 0.4, 3.14159}, {}},
    {"zero lines outside, 3D view over them", {90, 60, 240, 210}, {20, 40, 170, 190}, 8, 7, 3, 4, 150, 130, 20, 1,
     {-3.14159, -0.5, -3.14159, -0.2}, {}},
    // No point falls in G's window: only F's frame, drawn again over it, can
    // change G's frame (where the two cross), which must then be drawn again.
    {"frames crossing, one window empty", {5, 10, 155, 160}, {100, 100, 250, 250}, 8, 12, 3, 4, 399, 239, 30, 1,
     {}, {20, 80, 20, 80}},
};

class RedrawIdentity : public ::testing::TestWithParam<Layout> {
protected:
    void SetUp() override {
        setenv("ENCONTRO_VIDEO", "headless", 1);
        unsetenv("ENCONTRO_SNAPSHOT");
        unsetenv("ENCONTRO_INPUT");
        unsetenv("ENCONTRO_MODE");
        points_ = dir_.write("points.txt", mixed_points(7, 4000));
        cells_ = dir_.write("cells.txt", mixed_cells(11));
    }
    void TearDown() override {
        platform::set_redraw_skipping(true);
        settings = Settings{};
        reset_domain_windows();
    }

    // Draws the scene, the marks and the points with skipping on or off; the framebuffer after.
    std::vector<uint8_t> run(bool skipping) {
        const Layout& l = GetParam();
        settings = Settings{};
        reset_domain_windows();
        settings.a_domf = l.f[0], settings.b_domf = l.f[1], settings.c_domf = l.f[2], settings.d_domf = l.f[3];
        settings.a_domg = l.g[0], settings.b_domg = l.g[1], settings.c_domg = l.g[2], settings.d_domg = l.g[3];
        settings.cor_moldf = l.frame_f, settings.cor_moldg = l.frame_g;
        settings.cor_domf = l.point_f, settings.cor_domg = l.point_g;
        settings.xcentro = l.xcentro, settings.ycentro = l.ycentro, settings.tam = l.tam;
        settings.graf_x = l.graf_x;
        if (l.range_f[0] != 0 || l.range_f[1] != 0) {
            settings.uminf = l.range_f[0], settings.umaxf = l.range_f[1];
            settings.vminf = l.range_f[2], settings.vmaxf = l.range_f[3];
        }
        if (l.range_g[0] != 0 || l.range_g[1] != 0) {
            settings.uming = l.range_g[0], settings.umaxg = l.range_g[1];
            settings.vming = l.range_g[2], settings.vmaxg = l.range_g[3];
        }
        settings.xcor = 12;
        settings.x_subdiv = 1;
        platform::set_redraw_skipping(skipping);
        EXPECT_EQ(draw_scene(), 1);
        read_subdivision_file(cells_.c_str());
        FILE* file = std::fopen(points_.c_str(), "rb");
        EXPECT_NE(file, nullptr);
        plot_intersection_points(file, points_.c_str());
        const platform::Screen& s = platform::screen();
        std::vector<uint8_t> pixels(s.pixels, s.pixels + s.width * s.height);
        gfx::closegraph();
        return pixels;
    }

    testing_support::TempDir dir_;
    std::string points_, cells_;
};

TEST_P(RedrawIdentity, SkippingUnchangedRedrawsGivesTheSameScreen) {
    const std::vector<uint8_t> skipped = run(true);
    const std::vector<uint8_t> full = run(false);
    ASSERT_EQ(skipped.size(), full.size());
    long differing = 0;
    for (size_t i = 0; i < full.size(); ++i) differing += skipped[i] != full[i];
    EXPECT_EQ(differing, 0);
    // The run drew something in both windows' point colours.
    long points_f = 0, points_g = 0;
    for (uint8_t p : full) {
        points_f += p == GetParam().point_f;
        points_g += p == GetParam().point_g;
    }
    EXPECT_GT(points_f, 50);
    EXPECT_GT(points_g, 50);
}

INSTANTIATE_TEST_SUITE_P(Layouts, RedrawIdentity, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<Layout>& case_info) {
                             std::string name = case_info.param.name;
                             for (char& c : name)
                                 if (c == ' ' || c == ',') c = '_';
                             return name + "_" + std::to_string(case_info.index);
                         });

}  // namespace
