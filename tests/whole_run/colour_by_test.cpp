// Whole runs with --colour-by distance: every passing point in the colour of
// its distance in the 3D view and both domain windows, nothing else changed
// but the legend; failed points (--show-rejected) in both domain windows too,
// kept on top; and the values the new options refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "config/settings.h"
#include "datafiles/point_check.h"
#include "geometry/domain_map.h"
#include "geometry/surfaces.h"
#include "geometry/view.h"
#include "scene/distance_colours.h"
#include "support/figure_render.h"
#include "support/run_program.h"

namespace {

using testing_support::Image;
using testing_support::read_png;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;

// Wire-frames in the background colour, no axes, no mouse: what is left is
// the points, the domain windows' frames and captions, and the legend.
const std::string kQuietConfig = "cor_graf1=0\r\ncor_graf2=0\r\neixos=N\r\nmouse=N\r\n";

struct Listed {
    float x, y, z, uF, vF, uG, vG;
};

std::string line_of(const Listed& p) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "(%.9g %.9g %.9g) (%.9g %.9g) (%.9g %.9g)\n", p.x, p.y, p.z, p.uF, p.vF, p.uG,
                  p.vG);
    return buf;
}

double gap(double u, double v) {
    const double x = surface_f_x(u, v), y = surface_f_y(u, v);
    return surface_f_z(u, v) - (x * x - y * y) / 15;
}

// A true intersection point at uF = u or the first after it in steps of
// 0.01 (a root of the gap in v), as floats.
Listed intersection_at(double from) {
    for (double u = from; u < from + 6; u += 0.01) {
    for (int i = 0; i < 400; ++i) {
        double lo = -std::numbers::pi + 2 * std::numbers::pi * i / 400;
        double hi = -std::numbers::pi + 2 * std::numbers::pi * (i + 1) / 400;
        if ((gap(u, lo) < 0) == (gap(u, hi) < 0)) continue;
        for (int k = 0; k < 80; ++k) {
            const double mid = (lo + hi) / 2;
            if ((gap(u, lo) < 0) != (gap(u, mid) < 0)) hi = mid;
            else lo = mid;
        }
        const double x = surface_f_x(u, lo), y = surface_f_y(u, lo), z = surface_f_z(u, lo);
        return Listed{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), static_cast<float>(u),
                      static_cast<float>(lo), static_cast<float>(x), static_cast<float>(y)};
    }
    }
    ADD_FAILURE() << "no intersection from u = " << from;
    return Listed{};
}

PointCheck check_of(const Listed& p) {
    return check_point(p.x, p.y, p.z, surface_f_point(p.uF, p.vF), p.uG, p.vG);
}

using Pixel = std::pair<int, int>;

// The pixels a passing point is drawn at: its 2 x 2 block at F(uF, vF), and
// one pixel in each domain window (default settings).
struct Drawn {
    std::vector<Pixel> view;
    Pixel domain_f, domain_g;
};
Drawn drawn_at(const Listed& p) {
    settings = Settings{};
    const double x = surface_f_x(p.uF, p.vF), y = surface_f_y(p.uF, p.vF), z = surface_f_z(p.uF, p.vF);
    const ViewPoint view = project_view(x, y, z);
    const ScreenBlock b = to_screen_block(view_frame(), view.h, view.k);
    Drawn d;
    d.view = {{b.at.sx, b.at.sy}, {b.after.sx, b.after.sy}, {b.after.sx, b.at.sy}, {b.at.sx, b.after.sy}};
    const PixelPoint f = domain_to_pixel(p.uF, p.vF, domain_box_f(), domain_range_f());
    const PixelPoint g = domain_to_pixel(p.uG, p.vG, domain_box_g(), domain_range_g());
    d.domain_f = {f.px, f.py};
    d.domain_g = {g.px, g.py};
    return d;
}

