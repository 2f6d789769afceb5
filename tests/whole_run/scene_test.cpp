// Whole runs of the program, headless, with an empty data file: the scene
// as the snapshot shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/machine/graphics.h"
#include "platform/machine/screen.h"
#include "support/headless_screen.h"
#include "support/run_program.h"

namespace {

using testing_support::histogram;
using testing_support::Image;
using testing_support::run_scene;
using testing_support::SceneRun;
using testing_support::TempDir;

using PixelSet = std::set<std::pair<int, int>>;

const uint32_t kStandardPalette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                       0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                       0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// G's one cell seen from straight above (fi = -pi/2, teta = 0): the screen
// column is 399 + 30 v and the row 239 + 30 u, so u in [-5.5, 6] and v in
// [-6, 5.5] give the rectangle from (219, 74) to (564, 419), with corners
// s1 = (564, 419), s2 = (564, 74), s3 = (219, 419), s4 = (219, 74).
const std::string kOneCellOfG =
    "fi=-1.5707963267948966\n"
    "teta=0\n"
    "uming=-5.5\numaxg=6\nvming=-6\nvmaxg=5.5\n"
    "nug=1\nnvg=1\n"
    "nuf=1\nnvf=1\n";

PixelSet pixels_of(const Image& image, uint8_t colour) {
    PixelSet set;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.at(x, y) == colour) set.insert({x, y});
    return set;
}

PixelSet outline(int left, int top, int right, int bottom) {
    PixelSet set;
    for (int x = left; x <= right; ++x) set.insert({x, top}), set.insert({x, bottom});
    for (int y = top; y <= bottom; ++y) set.insert({left, y}), set.insert({right, y});
    return set;
}

// The pixels a dotted line (pattern 0x5555, bit 15 first) sets from (x1, y1)
// to (x2, y2), for a horizontal or vertical line: every other one, the first off.
void dotted(PixelSet& set, int x1, int y1, int x2, int y2) {
    const int n = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
    const int sx = (x2 > x1) - (x2 < x1), sy = (y2 > y1) - (y2 < y1);
    for (int i = 1; i <= n; i += 2) set.insert({x1 + i * sx, y1 + i * sy});
}

// The set pixels of a text drawn on its own, relative to its top-left corner.
PixelSet glyph(const char* text) {
    EXPECT_TRUE(testing_support::open_headless());
    gfx::cleardevice();
    gfx::setcolor(15);
    gfx::outtextxy(100, 100, text);
    PixelSet set;
    for (int y = 100; y < 108; ++y)
        for (int x = 100; x < 116; ++x)
            if (gfx::getpixel(x, y) == 15) set.insert({x - 100, y - 100});
    testing_support::close_headless();
    return set;
}

void expect_ran(const SceneRun& run, int width = 640, int height = 480) {
    EXPECT_EQ(run.result.exit_status, 0) << run.result.err;
    EXPECT_FALSE(run.result.timed_out);
    EXPECT_EQ(run.result.out, "");
    ASSERT_TRUE(run.image.ok());
    EXPECT_EQ(run.image.color_type, 3);
    EXPECT_EQ(run.image.width, width);
    EXPECT_EQ(run.image.height, height);
}

void expect_only_colours(const Image& image, std::set<int> colours) {
    const std::vector<int> counts = histogram(image);
    for (int c = 0; c < 256; ++c) {
        if (colours.count(c)) EXPECT_GT(counts[static_cast<size_t>(c)], 0) << c;
        else EXPECT_EQ(counts[static_cast<size_t>(c)], 0) << c;
    }
}

TEST(WholeRunScene, DefaultSceneShowsTwoWireFramesInTheStandardPalette) {
    TempDir dir;
    const SceneRun run = run_scene(dir, "", "");
    expect_ran(run);
    expect_only_colours(run.image, {0, 3, 4});
    ASSERT_GE(run.image.palette.size(), 16u);
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(run.image.palette[i], kStandardPalette[i]) << i;
}

