// Graphics start, fitting the domain windows, axes and the scene as a whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/view.h"
#include "scene/axes.h"
#include "config/settings.h"
#include "geometry/domain_map.h"
#include "support/headless_screen.h"
#include "scene/scene.h"

namespace {

using testing_support::close_headless;
using testing_support::count_colour;
using testing_support::open_headless;

// One row of the fitting table: the mode to open, the window before fitting and the window
// expected afterwards. In each box a and c are the left and right edges, b and d the top and
// bottom.
struct FitCase {
    const char* mode;
    DomainBox before;
    DomainBox after;
};

class FitDomainBox : public ::testing::TestWithParam<FitCase> {
protected:
    // Runs even when an ASSERT ends the test early, so no case leaves its mode open for the next
    // row, which may need another one.
    void TearDown() override { close_headless(); }
};

// Checks all four edges, because a move must shift opposite edges by the same amount and so keep
// the window's size.
TEST_P(FitDomainBox, MovesOnlyUpAndLeft) {
    const FitCase& c = GetParam();
    ASSERT_TRUE(open_headless(c.mode));
    // A copy, since the parameter is const and fit_domain_box changes its arguments in place.
    DomainBox box = c.before;
    // 35 is the room wanted below d and 10 the room wanted to the right of c.
    fit_domain_box(box.a, box.b, box.c, box.d, 35, 10);
    EXPECT_EQ(box.a, c.after.a);
    EXPECT_EQ(box.b, c.after.b);
    EXPECT_EQ(box.c, c.after.c);
    EXPECT_EQ(box.d, c.after.d);
}

// An overrun is edge + margin - screen maximum, taken from both edges of that direction. For {700,
// 600, 900, 800} on 640 x 480, 900 + 10 - 639 = 271 gives a = 429 and c = 629, and 800 + 35 - 479
// = 356 gives b = 244 and d = 444. A sum equal to the maximum still fits.
INSTANTIATE_TEST_SUITE_P(
    Table, FitDomainBox,
    ::testing::Values(
        FitCase{"vga", {5, 10, 155, 160}, {5, 10, 155, 160}},      // default F fits
        FitCase{"vga", {5, 250, 155, 400}, {5, 250, 155, 400}},    // default G fits: 435 <= 479
        FitCase{"ega", {5, 10, 155, 160}, {5, 10, 155, 160}},
        FitCase{"ega", {5, 250, 155, 400}, {5, 164, 155, 314}},    // 640 x 350: up by 86
        FitCase{"vga", {5, 300, 155, 444}, {5, 300, 155, 444}},    // d + 35 == maxy: not moved
        FitCase{"vga", {5, 301, 155, 445}, {5, 300, 155, 444}},    // one row too low
        FitCase{"vga", {480, 10, 635, 160}, {474, 10, 629, 160}},  // c = 635: 6 to the left
        FitCase{"vga", {700, 600, 900, 800}, {429, 244, 629, 444}},
        FitCase{"vga", {5, 10, 3, 8}, {5, 10, 3, 8}},              // inverted, fits: untouched
        FitCase{"ega", {5, 0, 155, 400}, {5, -86, 155, 314}},      // top edge negative: kept so
        FitCase{"vga", {0, 0, 32760, 32760}, {0, 0, 32760, 32760}}  // sums wrap to negative: no move
        ));

TEST(StartGraphics, FailurePrintsTheMessageAndReturnsZero) {
    setenv("ENCONTRO_VIDEO", "none", 1);
    testing::internal::CaptureStdout();
    const int16_t result = start_graphics();
    const std::string out = testing::internal::GetCapturedStdout();
    // Without this, later tests in the same process would inherit a video setting that makes
    // graphics fail.
    unsetenv("ENCONTRO_VIDEO");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(out, "\n\nERRO: Nao foi possivel mudar para o modo grafico\n");
}

TEST(StartGraphics, SuccessIsSilent) {
    setenv("ENCONTRO_VIDEO", "headless", 1);
    // With no mode named, the start must choose 640 x 480, which the maxima 639 and 479 below
    // confirm.
    unsetenv("ENCONTRO_MODE");
    unsetenv("ENCONTRO_SNAPSHOT");
    testing::internal::CaptureStdout();
    const int16_t result = start_graphics();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(gfx::getmaxx(), 639);
    EXPECT_EQ(gfx::getmaxy(), 479);
    // Closed by hand, as a plain TEST has no fixture to do it. The EXPECT checks above don't
    // return on failure, so this line is still reached.
    close_headless();
}

// Leaves graphics closed in SetUp, because draw_scene starts them itself. The settings are global
// and draw_scene writes the fitted windows back into them, so they are reset both before and after
// each test.
class Scene : public ::testing::Test {
protected:
    void SetUp() override {
        settings = Settings{};
        setenv("ENCONTRO_VIDEO", "headless", 1);
        unsetenv("ENCONTRO_MODE");
        unsetenv("ENCONTRO_SNAPSHOT");
        unsetenv("ENCONTRO_INPUT");
    }
    void TearDown() override {
        close_headless();
        settings = Settings{};
    }
    // Ends the graphics of one scene so that draw_scene can start the next one, headless again.
    static void next_scene() {
        close_headless();
        settings = Settings{};
        setenv("ENCONTRO_VIDEO", "headless", 1);
    }
    // Counts the pixels of each of the 16 colours. The mask keeps the index inside the vector, and
    // the screen must still be open when this is called.
    static std::vector<int> colours_used() {
        std::vector<int> used(16, 0);
        for (int y = 0; y <= gfx::getmaxy(); ++y)
            for (int x = 0; x <= gfx::getmaxx(); ++x) ++used[gfx::getpixel(x, y) & 15];
        return used;
    }
};

TEST_F(Scene, DefaultSceneShowsBothWireFramesOnly) {
    ASSERT_EQ(draw_scene(), 1);
    const std::vector<int> used = colours_used();
    for (int c = 0; c < 16; ++c) {
        if (c == 0 || c == 3 || c == 4) EXPECT_GT(used[static_cast<size_t>(c)], 0) << c;
        else EXPECT_EQ(used[static_cast<size_t>(c)], 0) << c;
    }
    EXPECT_EQ(gfx::getbkcolor(), 0);
    // Boxes unchanged on 640 x 480.
    EXPECT_EQ(settings.d_domg, 400);
    EXPECT_EQ(settings.b_domg, 250);
    // Style restored to solid after the dotted wire-frames.
    gfx::setcolor(9);
    gfx::line(0, 479, 31, 479);
    // A solid line from x = 0 to 31 sets 32 pixels; a dotted style left behind would set only some
    // of them. Colour 9 is free for this, as the loop above found none of it in the scene.
    EXPECT_EQ(count_colour(9), 32);
}

TEST_F(Scene, FailureDrawsNothingAndMovesNoWindow) {
    setenv("ENCONTRO_VIDEO", "none", 1);
    // Low enough to need a move: 470 + 35 = 505 is 26 past 479. The value staying at 470 shows
    // that a failed start returns before any fitting.
    settings.d_domg = 470;
    testing::internal::CaptureStdout();
    EXPECT_EQ(draw_scene(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n\nERRO: Nao foi possivel mudar para o modo grafico\n");
    EXPECT_EQ(settings.d_domg, 470);
}

TEST_F(Scene, EgaModeFitsTheWindowsIntoTheSettings) {
    setenv("ENCONTRO_MODE", "ega", 1);
    // Right edge too far by 700 + 10 - 639 = 71, so F moves left by 71 and its left edge goes off
    // screen at -66, because the width is kept. Its top stays at 10, while G moves up by 86 on the
    // 350-row screen.
    settings.c_domf = 700;
    ASSERT_EQ(draw_scene(), 1);
    EXPECT_EQ(gfx::getmaxy(), 349);
    EXPECT_EQ(settings.a_domg, 5);
    EXPECT_EQ(settings.b_domg, 164);
    EXPECT_EQ(settings.c_domg, 155);
    EXPECT_EQ(settings.d_domg, 314);
    EXPECT_EQ(settings.a_domf, 5 - 71);
    EXPECT_EQ(settings.c_domf, 629);
    EXPECT_EQ(settings.b_domf, 10);
}

TEST_F(Scene, BackgroundColourIsSetBeforeClearing) {
    settings.cor_fundo = 1;
    settings.nuf = 0;  // no wire-frames
    settings.nug = 0;
    ASSERT_EQ(draw_scene(), 1);
    EXPECT_EQ(gfx::getbkcolor(), 1);
    // The pixels hold index 0 even though the background colour is 1: the background is kept apart
    // from the pixel values.
    EXPECT_EQ(count_colour(0), 640 * 480);
}

TEST_F(Scene, WireFramesUseTheirColoursAndGCoversF) {
    settings.cor_graf1 = 10;
    settings.cor_graf2 = 12;
    settings.pontilhado = 0;
    ASSERT_EQ(draw_scene(), 1);
    const std::vector<int> used = colours_used();
    EXPECT_GT(used[10], 0);
    EXPECT_GT(used[12], 0);
    EXPECT_EQ(used[3] + used[4], 0);
    // G alone, drawn in F's place, covers the same pixels that G shows in the scene.
    std::vector<bool> g_pixels(640 * 480);
    // Must be recorded before next_scene closes the screen; the index is row by row, y * 640 + x.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) g_pixels[static_cast<size_t>(y * 640 + x)] = gfx::getpixel(x, y) == 12;
    next_scene();
    // Set again because next_scene has put the settings back to their defaults. F's colour can
    // stay at its default, since nuf = 0 draws no F.
    settings.cor_graf2 = 12;
    settings.pontilhado = 0;
    settings.nuf = 0;
    ASSERT_EQ(draw_scene(), 1);
    // Any pixel F had drawn over G would be 10 in the first scene but 12 here. ASSERT stops at the
    // first difference instead of reporting up to 307200 of them.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(gfx::getpixel(x, y) == 12, g_pixels[static_cast<size_t>(y * 640 + x)]) << x << " " << y;
}

TEST_F(Scene, AxesLieUnderTheWireFrames) {
    // The axes alone (no wire-frames).
    settings.eixos = 1;
    settings.cor_eixos = 7;
    settings.nuf = 0;
    settings.nug = 0;
    ASSERT_EQ(draw_scene(), 1);
    EXPECT_EQ(gfx::getpixel(399, 239), 7u);
    std::vector<bool> axis(640 * 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) axis[static_cast<size_t>(y * 640 + x)] = gfx::getpixel(x, y) == 7;
    next_scene();
    // With the wire-frames: axis pixels show only where no wire-frame covers them.
    settings.eixos = 1;
    settings.cor_eixos = 7;
    settings.pontilhado = 0;
    ASSERT_EQ(draw_scene(), 1);
    int covered = 0, shown = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const unsigned c = gfx::getpixel(x, y);
            // Checked both ways: a pixel of colour 7 must belong to the axes drawn alone, and an
            // axis pixel that lost its 7 must carry a wire-frame colour, 3 or 4.
            if (c == 7) {
                EXPECT_TRUE(axis[static_cast<size_t>(y * 640 + x)]) << x << " " << y;
                ++shown;
            } else if (axis[static_cast<size_t>(y * 640 + x)]) {
                EXPECT_TRUE(c == 3 || c == 4) << x << " " << y;
                ++covered;
            }
        }
    // Both counts must be positive, or the loop could pass without the axes and wire-frames ever
    // crossing.
    EXPECT_GT(covered, 0);
    EXPECT_GT(shown, 0);
}

class Axes : public testing_support::HeadlessScreen {
protected:
    // The set pixels of a one-letter label drawn alone at (x, y).
    static std::vector<std::pair<int, int>> glyph(const char* text) {
        // Clears the screen before and after, so call this before draw_axes, never between the
        // drawing and its checks. The offsets returned are relative to the letter's top-left
        // corner.
        gfx::cleardevice();
        gfx::setcolor(15);
        gfx::outtextxy(100, 100, text);
        std::vector<std::pair<int, int>> set;
        for (int y = 100; y < 108; ++y)
            for (int x = 100; x < 108; ++x)
                if (gfx::getpixel(x, y) == 15) set.emplace_back(x - 100, y - 100);
        gfx::cleardevice();
        return set;
    }
};

TEST_F(Axes, DefaultViewWorkedExample) {
    const auto gx = glyph("x"), gy = glyph("y"), gz = glyph("z");
    // An empty glyph would let the label loops below pass without checking a pixel.
    ASSERT_FALSE(gx.empty());
    draw_axes(4, 8, 14);
    EXPECT_EQ(gfx::getcolor(), 14);
    // Line ends: origin and the three axis ends belong to the lines (or labels).
    EXPECT_EQ(gfx::getpixel(399, 239), 8u);
    // The z label starts at the axis end, y = 155, and is 8 rows high, so the bare line begins at
    // 163.
    for (int y = 163; y <= 239; ++y) EXPECT_EQ(gfx::getpixel(399, y), 8u) << y;  // z axis below its label
    // Labels with their top-left corners at the axis ends.
    for (auto [dx, dy] : gx) EXPECT_EQ(gfx::getpixel(305 + dx, 292 + dy), 14u);
    for (auto [dx, dy] : gy) EXPECT_EQ(gfx::getpixel(473 + dx, 306 + dy), 14u);
    for (auto [dx, dy] : gz) EXPECT_EQ(gfx::getpixel(399 + dx, 155 + dy), 14u);
    // An exact total means that no label pixel is hidden by a line or another label, and that none
    // is set elsewhere.
    EXPECT_EQ(count_colour(14), static_cast<int>(gx.size() + gy.size() + gz.size()));
}

// With length 0 all three axis ends fall on the origin (399, 239), so every set pixel must lie in
// the 8 x 8 cell of a letter placed there.
TEST_F(Axes, LengthZeroStacksTheLabelsAtTheOrigin) {
    draw_axes(0, 8, 14);
    EXPECT_GT(count_colour(14), 0);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (gfx::getpixel(x, y) != 0) {
                EXPECT_GE(x, 399);
                EXPECT_LT(x, 399 + 8);
                EXPECT_GE(y, 239);
                EXPECT_LT(y, 239 + 8);
            }
}

TEST_F(Axes, NegativeLengthDrawsTheNegativeHalves) {
    draw_axes(-4, 8, 14);
    // The z axis now runs down from the origin to (399, 322): 239 + 83.6.
    const ViewPoint z = project_view(0, 0, -4);
    // Works out the end through the same projection functions, which ties the fixed numbers below
    // to the default view.
    const ScreenPoint end = to_screen(z.h, z.k);
    EXPECT_EQ(end.sx, 399);
    EXPECT_EQ(end.sy, 322);
    for (int y = 239; y <= 322; ++y) EXPECT_EQ(gfx::getpixel(399, y), 8u) << y;
    // This point is on the positive half, which the default view's axis covers, so it must stay
    // blank here.
    EXPECT_EQ(gfx::getpixel(399, 200), 0u);
}

}  // namespace
