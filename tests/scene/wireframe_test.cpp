// The wire-frame loop: which cells are drawn, in which order, with which lines.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

#include "geometry/surfaces.h"
#include "config/settings.h"
#include "support/headless_screen.h"
#include "scene/wireframe.h"

namespace {

using test_support::count_colour;

constexpr double kPi = std::numbers::pi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Every surface call of a drawing: which coordinate function, and its (u, v).
struct Call {
    char fn;
    double u, v;
};
std::vector<Call> calls;

double counting_x(double u, double v) { calls.push_back({'x', u, v}); return surface_g_x(u, v); }
double counting_y(double u, double v) { calls.push_back({'y', u, v}); return surface_g_y(u, v); }
double counting_z(double u, double v) { calls.push_back({'z', u, v}); return surface_g_z(u, v); }

// A flat test surface seen face on (fi = teta = 0, tam = 1, origin at (0, 0)):
// (u, v) in [0, 1]^2 lands on the rectangle from (100, 100) to (151, 141).
double flat_x(double, double) { return 0; }
double flat_y(double u, double) { return 100 + 51 * u; }
double flat_z(double, double v) { return -(100 + 41 * v); }

class Wireframe : public test_support::HeadlessScreen {
protected:
    void SetUp() override {
        HeadlessScreen::SetUp();
        calls.clear();
    }
    void draw(double umin, double umax, int16_t nu, double vmin, double vmax, int16_t nv, int16_t colour = 4) {
        draw_wireframe(counting_x, counting_y, counting_z, umin, umax, nu, vmin, vmax, nv, colour);
    }
    void face_on() {
        settings.fi = 0;
        settings.teta = 0;
        settings.tam = 1;
        settings.xcentro = 0;
        settings.ycentro = 0;
    }
    // The cells' P1 corners (u, v) in drawing order.
    static std::vector<std::pair<double, double>> cell_corners() {
        std::vector<std::pair<double, double>> corners;
        for (size_t i = 0; i < calls.size(); i += 12) corners.emplace_back(calls[i].u, calls[i].v);
        return corners;
    }
};

TEST_F(Wireframe, DefaultGridsHaveTheirCellCounts) {
    draw(settings.uming, settings.umaxg, settings.nug, settings.vming, settings.vmaxg, settings.nvg);
    EXPECT_EQ(calls.size(), 12u * 20 * 20);
    calls.clear();
    draw_wireframe(counting_x, counting_y, counting_z, settings.uminf, settings.umaxf, settings.nuf, settings.vminf,
                   settings.vmaxf, settings.nvf, 3);
    EXPECT_EQ(calls.size(), 12u * 70 * 15);
}

TEST_F(Wireframe, GsUValuesRunByRepeatedAddition) {
    draw(-6, 6, 20, -6, 6, 20);
    const auto corners = cell_corners();
    ASSERT_EQ(corners.size(), 400u);
    // u is the outer loop: 20 cells of v for each u.
    double u = -6.0 + 0.6;
    for (size_t i = 0; i < 20; ++i) {
        EXPECT_EQ(corners[i * 20].first, u) << i;
        EXPECT_NEAR(corners[i * 20].first, -5.4 + 0.6 * static_cast<double>(i), 1e-12);
        for (size_t j = 0; j < 20; ++j) EXPECT_EQ(corners[i * 20 + j].first, u);
        u = u + 0.6;
    }
    EXPECT_NEAR(corners.back().first, 6.0, 1e-12);
    EXPECT_NEAR(corners.back().second, 6.0, 1e-12);
}

TEST_F(Wireframe, FirstCellCornersInOrder) {
    draw(-6, 6, 20, -6, 6, 20);
    ASSERT_GE(calls.size(), 12u);
    const double want[4][2] = {{-5.4, -5.4}, {-6, -5.4}, {-5.4, -6}, {-6, -6}};
    for (int corner = 0; corner < 4; ++corner) {
        for (int f = 0; f < 3; ++f) {
            const Call& c = calls[static_cast<size_t>(corner * 3 + f)];
            EXPECT_EQ(c.fn, "xyz"[f]);
            EXPECT_NEAR(c.u, want[corner][0], 1e-15) << corner;
            EXPECT_NEAR(c.v, want[corner][1], 1e-15) << corner;
        }
    }
}

TEST_F(Wireframe, SingleCellJoinsTheFourDomainCorners) {
    draw(-2, 3, 1, -1, 5, 1);
    ASSERT_EQ(calls.size(), 12u);
    const double want[4][2] = {{3, 5}, {-2, 5}, {3, -1}, {-2, -1}};
    for (int corner = 0; corner < 4; ++corner)
        for (int f = 0; f < 3; ++f) {
            EXPECT_EQ(calls[static_cast<size_t>(corner * 3 + f)].u, want[corner][0]);
            EXPECT_EQ(calls[static_cast<size_t>(corner * 3 + f)].v, want[corner][1]);
        }
}

// Ordinary ranges and counts, including the largest count, give exactly
// nu x nv cells: the guard against lost steps never cuts them short.
TEST_F(Wireframe, OrdinaryValuesGiveExactlyTheCounts) {
    struct Case {
        double min, max;
        int16_t n;
    };
    for (const Case& c : {Case{0, 1, 3}, Case{-kPi, kPi, 70}, Case{0.1, 0.7, 1000}, Case{1e-3, 2e-3, 777},
                          Case{-1e6, 1e6, 32767}, Case{1e5, 1e5 + 1, 999}, Case{-1e-200, 1e-200, 4321}}) {
        calls.clear();
        draw(c.min, c.max, c.n, 0, 1, 1);
        EXPECT_EQ(calls.size(), 12u * static_cast<size_t>(c.n)) << c.min << " " << c.max << " " << c.n;
        calls.clear();
        draw(0, 1, 1, c.min, c.max, c.n);
        EXPECT_EQ(calls.size(), 12u * static_cast<size_t>(c.n)) << c.min << " " << c.max << " " << c.n;
    }
}

// The rectangle of the flat surface, one line per edge, in the directions
// s1 -> s2, s4 -> s2, s3 -> s4, s3 -> s1 with s1 = (151, 141), s2 = (100, 141),
// s3 = (151, 100), s4 = (100, 100). With the dotted pattern 0x5555 the first
// pixel of each line is off and every other one on, so each edge shows from
// which end it was drawn; the edges are 51 and 41 pixels long.
TEST_F(Wireframe, DottedLinesRunInTheirOrderAndDirections) {
    face_on();
    settings.pontilhado = 1;
    draw_wireframe(flat_x, flat_y, flat_z, 0, 1, 1, 0, 1, 1, 5);
    std::set<std::pair<int, int>> want;
    for (int i = 1; i <= 51; i += 2) want.insert({151 - i, 141});  // s1 -> s2
    for (int i = 1; i <= 41; i += 2) want.insert({100, 100 + i});  // s4 -> s2
    for (int i = 1; i <= 51; i += 2) want.insert({151 - i, 100});  // s3 -> s4
    for (int i = 1; i <= 41; i += 2) want.insert({151, 100 + i});  // s3 -> s1
    std::set<std::pair<int, int>> got;
    for (int y = 90; y <= 150; ++y)
        for (int x = 90; x <= 160; ++x)
            if (gfx::getpixel(x, y) == 5) got.insert({x, y});
    EXPECT_EQ(got, want);
    EXPECT_EQ(count_colour(5), static_cast<int>(want.size()));
    EXPECT_EQ(gfx::getpixel(151, 100), 0u);  // s3 starts two lines, so it is never set
}

TEST_F(Wireframe, SolidLinesCoverTheWholeOutline) {
    face_on();
    settings.pontilhado = 0;
    draw_wireframe(flat_x, flat_y, flat_z, 0, 1, 1, 0, 1, 1, 6);
    for (int x = 100; x <= 151; ++x) {
        EXPECT_EQ(gfx::getpixel(x, 100), 6u);
        EXPECT_EQ(gfx::getpixel(x, 141), 6u);
    }
    for (int y = 100; y <= 141; ++y) {
        EXPECT_EQ(gfx::getpixel(100, y), 6u);
        EXPECT_EQ(gfx::getpixel(151, y), 6u);
    }
    EXPECT_EQ(count_colour(6), 2 * 52 + 2 * 40);
}

// The style after a drawing: solid when pontilhado is on (it was set dotted
// and back), untouched when off. Seen on a test line drawn afterwards.
TEST_F(Wireframe, LineStyleIsRestoredOnlyWhenDotted) {
    for (int16_t dotted : {int16_t{1}, int16_t{0}}) {
        for (bool empty : {false, true}) {
            gfx::cleardevice();
            settings.pontilhado = dotted;
            gfx::setlinestyle(gfx::USERBIT_LINE, 0x5555, 1);
            if (empty) draw(1, 0, 5, 0, 1, 5, 2);  // umin > umax: no line
            else draw(-6, 6, 2, -6, 6, 2, 2);
            EXPECT_EQ(gfx::getcolor(), 2);
            gfx::setcolor(9);
            gfx::line(10, 470, 41, 470);
            EXPECT_EQ(count_colour(9), dotted ? 32 : 16) << dotted << empty;
        }
    }
}

TEST_F(Wireframe, InvertedRangesDrawNothingButSetTheColour) {
    struct Case {
        double umin, umax, vmin, vmax;
    };
    for (const Case& c : {Case{1, 0, 0, 1}, Case{0, 1, 1, 0}, Case{6, -6, 6, -6}}) {
        gfx::setcolor(1);
        calls.clear();
        draw(c.umin, c.umax, 5, c.vmin, c.vmax, 5, 12);
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(gfx::getcolor(), 12);
        EXPECT_EQ(count_colour(12), 0);
    }
}

// Counts below 1, empty or non-finite ranges, and steps that overflow or
// vanish would divide by zero or loop for ever: no line, the colour set.
TEST_F(Wireframe, UnusableValuesDrawNothingAndEnd) {
    struct Case {
        double umin, umax;
        int16_t nu;
        double vmin, vmax;
        int16_t nv;
    };
    const Case cases[] = {
        {0, 1, 0, 0, 1, 5},          {0, 1, 5, 0, 1, 0},           {0, 1, -3, 0, 1, 5},
        {0, 1, 5, 0, 1, -32768},     {2, 2, 5, 0, 1, 5},           {0, 1, 5, -1, -1, 5},
        {kNaN, 1, 5, 0, 1, 5},       {0, kNaN, 5, 0, 1, 5},        {0, 1, 5, kNaN, kNaN, 5},
        {-kInf, 1, 5, 0, 1, 5},      {0, kInf, 5, 0, 1, 5},        {0, 1, 5, -kInf, kInf, 5},
        {kInf, kInf, 5, 0, 1, 5},    {-1.7e308, 1.7e308, 1, 0, 1, 5},  {0, 5e-324, 2, 0, 1, 5},
        {0, 1, 5, 1.7e308, -1.7e308, 1},
    };
    for (const Case& c : cases) {
        gfx::setcolor(1);
        calls.clear();
        draw(c.umin, c.umax, c.nu, c.vmin, c.vmax, c.nv, 13);
        EXPECT_TRUE(calls.empty()) << c.umin << " " << c.umax << " " << c.nu << " " << c.vmin << " " << c.vmax
                                   << " " << c.nv;
        EXPECT_EQ(gfx::getcolor(), 13);
    }
    EXPECT_EQ(count_colour(13), 0);
}

// The difference of a wide range is formed in extended precision, so it may
// exceed the largest double as long as the step itself fits.
TEST_F(Wireframe, WideRangeWithAStepThatFitsIsDrawn) {
    draw(-1e308, 1e308, 5, 0, 1, 1);
    EXPECT_EQ(calls.size(), 12u * 5);
}

// Far from zero a step below half the spacing of doubles is lost in the sum
// u + du, so u would never advance: the loop ends after that pass.
TEST_F(Wireframe, LostStepsEndTheLoop) {
    const double far = 1e20;  // doubles are 16384 apart here
    draw(far, far + 16384.0 * 100, 32767, 0, 1, 3);
    EXPECT_EQ(calls.size(), 12u * 3);
    calls.clear();
    draw(0, 1, 4, far, far + 16384.0 * 100, 32767);
    EXPECT_EQ(calls.size(), 12u * 4);
}

// A step a little above half the spacing still advances u, by a whole
// spacing: the loop runs its (fewer) passes and ends at the bound.
TEST_F(Wireframe, CoarseStepsStillEnd) {
    const double far = 1e20;
    draw(far, far + 16384.0 * 10, 16, 0, 1, 1);  // du = 10240 rounds up to 16384 a pass
    EXPECT_GT(calls.size(), 0u);
    EXPECT_LE(calls.size(), 12u * 2 * 16 + 24);
}

}  // namespace