TEST(WholeRunScene, AxesAtTheWorkedExamplePixels) {
    const PixelSet gx = glyph("x"), gy = glyph("y"), gz = glyph("z");
    ASSERT_FALSE(gx.empty());
    TempDir dir;
    // Without wire-frames (step counts 0 draw none), every axis pixel shows.
    const SceneRun run = run_scene(dir, "", "eixos=S\nnuf=0\nnug=0\n");
    expect_ran(run);
    expect_only_colours(run.image, {0, 8});
    for (auto [x, y] : {std::pair{399, 239}, {305, 292}, {473, 306}, {399, 155}})
        EXPECT_EQ(run.image.at(x, y), 8) << x << " " << y;
    for (auto [dx, dy] : gx) EXPECT_EQ(run.image.at(305 + dx, 292 + dy), 8);
    for (auto [dx, dy] : gy) EXPECT_EQ(run.image.at(473 + dx, 306 + dy), 8);
    for (auto [dx, dy] : gz) EXPECT_EQ(run.image.at(399 + dx, 155 + dy), 8);
    for (int y = 163; y <= 239; ++y) EXPECT_EQ(run.image.at(399, y), 8) << y;  // the z axis

    // With the wire-frames over them.
    TempDir dir2;
    const SceneRun over = run_scene(dir2, "", "eixos=S\n");
    expect_ran(over);
    expect_only_colours(over.image, {0, 3, 4, 8});
}

TEST(WholeRunScene, SingleSolidCell) {
    TempDir dir;
    const SceneRun run = run_scene(dir, "", kOneCellOfG + "pontilhado=N\n");
    expect_ran(run);
    EXPECT_EQ(pixels_of(run.image, 4), outline(219, 74, 564, 419));
}

TEST(WholeRunScene, SingleDottedCellShowsEachLinesDirection) {
    TempDir dir;
    const SceneRun run = run_scene(dir, "", kOneCellOfG);
    expect_ran(run);
    PixelSet want;
    dotted(want, 564, 419, 564, 74);  // s1 -> s2
    dotted(want, 219, 74, 564, 74);   // s4 -> s2
    dotted(want, 219, 419, 219, 74);  // s3 -> s4
    dotted(want, 219, 419, 564, 419); // s3 -> s1
    EXPECT_EQ(pixels_of(run.image, 4), want);
    EXPECT_EQ(run.image.at(219, 419), 0);  // s3 starts two lines: never set
}

TEST(WholeRunScene, ConfigurationMovesWhatIsDrawn) {
    {
        TempDir dir;
        const SceneRun run = run_scene(dir, "", kOneCellOfG + "pontilhado=N\nxcentro=300\n");
        expect_ran(run);
        EXPECT_EQ(pixels_of(run.image, 4), outline(219 - 99, 74, 564 - 99, 419));
    }
    {
        TempDir dir;
        const SceneRun run = run_scene(dir, "", kOneCellOfG + "pontilhado=N\ntam=20\n");
        expect_ran(run);
        EXPECT_EQ(pixels_of(run.image, 4), outline(399 - 120, 239 - 110, 399 + 110, 239 + 120));
    }
    {
        TempDir dir;
        const SceneRun run = run_scene(dir, "", "cor_graf1=13\ncor_graf2=10\n");
        expect_ran(run);
        expect_only_colours(run.image, {0, 10, 13});
    }
    {
        TempDir dir;
        const SceneRun run = run_scene(dir, "", "cor_fundo=1\n");
        expect_ran(run);
        expect_only_colours(run.image, {0, 3, 4});  // the background stays index 0
        ASSERT_GE(run.image.palette.size(), 16u);
        EXPECT_EQ(run.image.palette[0], 0x0000AAu);
        for (size_t i = 1; i < 16; ++i) EXPECT_EQ(run.image.palette[i], kStandardPalette[i]) << i;
    }
}

TEST(WholeRunScene, EgaModeGives640By350) {
    TempDir dir;
    const SceneRun run = run_scene(dir, "", "", {{"ENCONTRO_MODE", "ega"}});
    expect_ran(run, 640, 350);
    expect_only_colours(run.image, {0, 3, 4});
}

TEST(WholeRunScene, NoAdapterPrintsTheMessage) {
    TempDir dir;
    const SceneRun run = run_scene(dir, "", "", {{"ENCONTRO_VIDEO", "none"}});
    EXPECT_EQ(run.result.out, "\n\nERRO: Nao foi possivel mudar para o modo grafico\n");
    EXPECT_FALSE(run.image.ok());
}

}  // namespace