class ColourByRun : public ::testing::Test {
protected:
    RunResult run(const std::vector<std::string>& options, const std::string& shot) {
        RunOptions run_options;
        run_options.args = options;
        run_options.args.push_back("dados.txt");
        run_options.cwd = dir.path();
        run_options.env["ENCONTRO_SNAPSHOT"] = dir.file(shot);
        RunResult result = testing_support::run_encontro(run_options);
        EXPECT_FALSE(result.timed_out);
        return result;
    }
    void write(const std::string& data) {
        dir.write("dados.txt", data);
        dir.write("encontro.cfg", kQuietConfig);
    }
    TempDir dir;
};

bool in_legend(int x, int y) {
    // The legend's box on the 640 x 480 screen, as the legend module gives it.
    return x >= 640 - 4 - 114 && y >= 480 - 4 - 68;
}

TEST_F(ColourByRun, EachPointInItsDistancesColourInAllThreeViewsAndNothingElseChanges) {
    // Points along F's domain, listed off F by growing amounts in x (and G's
    // u with it): distances from the floats' rounding up to 0.05.
    const double offsets[] = {0, 2e-5, 3e-3, 0.05, 0, 2e-5, 3e-3, 0.05};
    std::string data;
    std::vector<Listed> points;
    for (size_t i = 0; i < std::size(offsets); ++i) {
        Listed p = intersection_at(-2.8 + 0.75 * static_cast<double>(i));
        p.x += static_cast<float>(offsets[i]);
        p.uG += static_cast<float>(offsets[i]);
        ASSERT_TRUE(check_of(p).passed) << i;
        points.push_back(p);
        data += line_of(p);
    }
    write(data);
    ASSERT_EQ(run({}, "plain.png").exit_status, 0);
    ASSERT_EQ(run({"--colour-by", "distance"}, "coloured.png").exit_status, 0);
    const Image plain = read_png(dir.file("plain.png")), coloured = read_png(dir.file("coloured.png"));
    ASSERT_TRUE(plain.ok() && coloured.ok());

    std::set<Pixel> point_pixels;
    std::set<int> colours;
    for (size_t i = 0; i < points.size(); ++i) {
        const PointCheck c = check_of(points[i]);
        const int colour = distance_colour(c.distance_f, c.distance_g);
        colours.insert(colour);
        const Drawn d = drawn_at(points[i]);
        for (const Pixel& px : d.view) {
            EXPECT_EQ(coloured.at(px.first, px.second), colour) << "3D view, point " << i;
            EXPECT_EQ(plain.at(px.first, px.second), 14) << "3D view, point " << i;
            point_pixels.insert(px);
        }
        EXPECT_EQ(coloured.at(d.domain_f.first, d.domain_f.second), colour) << "F's window, point " << i;
        EXPECT_EQ(coloured.at(d.domain_g.first, d.domain_g.second), colour) << "G's window, point " << i;
        point_pixels.insert(d.domain_f);
        point_pixels.insert(d.domain_g);
    }
    // The fixture shows several colours, or it tests little.
    EXPECT_GE(colours.size(), 3u);
    EXPECT_EQ(point_pixels.size(), points.size() * 6) << "the fixture's points must not share pixels";
    // Frames and captions (in the windows' colours) as in the plain run; the
    // legend in the lower right corner, every bin's colour in it.
    std::set<int> legend_colours;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (in_legend(x, y)) {
                legend_colours.insert(coloured.at(x, y));
                EXPECT_EQ(plain.at(x, y), 0) << x << "," << y;
            } else if (point_pixels.count({x, y}) == 0) {
                ASSERT_EQ(coloured.at(x, y), plain.at(x, y)) << x << "," << y;
            }
        }
    }
    for (int bin = 0; bin < kDistanceBins; ++bin) EXPECT_EQ(legend_colours.count(distance_bin(bin).colour), 1u) << bin;
}

