// Whole runs of the exploration loop, headless, driven by input scripts:
// the panels under the domain windows, the marker of a click, and the end
// of the loop, read from snapshots taken while the loop runs.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "config/settings.h"
#include "geometry/surfaces.h"
#include "geometry/view.h"
#include "platform/machine/graphics.h"
#include "support/run_program.h"

namespace {

using testing_support::Image;
using testing_support::read_png;
using testing_support::run_scene;
using testing_support::SceneRun;
using testing_support::TempDir;

// F's range as u -7.5..7.5 and v -3.75..3.75: the pixel (65, 130) of F's
// default window (5, 10, 155, 160) is then (u, v) = (-1.5, -2.25).
const char* const kConfig = "uminf=-7.5\numaxf=7.5\nvminf=-3.75\nvmaxf=3.75\n";

struct Rect {
    int left, top, right, bottom;
};
constexpr Rect kPanelF = {5, 170, 165, 195};
constexpr Rect kPanelG = {5, 410, 165, 435};

const int16_t kMarkerOffsets[21][2] = {
    {0, 0},  {1, 1},   {1, -1}, {-1, 1}, {-1, -1}, {2, 2},  {2, -2}, {-2, 2}, {-2, -2}, {3, -1}, {3, 0},
    {3, 1},  {-3, -1}, {-3, 0}, {-3, 1}, {-1, -3}, {0, -3}, {1, -3}, {-1, 3}, {0, 3},   {1, 3},
};

class ExplorationRun : public ::testing::Test {
protected:
    void SetUp() override { settings = Settings{}; }

    TempDir dir;

    // Runs the program on an empty data file with the given script (each
    // "{dir}" replaced by the temporary directory).
    SceneRun run(std::string script, const std::string& config = kConfig) {
        for (size_t at = script.find("{dir}"); at != std::string::npos; at = script.find("{dir}"))
            script.replace(at, 5, dir.path());
        dir.write("input.txt", script);
        SceneRun result = run_scene(dir, "", config, {{"ENCONTRO_INPUT", dir.file("input.txt")}});
        EXPECT_EQ(result.result.exit_status, 0) << result.result.err;
        EXPECT_FALSE(result.result.timed_out);
        EXPECT_TRUE(result.image.ok());
        return result;
    }

    Image snapshot(const std::string& name) {
        Image image = read_png(dir.file(name));
        EXPECT_TRUE(image.ok()) << name << " was not written";
        EXPECT_EQ(image.width, 640);
        EXPECT_EQ(image.height, 480);
        return image;
    }

    static std::vector<uint8_t> region(const Image& image, const Rect& r) {
        std::vector<uint8_t> pixels;
        if (!image.ok() || image.width != 640 || image.height != 480) return pixels;
        for (int y = r.top; y <= r.bottom; ++y)
            for (int x = r.left; x <= r.right; ++x) pixels.push_back(image.at(x, y));
        return pixels;
    }

    // The panel as the graphics library draws the two lines on an empty panel.
    static std::vector<uint8_t> rendered_panel(const Rect& r, int colour, const char* first, const char* second) {
        setenv("ENCONTRO_VIDEO", "headless", 1);
        unsetenv("ENCONTRO_SNAPSHOT");
        unsetenv("ENCONTRO_INPUT");
        unsetenv("ENCONTRO_MODE");
        int driver = gfx::DETECT, mode = 0;
        gfx::initgraph(&driver, &mode, "");
        EXPECT_EQ(gfx::graphresult(), gfx::grOk);
        gfx::setviewport(r.left, r.top, r.right, r.bottom, 0);
        gfx::setcolor(colour);
        gfx::outtextxy(0, 0, first);
        gfx::outtextxy(0, 15, second);
        gfx::setviewport(0, 0, gfx::getmaxx(), gfx::getmaxy(), 1);
        std::vector<uint8_t> pixels;
        bool any = false;
        for (int y = r.top; y <= r.bottom; ++y)
            for (int x = r.left; x <= r.right; ++x) {
                pixels.push_back(static_cast<uint8_t>(gfx::getpixel(x, y)));
                any = any || pixels.back() != 0;
            }
        gfx::closegraph();
        EXPECT_TRUE(any) << "the texts draw nothing";
        return pixels;
    }

    static bool empty(const std::vector<uint8_t>& pixels) {
        for (uint8_t p : pixels)
            if (p != 0) return false;
        return !pixels.empty();
    }

    // Screen centre of the marker for F(u, v), with the default view.
    static std::pair<int, int> marker_centre_f(double u, double v) {
        const ViewPoint view = project_view(surface_f_x(u, v), surface_f_y(u, v), surface_f_z(u, v));
        const ScreenPoint centre = to_screen(view.h, view.k);
        return {centre.sx, centre.sy};
    }

