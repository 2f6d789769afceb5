// The wire-frame loop: which cells are drawn, in which order, with which lines.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

#include "geometry/surfaces.h"
#include "config/settings.h"
#include "geometry/view.h"
#include "platform/machine/graphics.h"
#include "platform/machine/screen.h"
#include "support/headless_screen.h"
#include "scene/wireframe.h"

namespace {

using testing_support::count_colour;

constexpr double kPi = std::numbers::pi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Every point a drawing evaluates: its (u, v).
struct Call {
    double u, v;
};
std::vector<Call> calls;

SurfacePoint counting_point(const SurfaceRowTerms& row, const SurfaceColumnTerms& column) {
    calls.push_back({row.u, column.v});
    return surface_g_from_terms(row, column);
}
const GridSurface counting_g = {surface_g_row_terms, surface_g_column_terms, counting_point};

// A flat test surface seen face on (fi = teta = 0, tam = 1, origin at (0, 0)):
// (u, v) in [0, 1]^2 lands on the rectangle from (100, 100) to (151, 141).
SurfacePoint flat_point(const SurfaceRowTerms& row, const SurfaceColumnTerms& column) {
    return {0, 100 + 51 * row.u, -(100 + 41 * column.v)};
}
const GridSurface flat = {surface_g_row_terms, surface_g_column_terms, flat_point};

uint64_t bits(double x) { return std::bit_cast<uint64_t>(x); }

// The wire-frame loop written cell by cell: each cell's four corners
// evaluated and projected anew, coordinate by coordinate, and joined by four
// lines. The drawing must give exactly its pixels. Records each cell's
// corners (u, v) in drawing order.
std::vector<std::pair<double, double>> reference_corners;
void reference_wireframe(SurfaceFn x_fn, SurfaceFn y_fn, SurfaceFn z_fn, double umin, double umax, int16_t nu,
                         double vmin, double vmax, int16_t nv, int16_t colour) {
    auto step = [](double min, double max, int16_t n) {
        return static_cast<double>((static_cast<long double>(max) - min) / static_cast<long double>(n));
    };
    auto usable = [](int16_t n, double d) { return n >= 1 && std::isfinite(d) && d != 0.0; };
    auto bound = [](double max, double d) { return static_cast<long double>(max) + static_cast<long double>(d) / 2; };
    auto add = [](double a, double b) { return static_cast<double>(static_cast<long double>(a) + b); };
    auto sub = [](double a, double b) { return static_cast<double>(static_cast<long double>(a) - b); };
    auto pixel = [&](double u, double v) {
        reference_corners.emplace_back(u, v);
        const double x = x_fn(u, v), y = y_fn(u, v), z = z_fn(u, v);
        const ViewPoint view = project_view(x, y, z);
        return to_screen(view.h, view.k);
    };
    const double du = nu >= 1 ? step(umin, umax, nu) : 0.0;
    const double dv = nv >= 1 ? step(vmin, vmax, nv) : 0.0;
    const bool dotted = settings.pontilhado != 0;
    if (dotted) gfx::setlinestyle(gfx::USERBIT_LINE, 0x5555, 1);
    gfx::setcolor(colour);
    if (usable(nu, du) && usable(nv, dv)) {
        double u = add(umin, du);
        while (bound(umax, du) >= u) {
            double v = add(vmin, dv);
            while (bound(vmax, dv) >= v) {
                const double ub = sub(u, du), vb = sub(v, dv);
                const ScreenPoint s1 = pixel(u, v), s2 = pixel(ub, v), s3 = pixel(u, vb), s4 = pixel(ub, vb);
                gfx::line(s1.sx, s1.sy, s2.sx, s2.sy);
                gfx::line(s4.sx, s4.sy, s2.sx, s2.sy);
                gfx::line(s3.sx, s3.sy, s4.sx, s4.sy);
                gfx::line(s3.sx, s3.sy, s1.sx, s1.sy);
                const double next_v = add(v, dv);
                if (next_v == v) break;
                v = next_v;
            }
            const double next_u = add(u, du);
            if (next_u == u) break;
            u = next_u;
        }
    }
    if (dotted) gfx::setlinestyle(gfx::SOLID_LINE, 0xFFFF, 1);
}

std::vector<uint8_t> screen_pixels() {
    const platform::Screen& s = platform::screen();
    return {s.pixels, s.pixels + s.width * s.height};
}

class Wireframe : public testing_support::HeadlessScreen {
protected:
    void SetUp() override {
        HeadlessScreen::SetUp();
        calls.clear();
        reference_corners.clear();
    }
    void draw(double umin, double umax, int16_t nu, double vmin, double vmax, int16_t nv, int16_t colour = 4) {
        draw_wireframe(counting_g, umin, umax, nu, vmin, vmax, nv, colour);
    }
    void face_on() {
        settings.fi = 0;
        settings.teta = 0;
        settings.tam = 1;
        settings.xcentro = 0;
        settings.ycentro = 0;
    }
    // The distinct corners of the cell-by-cell loop, as bit patterns.
    static std::set<std::pair<uint64_t, uint64_t>> reference_corner_set() {
        std::set<std::pair<uint64_t, uint64_t>> set;
        for (const auto& [u, v] : reference_corners) set.insert({bits(u), bits(v)});
        return set;
    }
};

// Each point is evaluated once, and the points evaluated are exactly the
// corners of the cell-by-cell loop, bit for bit.
TEST_F(Wireframe, EvaluatesEachCornerOfTheCellLoopOnce) {
    struct Case {
        double umin, umax;
        int16_t nu;
        double vmin, vmax;
        int16_t nv;
    };
    const Case cases[] = {
        {-6, 6, 20, -6, 6, 20},    {-kPi, kPi, 70, -kPi, kPi, 15}, {0.1, 0.7, 1000, -0.3, 0.3, 7},
        {-2, 3, 1, -1, 5, 1},      {1e5, 1e5 + 1, 333, 1e-3, 2e-3, 77}, {-0.6, 0.6, 2, -0.0, 1, 3},
        {1e20, 1e20 + 163840, 16, 0, 1, 2}};
    for (const Case& c : cases) {
        calls.clear();
        reference_corners.clear();
        draw(c.umin, c.umax, c.nu, c.vmin, c.vmax, c.nv);
        reference_wireframe(surface_g_x, surface_g_y, surface_g_z, c.umin, c.umax, c.nu, c.vmin, c.vmax, c.nv, 4);
        std::set<std::pair<uint64_t, uint64_t>> evaluated;
        for (const Call& call : calls) {
            EXPECT_TRUE(evaluated.insert({bits(call.u), bits(call.v)}).second)
                << "evaluated twice: " << call.u << " " << call.v << " (case " << c.umin << " " << c.nu << ")";
        }
        EXPECT_EQ(evaluated, reference_corner_set()) << c.umin << " " << c.umax << " " << c.nu;
    }
}

// The default grids: G's 20 x 20 cells share their corners, so far fewer
// than the loop's 4 x 400 corners are evaluated.
TEST_F(Wireframe, SharesCornersBetweenNeighbouringCells) {
    draw(settings.uming, settings.umaxg, settings.nug, settings.vming, settings.vmaxg, settings.nvg);
    EXPECT_GE(calls.size(), 21u * 21);
    EXPECT_LT(calls.size(), 2u * 21 * 21);
}

// G's u values of the rows run by repeated addition of the step: -6 + 0.6,
// then + 0.6 each row, each formed as a double.
TEST_F(Wireframe, GsUValuesRunByRepeatedAddition) {
    draw(-6, 6, 20, -6, 6, 20);
    std::set<uint64_t> us;
    for (const Call& call : calls) us.insert(bits(call.u));
    double u = -6.0 + 0.6;
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(us.count(bits(u)), 1u) << i;
        EXPECT_EQ(us.count(bits(u - 0.6)), 1u) << i;
        u = u + 0.6;
    }
    EXPECT_GE(us.size(), 21u);
    EXPECT_LE(us.size(), 40u);
}