TEST_F(ColourByRun, FailedPointsAreInBothDomainWindowsOnTopWithShowRejected) {
    const Listed good = intersection_at(1.1);
    Listed off = good;  // listed 0.5 off both surfaces, its parameters those of a true point
    off.x += 0.5f;
    ASSERT_FALSE(check_of(off).passed);
    Listed outside = intersection_at(-1.9);  // off too, G's parameters outside G's domain
    outside.x += 0.5f;
    outside.uG = 7.5f;
    ASSERT_FALSE(check_of(outside).passed);
    // The passing point comes after the failed one, on the same domain pixels.
    write(line_of(off) + line_of(outside) + line_of(good));
    ASSERT_EQ(run({"--show-rejected"}, "rejected.png").exit_status, 0);
    ASSERT_EQ(run({"--show-rejected", "--colour-by", "distance"}, "everywhere.png").exit_status, 0);
    const Image rejected = read_png(dir.file("rejected.png")), everywhere = read_png(dir.file("everywhere.png"));
    ASSERT_TRUE(rejected.ok() && everywhere.ok());
    const Drawn d = drawn_at(off);
    EXPECT_EQ(everywhere.at(d.domain_f.first, d.domain_f.second), 12);
    EXPECT_EQ(everywhere.at(d.domain_g.first, d.domain_g.second), 12);
    // Without the distance colours the domain windows show the passing point as before.
    EXPECT_EQ(rejected.at(d.domain_f.first, d.domain_f.second), 3);
    EXPECT_EQ(rejected.at(d.domain_g.first, d.domain_g.second), 4);
    // In F's window both failed points, in G's only the one inside its domain.
    auto red_in = [](const Image& image, const DomainBox& box) {
        int n = 0;
        for (int y = box.b; y <= box.d; ++y)
            for (int x = box.a; x <= box.c; ++x) n += image.at(x, y) == 12;
        return n;
    };
    settings = Settings{};
    EXPECT_EQ(red_in(everywhere, domain_box_f()), 2);
    EXPECT_EQ(red_in(everywhere, domain_box_g()), 1);
    EXPECT_EQ(red_in(rejected, domain_box_f()), 0);
    EXPECT_EQ(red_in(rejected, domain_box_g()), 0);
}

TEST_F(ColourByRun, TheScreensVectorFiguresShowTheColoursAndTheLegend) {
    std::string data;
    for (int i = 0; i < 12; ++i) {
        Listed p = intersection_at(-2.9 + 0.5 * i);
        p.x += static_cast<float>(i % 3 == 0 ? 0 : i % 3 == 1 ? 3e-3 : 0.05);
        data += line_of(p);
    }
    write(data);
    for (const char* figure : {"f.svg", "f.pdf"}) {
        ASSERT_EQ(run({"--colour-by", "distance", "-o", figure}, "shot.png").exit_status, 0) << figure;
        const Image snapshot = read_png(dir.file("shot.png"));
        ASSERT_TRUE(snapshot.ok());
        std::string problem;
        const testing_support::RgbImage rendered =
            std::string(figure) == "f.svg"
                ? testing_support::render_svg(dir.file(figure), dir.file("svg.png"), 1, &problem)
                : testing_support::render_pdf(dir.file(figure), dir.file("pdf"), &problem);
        ASSERT_TRUE(rendered.ok()) << problem;
        EXPECT_EQ(testing_support::compare_with_snapshot(rendered, snapshot), "") << figure;
    }
}