    static std::set<std::pair<int, int>> marker_pixels(std::pair<int, int> centre) {
        std::set<std::pair<int, int>> pixels;
        for (const auto& offset : kMarkerOffsets) pixels.insert({centre.first + offset[0], centre.second + offset[1]});
        return pixels;
    }

    static bool in(const Rect& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

    // Pixels that differ between two snapshots, outside both panels.
    static std::set<std::pair<int, int>> differences_outside_panels(const Image& a, const Image& b) {
        std::set<std::pair<int, int>> found;
        if (!a.ok() || !b.ok() || a.width != b.width || a.height != b.height) return found;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                if (!in(kPanelF, x, y) && !in(kPanelG, x, y) && a.at(x, y) != b.at(x, y)) found.insert({x, y});
        return found;
    }

    // The marker of F(u, v) in `marked`, compared with `before`: exactly its
    // 21 pixels in colour 15 (corx3d), nothing else changed outside the panels.
    static void expect_marker_only(const Image& before, const Image& marked, double u, double v) {
        ASSERT_TRUE(before.ok() && marked.ok());
        const auto pixels = marker_pixels(marker_centre_f(u, v));
        for (const auto& [x, y] : pixels) {
            ASSERT_TRUE(x >= 0 && x < 640 && y >= 0 && y < 480);
            EXPECT_EQ(marked.at(x, y), 15) << "marker pixel " << x << "," << y;
        }
        for (const auto& p : differences_outside_panels(before, marked))
            EXPECT_TRUE(pixels.count(p)) << "changed pixel " << p.first << "," << p.second;
    }
};

TEST_F(ExplorationRun, PanelsFollowThePointerThroughBothWindows) {
    run("snap {dir}/start.png\n"
        "move 65 130\n"
        "snap {dir}/f1.png\n"
        "move 95 130\n"
        "snap {dir}/f2.png\n"
        "move 117 362\n"  // (3, -3) in G's window: (2.96, -2.96)
        "snap {dir}/g.png\n"
        "move 400 300\n"
        "snap {dir}/out.png\n");
    const Image start = snapshot("start.png"), f1 = snapshot("f1.png"), f2 = snapshot("f2.png"),
                g = snapshot("g.png"), out = snapshot("out.png");
    EXPECT_TRUE(empty(region(start, kPanelF)));
    EXPECT_TRUE(empty(region(start, kPanelG)));

    // 21 characters cut to 20, the last a blank; the point text loses its ")".
    EXPECT_EQ(region(f1, kPanelF), rendered_panel(kPanelF, 3, "F(-1.5000, -2.2500) ", "(0.265 -3.736 -1.556"));
    EXPECT_TRUE(empty(region(f1, kPanelG)));
    // Exactly 20 characters, drawn whole.
    EXPECT_EQ(region(f2, kPanelF), rendered_panel(kPanelF, 3, "F(1.5000, -2.2500) =", "(0.368 5.192 1.017)"));
    EXPECT_TRUE(empty(region(f2, kPanelG)));
    // Into G: F's panel emptied, G's filled in cor_domg.
    EXPECT_TRUE(empty(region(g, kPanelF)));
    EXPECT_EQ(region(g, kPanelG), rendered_panel(kPanelG, 4, "G(2.9600, -2.9600) =", "(2.960 -2.960 0.000)"));
    // Out of both: both emptied, the picture as at the start.
    EXPECT_TRUE(empty(region(out, kPanelF)));
    EXPECT_TRUE(empty(region(out, kPanelG)));
    EXPECT_TRUE(start.ok() && out.ok() && start.index == out.index);
    // Nothing but the panels changed on the way, and no pointer image is in any snapshot.
    for (const Image* image : {&f1, &f2, &g}) EXPECT_TRUE(differences_outside_panels(start, *image).empty());
}

// Leaving does not forget the last drawn (u, v): back on the same pixel,
// nothing is drawn until the pointer moves to another one.
TEST_F(ExplorationRun, ReturningToTheLastDrawnPixelDrawsNothing) {
    run("move 65 130\n"
        "move 400 300\n"
        "move 65 130\n"
        "snap {dir}/back.png\n"
        "move 66 130\n"
        "snap {dir}/moved.png\n");
    EXPECT_TRUE(empty(region(snapshot("back.png"), kPanelF)));
    EXPECT_EQ(region(snapshot("moved.png"), kPanelF),
              rendered_panel(kPanelF, 3, "F(-1.4000, -2.2500) ", "(0.769 -4.457 -1.488"));
}

TEST_F(ExplorationRun, TextColoursFollowTheSettings) {
    run("move 65 130\nsnap {dir}/f.png\nmove 117 362\nsnap {dir}/g.png\n",
        std::string(kConfig) + "cor_domf=10\ncor_domg=13\n");
    EXPECT_EQ(region(snapshot("f.png"), kPanelF),
              rendered_panel(kPanelF, 10, "F(-1.5000, -2.2500) ", "(0.265 -3.736 -1.556"));
    EXPECT_EQ(region(snapshot("g.png"), kPanelG),
              rendered_panel(kPanelG, 13, "G(2.9600, -2.9600) =", "(2.960 -2.960 0.000)"));
}

TEST_F(ExplorationRun, AClickMarksTheSurfacePointAndLeavingTakesItAway) {
    run("snap {dir}/start.png\n"
        "move 65 130\n"
        "down left\n"
        "up left\n"
        "snap {dir}/marked.png\n"
        "move 400 300\n"
        "snap {dir}/after.png\n");
    const Image start = snapshot("start.png"), marked = snapshot("marked.png"), after = snapshot("after.png");
    expect_marker_only(start, marked, -1.5, -2.25);
    EXPECT_TRUE(start.ok() && after.ok() && start.index == after.index);
}

TEST_F(ExplorationRun, MovingWithinTheWindowTakesTheMarkerAway) {
    run("snap {dir}/start.png\n"
        "move 65 130\n"
        "down left\n"
        "up left\n"
        "move 66 130\n"
        "snap {dir}/moved.png\n");
    const Image start = snapshot("start.png"), moved = snapshot("moved.png");
    EXPECT_TRUE(differences_outside_panels(start, moved).empty());
}

TEST_F(ExplorationRun, AButtonHeldForTwoPassesLeavesTheMarkerBehind) {
    run("snap {dir}/start.png\n"
        "move 65 130\n"
        "down left\n"
        "move 65 130\n"
        "move 65 130\n"
        "move 65 130\n"
        "up left\n"
        "move 400 300\n"
        "snap {dir}/after.png\n");
    const Image start = snapshot("start.png"), after = snapshot("after.png");
    expect_marker_only(start, after, -1.5, -2.25);
    EXPECT_TRUE(empty(region(after, kPanelF)));
}

TEST_F(ExplorationRun, TheRightButtonAloneMarksWhereTheLeftWasLastPressed) {
    // The left click happens outside both windows, at (400, 300): for F's
    // window that is (u, v) = (32, -10.75), outside the range.
    run("snap {dir}/start.png\n"
        "move 400 300\n"
        "down left\n"
        "up left\n"
        "move 95 130\n"
        "down right\n"
        "up right\n"
        "snap {dir}/marked.png\n");
    const Image start = snapshot("start.png"), marked = snapshot("marked.png");
    expect_marker_only(start, marked, 32, -10.75);
}

TEST_F(ExplorationRun, AClickOnTheTopLeftPixelMarksUminVmax) {
    run("snap {dir}/start.png\n"
        "move 5 10\n"
        "down left\n"
        "up left\n"
        "snap {dir}/marked.png\n");
    const Image start = snapshot("start.png"), marked = snapshot("marked.png");
    expect_marker_only(start, marked, -7.5, 3.75);
    EXPECT_EQ(region(marked, kPanelF), rendered_panel(kPanelF, 3, "F(-7.5000, 3.7500) =", "(1.826 -4.943 -0.327"));
}

TEST_F(ExplorationRun, AKeyEndsTheLoopAtTheEndOfThePass) {
    const SceneRun result = run("move 65 130\n"
                                "key\n"
                                "snap {dir}/late.png\n");
    struct stat info;
    EXPECT_NE(stat(dir.file("late.png").c_str(), &info), 0) << "the script went on after the key";
    // The pass that saw the pointer in F drew its panel before the key was found.
    EXPECT_EQ(region(result.image, kPanelF),
              rendered_panel(kPanelF, 3, "F(-1.5000, -2.2500) ", "(0.265 -3.736 -1.556"));
    EXPECT_TRUE(result.result.out.empty());
}

TEST_F(ExplorationRun, WithoutTheMouseSettingTheKeyWaitEndsTheRun) {
    const SceneRun result = run("move 65 130\n"
                                "down left\n"
                                "up left\n"
                                "snap {dir}/waiting.png\n",
                                std::string(kConfig) + "mouse=N\n");
    const Image waiting = snapshot("waiting.png");
    EXPECT_TRUE(empty(region(waiting, kPanelF)));
    EXPECT_TRUE(empty(region(result.image, kPanelF)));
    EXPECT_TRUE(waiting.ok() && result.image.ok() && waiting.index == result.image.index);
}

TEST_F(ExplorationRun, WithoutButtonsThereIsNoMouse) {
    const SceneRun result = run("buttons 0\n"
                                "move 65 130\n"
                                "down left\n"
                                "up left\n"
                                "snap {dir}/waiting.png\n");
    const Image waiting = snapshot("waiting.png");
    EXPECT_TRUE(empty(region(waiting, kPanelF)));
    EXPECT_TRUE(empty(region(result.image, kPanelF)));
    EXPECT_TRUE(waiting.ok() && result.image.ok() && waiting.index == result.image.index);
}

}  // namespace