TEST_F(Wireframe, SingleCellJoinsTheFourDomainCorners) {
    draw(-2, 3, 1, -1, 5, 1);
    ASSERT_EQ(calls.size(), 4u);
    std::set<std::pair<double, double>> got;
    for (const Call& call : calls) got.insert({call.u, call.v});
    EXPECT_EQ(got, (std::set<std::pair<double, double>>{{3, 5}, {-2, 5}, {3, -1}, {-2, -1}}));
}

// Pixel for pixel the cell-by-cell loop, on both surfaces and many settings:
// view angles, scales, dotted and solid, degenerate and far ranges, steps
// lost in rounding, and large step counts.
TEST_F(Wireframe, DrawsExactlyThePixelsOfTheCellLoop) {
    struct Case {
        bool f;
        double umin, umax;
        int16_t nu;
        double vmin, vmax;
        int16_t nv;
        double fi, teta;
        int16_t tam;
        int16_t dotted;
    };
    const Case cases[] = {
        {true, -kPi, kPi, 70, -kPi, kPi, 15, -0.8, -0.9, 30, 1},
        {false, -6, 6, 20, -6, 6, 20, -0.8, -0.9, 30, 1},
        {true, -kPi, kPi, 70, -kPi, kPi, 15, -0.8, -0.9, 30, 0},
        {true, -kPi, kPi, 1000, -kPi, kPi, 300, -0.8, -0.9, 30, 1},
        {false, -6, 6, 1000, -6, 6, 1000, 0.3, 2.1, 45, 0},
        {true, -1, 1, 32767, 0, 1, 3, 1.2, -0.4, 60, 1},
        {true, 0, 1, 2, -kPi, kPi, 32767, -0.8, -0.9, 30, 0},
        {true, 0.1, 0.7, 777, -3, 3, 19, 0, 0, 200, 1},
        {false, 1e5, 1e5 + 1, 333, 1e-3, 2e-3, 77, -0.8, -0.9, 30000, 1},
        {true, 1e20, 1e20 + 163840, 16, 0, 1, 5, -0.8, -0.9, 30, 1},
        {false, 0, 1, 4, 1e20, 1e20 + 1638400, 32767, -0.8, -0.9, 30, 0},
        {true, -1e-200, 1e-200, 4321, -kPi, kPi, 5, -0.8, -0.9, 30, 1},
        {true, 2, 2, 5, 0, 1, 5, -0.8, -0.9, 30, 1},
        {false, 1, 0, 5, 0, 1, 5, -0.8, -0.9, 30, 1},
        {true, 0, kNaN, 5, 0, 1, 5, -0.8, -0.9, 30, 1},
        {true, -kPi, kPi, 70, -kPi, kPi, 15, kInf, -0.9, 30, 1},
        {false, -1e308, 1e308, 5, -6, 6, 20, -0.8, -0.9, 30, 1},
        {true, -kPi, kPi, 0, -kPi, kPi, 15, -0.8, -0.9, 30, 1},
        {false, -0.6, 0.6, 2, -0.0, 1, 3, -0.8, -0.9, 1000, 0},
    };
    for (const Case& c : cases) {
        settings.fi = c.fi;
        settings.teta = c.teta;
        settings.tam = c.tam;
        settings.pontilhado = c.dotted;
        gfx::cleardevice();
        reference_wireframe(c.f ? surface_f_x : surface_g_x, c.f ? surface_f_y : surface_g_y,
                            c.f ? surface_f_z : surface_g_z, c.umin, c.umax, c.nu, c.vmin, c.vmax, c.nv, 3);
        const std::vector<uint8_t> want = screen_pixels();
        gfx::cleardevice();
        draw_wireframe(c.f ? grid_surface_f : grid_surface_g, c.umin, c.umax, c.nu, c.vmin, c.vmax, c.nv, 3);
        const std::vector<uint8_t> got = screen_pixels();
        EXPECT_TRUE(got == want) << (c.f ? "F " : "G ") << c.umin << " " << c.umax << " " << c.nu << " " << c.vmin
                                 << " " << c.vmax << " " << c.nv << " tam " << c.tam;
        EXPECT_EQ(gfx::getcolor(), 3);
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
        for (bool along_u : {true, false}) {
            calls.clear();
            reference_corners.clear();
            if (along_u) {
                draw(c.min, c.max, c.n, 0, 1, 1);
                reference_wireframe(surface_g_x, surface_g_y, surface_g_z, c.min, c.max, c.n, 0, 1, 1, 4);
            } else {
                draw(0, 1, 1, c.min, c.max, c.n);
                reference_wireframe(surface_g_x, surface_g_y, surface_g_z, 0, 1, 1, c.min, c.max, c.n, 4);
            }
            EXPECT_EQ(reference_corners.size(), 4u * static_cast<size_t>(c.n)) << c.min << " " << c.max;
            EXPECT_EQ(calls.size(), reference_corner_set().size()) << c.min << " " << c.max << " " << c.n;
            EXPECT_GE(calls.size(), 2u * (static_cast<size_t>(c.n) + 1)) << c.min << " " << c.max;
        }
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
    draw_wireframe(flat, 0, 1, 1, 0, 1, 1, 5);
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
    draw_wireframe(flat, 0, 1, 1, 0, 1, 1, 6);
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
    reference_wireframe(surface_g_x, surface_g_y, surface_g_z, -1e308, 1e308, 5, 0, 1, 1, 4);
    EXPECT_EQ(reference_corners.size(), 4u * 5);
    EXPECT_EQ(calls.size(), reference_corner_set().size());
}

// Far from zero a step below half the spacing of doubles is lost in the sum
// u + du, so u would never advance: the loop ends after that pass.
TEST_F(Wireframe, LostStepsEndTheLoop) {
    const double far = 1e20;  // doubles are 16384 apart here
    // One pass of u (whose u - du is u itself): its row is evaluated twice.
    draw(far, far + 16384.0 * 100, 32767, 0, 1, 3);
    reference_wireframe(surface_g_x, surface_g_y, surface_g_z, far, far + 16384.0 * 100, 32767, 0, 1, 3, 4);
    EXPECT_EQ(reference_corners.size(), 4u * 3);
    EXPECT_EQ(calls.size(), 2 * reference_corner_set().size());
    calls.clear();
    reference_corners.clear();
    draw(0, 1, 4, far, far + 16384.0 * 100, 32767);
    reference_wireframe(surface_g_x, surface_g_y, surface_g_z, 0, 1, 4, far, far + 16384.0 * 100, 32767, 4);
    EXPECT_EQ(reference_corners.size(), 4u * 4);
    EXPECT_EQ(calls.size(), 2 * reference_corner_set().size());
}

// A step a little above half the spacing still advances u, by a whole
// spacing: the loop runs its (fewer) passes and ends at the bound.
TEST_F(Wireframe, CoarseStepsStillEnd) {
    const double far = 1e20;
    draw(far, far + 16384.0 * 10, 16, 0, 1, 1);  // du = 10240 rounds up to 16384 a pass
    EXPECT_GT(calls.size(), 0u);
    EXPECT_LE(calls.size(), 4u * 2 * 16 + 8);
}

}  // namespace