TEST_F(ColourByRun, AnInteractiveRunDrawsTheColoursAsARunWithoutAndCSwitchesThem) {
    // The bundled example's points, every third one moved off F, and a failed one.
    std::string data = testing_support::read_file_bytes(std::string(ENCONTRO_SOURCE_DIR) + "/examples/dados.txt");
    Listed off = intersection_at(0.4);
    off.x += 0.5f;
    data += line_of(off);
    for (int i = 0; i < 30; ++i) {
        Listed p = intersection_at(-2.9 + 0.2 * i);
        p.x += static_cast<float>(i % 3 == 0 ? 0 : i % 3 == 1 ? 3e-3 : 0.05);
        data += line_of(p);
    }
    dir.write("dados.txt", data);
    dir.write("encontro.cfg", "eixos=N\r\n");
    dir.write("c.script", "move 630 10\nkey c\n");
    dir.write("still.script", "move 630 10\n");
    auto interactive = [this](std::vector<std::string> options, const char* script, const std::string& shot) {
        RunOptions run_options;
        run_options.args = std::move(options);
        run_options.args.insert(run_options.args.begin(), "--interactive");
        run_options.args.push_back("dados.txt");
        run_options.cwd = dir.path();
        run_options.env["ENCONTRO_SNAPSHOT"] = dir.file(shot);
        run_options.env["ENCONTRO_INPUT"] = dir.file(script);
        EXPECT_EQ(testing_support::run_encontro(run_options).exit_status, 0) << script;
        return read_png(dir.file(shot));
    };
    ASSERT_EQ(run({"--colour-by", "distance", "--show-rejected"}, "coloured.png").exit_status, 0);
    ASSERT_EQ(run({"--show-rejected"}, "plain.png").exit_status, 0);
    const Image coloured = read_png(dir.file("coloured.png")), plain = read_png(dir.file("plain.png"));
    ASSERT_TRUE(coloured.ok() && plain.ok());
    ASSERT_NE(coloured.index, plain.index);
    // The screen drawn again from the kept points is the run's.
    EXPECT_EQ(interactive({"--colour-by", "distance", "--show-rejected"}, "still.script", "a.png").index,
              coloured.index);
    // c switches the colours on, and off.
    EXPECT_EQ(interactive({"--show-rejected"}, "c.script", "b.png").index, coloured.index);
    EXPECT_EQ(interactive({"--colour-by", "distance", "--show-rejected"}, "c.script", "c.png").index, plain.index);
}

TEST_F(ColourByRun, BadValuesAreRefusedBeforeAnythingIsDrawn) {
    write(line_of(intersection_at(0.3)));
    struct Case {
        std::vector<std::string> args;
        const char* first_line;
    };
    const Case cases[] = {
        {{"--colour-by", "height"}, "encontro: option '--colour-by' knows only 'distance', not 'height'"},
        {{"--colour-by=Distance"}, "encontro: option '--colour-by' knows only 'distance', not 'Distance'"},
        {{"--figure", "poster", "-o", "f.svg"}, "encontro: option '--figure' knows only 'paper', not 'poster'"},
        {{"--figure", "paper"}, "encontro: option '--figure' needs an output file (-o FILE.svg, .pdf or .png)"},
        {{"--figure-width", "8cm", "-o", "f.svg"}, "encontro: option '--figure-width' needs '--figure paper'"},
    };
    for (const Case& c : cases) {
        const RunResult r = run(c.args, "shot.png");
        EXPECT_EQ(r.exit_status, 64) << c.first_line;
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.first_line);
        EXPECT_TRUE(testing_support::read_file_bytes(dir.file("shot.png")).empty()) << c.first_line;
        EXPECT_TRUE(testing_support::read_file_bytes(dir.file("f.svg")).empty()) << c.first_line;
    }
    for (const char* width : {"16", "0cm", "0", "-3cm", "+3cm", "2001mm", "200.01cm", "78.8in", "5678pt", "3 cm",
                              "3CM", "1e1cm", "cm", ".cm", "3..5cm", "3km", ""}) {
        const RunResult r = run({"--figure", "paper", "--figure-width", width, "-o", "f.pdf"}, "shot.png");
        EXPECT_EQ(r.exit_status, 64) << width;
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
                  std::string("encontro: option '--figure-width' needs a positive width of at most 2 m with its unit "
                              "(cm, mm, in or pt), not '") + width + "'");
        EXPECT_TRUE(testing_support::read_file_bytes(dir.file("f.pdf")).empty()) << width;
    }
}

}  // namespace
