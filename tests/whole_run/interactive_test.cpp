// Whole runs of --interactive, headless, driven by input scripts: the screen
// it starts from is the run's own, turning, moving and zooming print a view
// that a run without the option draws pixel for pixel, Home goes back, the
// status line and a click show a point, w pins the worst one, and every
// headless run ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "config/settings.h"
#include "explore/marker.h"
#include "geometry/domain_map.h"
#include "interactive/inspector.h"
#include "platform/machine/graphics.h"
#include "scene/domain_window.h"
#include "support/oracles/plotting.h"
#include "support/run_program.h"

namespace {

using testing_support::Image;
using testing_support::read_file_bytes;
using testing_support::read_png;
using testing_support::RunResult;
using testing_support::TempDir;

std::string example(const std::string& name) {
    return read_file_bytes(std::string(ENCONTRO_SOURCE_DIR) + "/examples/" + name);
}

// The example's data lines after its header, repeated: more points than a
// redraw draws one by one, so the threads' layers are used.
std::string many_points() {
    const std::string data = example("dados.txt");
    const std::string lines = data.substr(data.find('\n') + 1);
    std::string out = data.substr(0, data.find('\n') + 1);
    for (int i = 0; i < 13; ++i) out += lines;
    return out;
}

// A pixel far from every point of the example, where the pointer shows nothing.
const char* const kAway = "move 630 470\n";

struct Outcome {
    RunResult result;
    Image final_screen;
};

class InteractiveRun : public ::testing::Test {
protected:
    void SetUp() override { settings = Settings{}; }

    // The example (or the given data and configuration) in the temporary
    // directory, run with args and the input script (none when empty).
    Outcome run(const std::vector<std::string>& args, const std::string& script, const std::string& name = "run") {
        RunOptions_ options;
        options.args = args;
        options.args.push_back("dados.txt");
        options.cwd = dir.path();
        options.env["ENCONTRO_SNAPSHOT"] = dir.file(name + ".png");
        if (!script.empty()) options.env["ENCONTRO_INPUT"] = dir.write(name + ".script", script);
        Outcome r;
        r.result = testing_support::run_encontro(options);
        r.final_screen = read_png(dir.file(name + ".png"));
        EXPECT_EQ(r.result.exit_status, 0) << r.result.err;
        EXPECT_FALSE(r.result.timed_out);
        EXPECT_TRUE(r.final_screen.ok()) << name;
        return r;
    }
    void use_example(const std::string& data, const std::string& config) {
        dir.write("dados.txt", data);
        dir.write("encontro.cfg", config);
        dir.write("subdiv.txt", example("subdiv.txt"));
    }
    Image snapshot(const std::string& name) {
        Image image = read_png(dir.file(name));
        EXPECT_TRUE(image.ok()) << name << " was not written";
        return image;
    }

    using RunOptions_ = testing_support::RunOptions;
    TempDir dir;
};

// Pixels where two snapshots differ.
long differences(const Image& a, const Image& b) {
    if (!a.ok() || !b.ok() || a.index.size() != b.index.size()) return -1;
    long count = 0;
    for (size_t i = 0; i < a.index.size(); ++i) count += a.index[i] != b.index[i];
    return count;
}

struct DataCase {
    const char* name;
    std::string data;
};

std::vector<DataCase> data_cases() { return {{"example", example("dados.txt")}, {"many points", many_points()}}; }

TEST_F(InteractiveRun, StartsFromTheScreenOfTheRunWithoutIt) {
    for (const DataCase& data : data_cases()) {
        for (const std::vector<std::string>& extra : {std::vector<std::string>{}, {"--show-rejected"}}) {
            SCOPED_TRACE(std::string(data.name) + (extra.empty() ? "" : " --show-rejected"));
            use_example(data.data, example("encontro.cfg"));
            const Outcome plain = run(extra, "", "plain");
            std::vector<std::string> args = extra;
            args.push_back("--interactive");
            const Outcome interactive = run(args, std::string(kAway) + "snap start.png\n", "interactive");
            EXPECT_EQ(differences(snapshot("start.png"), plain.final_screen), 0);
            EXPECT_EQ(differences(interactive.final_screen, plain.final_screen), 0);
        }
    }
}

// A session that turns (left drag), moves (right drag, Shift and left drag)
// and zooms about the pointer, then prints the view.
const char* const kSession =
    "move 500 300\ndown left\nmove 520 290\nmove 547 281\nup left\n"
    "move 450 250\nwheel up 2\nwheel down\n"
    "move 300 400\ndown right\nmove 280 380\nup right\n"
    "move 420 200\nshift down\ndown left\nmove 431 215\nup left\nshift up\n";

TEST_F(InteractiveRun, PrintedViewGivesTheSamePixelsWithoutIt) {
    for (const DataCase& data : data_cases()) {
        SCOPED_TRACE(data.name);
        use_example(data.data, example("encontro.cfg"));
        const Outcome session =
            run({"--interactive"}, std::string(kSession) + kAway + "key v\nsnap turned.png\nkey q\n", "session");
        const std::string& lines = session.result.out;
        // fi and teta from the left drag alone, tam from three notches, the
        // centre from the zoom and both moves.
        EXPECT_NE(lines.find("fi=-0.6100000000000001\nteta=-0.42999999999999999\ntam=38\n"), std::string::npos)
            << lines;
        const Image turned = snapshot("turned.png");
        EXPECT_GT(differences(turned, session.final_screen), -1);
        // Another run, without --interactive, with the lines added to the configuration.
        dir.write("encontro.cfg", example("encontro.cfg") + lines);
        const Outcome again = run({}, "", "again");
        EXPECT_EQ(differences(again.final_screen, turned), 0) << lines;
        dir.write("encontro.cfg", example("encontro.cfg"));
        const Outcome before = run({}, "", "before");
        EXPECT_GT(differences(before.final_screen, turned), 10000) << "the view did change";
    }
}

// The example with every 40th point moved off both surfaces: failed points,
// shown in light red on top of the passing ones.
std::string with_failed_points() {
    std::stringstream in(example("dados.txt"));
    std::string out;
    int number = 0;
    for (std::string line; std::getline(in, line); ++number) {
        float v[7];
        if (number > 0 && number % 40 == 0 &&
            std::sscanf(line.c_str(), "(%f %f %f) (%f %f) (%f %f)", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]) == 7) {
            char moved[200];
            std::snprintf(moved, sizeof moved, "(%.6f %.6f %.6f) (%.6f %.6f) (%.6f %.6f)", v[0] + 0.5, v[1], v[2], v[3],
                          v[4], v[5], v[6]);
            line = moved;
        }
        out += line + "\n";
    }
    return out;
}

TEST_F(InteractiveRun, PrintedViewWithFailedPointsShown) {
    use_example(with_failed_points(), example("encontro.cfg"));
    const Outcome session = run({"--interactive", "--show-rejected"},
                                std::string(kSession) + kAway + "key v\nsnap turned.png\nkey q\n", "session");
    const Image turned = snapshot("turned.png");
    long red = 0;
    for (uint8_t pixel : turned.index) red += pixel == 12;
    EXPECT_GT(red, 50) << "failed points show";
    dir.write("encontro.cfg", example("encontro.cfg") + session.result.out);
    const Outcome again = run({"--show-rejected"}, "", "again");
    EXPECT_EQ(differences(again.final_screen, turned), 0) << session.result.out;
}

TEST_F(InteractiveRun, FollowedPointsAreDrawnInTheViewInForce) {
    const std::string data = example("dados.txt");
    size_t half = 0;
    for (int i = 0; i < 1500; ++i) half = data.find('\n', half) + 1;
    use_example(data.substr(0, half), example("encontro.cfg"));
    // A drag, a snapshot that tells the test the view has turned, then time for the file to grow.
    const std::string script = "move 500 300\ndown left\nmove 547 281\nup left\n" + std::string(kAway) +
                               "snap turned.png\npass 400\n";
    Outcome followed;
    std::thread session([&] { followed = run({"--interactive", "--follow"}, script, "followed"); });
    for (int i = 0; i < 6000 && !std::ifstream(dir.file("turned.png")).good(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::ofstream(dir.file("dados.txt"), std::ios::binary | std::ios::app) << data.substr(half);
    session.join();
    // The finished file, without either option, in the view the drag gave.
    dir.write("encontro.cfg", example("encontro.cfg") +
                                  "fi=-0.6100000000000001\nteta=-0.42999999999999999\ntam=30\nxcentro=399\nycentro=239\n");
    const Outcome again = run({}, "", "again");
    EXPECT_EQ(differences(followed.final_screen, again.final_screen), 0);
}

TEST_F(InteractiveRun, HomeGoesBackToTheConfiguredView) {
    use_example(example("dados.txt"), example("encontro.cfg"));
    const Outcome r = run({"--interactive"},
                      std::string(kAway) + "snap start.png\n" + kSession + kAway + "snap changed.png\nkey home\nkey v\n" +
                          "snap home.png\n",
                      "home");
    EXPECT_GT(differences(snapshot("start.png"), snapshot("changed.png")), 10000);
    EXPECT_EQ(differences(snapshot("start.png"), snapshot("home.png")), 0);
    EXPECT_EQ(r.result.out, "fi=-0.80000000000000004\nteta=-0.90000000000000002\ntam=30\nxcentro=399\nycentro=239\n");
}

// The example's second data line: its values as the program reads them.
KeptPoint second_line() {
    const float x = -2.838464f, y = -0.002229f, z = 0.537125f, uF = -3.140807f, vF = -2.569156f;
    return {{x, y, z, uF, vF, x, y}, false, 2};
}

// Where the default settings draw a point: its 3D pixel and its domain pixels.
struct Places {
    int view_x, view_y, f_x, f_y, g_x, g_y;
};
Places places_of(const KeptPoint& point) {
    const IntersectionPoint& p = point.listed;
    const SurfacePoint f = surface_f_point(p.uF, p.vF);
    const BlockPixels block = block_pixels(f.x, f.y, f.z);
    const PixelPoint in_f = domain_to_pixel(p.uF, p.vF, domain_box_f(), domain_range_f());
    const PixelPoint in_g = domain_to_pixel(p.uG, p.vG, domain_box_g(), domain_range_g());
    return {block.pixels[0].sx, block.pixels[0].sy, in_f.px, in_f.py, in_g.px, in_g.py};
}

// The fields of a record line, split at tabs.
std::vector<std::string> fields_of(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    return fields;
}

TEST_F(InteractiveRun, AClickPinsThePointAndPrintsItsRecord) {
    const std::string data = example("dados.txt");
    // The header and one point: nothing else near it.
    use_example(data.substr(0, data.find('\n', data.find('\n') + 1) + 1), "");
    const Places at = places_of(second_line());
    const std::string click = "move " + std::to_string(at.view_x + 2) + " " + std::to_string(at.view_y - 1) +
                              "\ndown left\nup left\n";
    const Outcome r = run({"--interactive"}, std::string(kAway) + "snap before.png\n" + click + kAway + "snap pinned.png\n",
                      "pin");
    ASSERT_FALSE(r.result.out.empty());
    EXPECT_EQ(r.result.out.back(), '\n');
    const std::vector<std::string> fields = fields_of(r.result.out.substr(0, r.result.out.size() - 1));
    ASSERT_EQ(fields.size(), 11u) << r.result.out;
    EXPECT_EQ(fields[0], "2");
    const IntersectionPoint& p = second_line().listed;
    const float values[] = {p.x, p.y, p.z, p.uF, p.vF, p.uG, p.vG};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(std::strtof(fields[1 + i].c_str(), nullptr), values[i]) << i;
    const double f = std::strtod(fields[8].c_str(), nullptr), g = std::strtod(fields[9].c_str(), nullptr),
                 fg = std::strtod(fields[10].c_str(), nullptr);
    EXPECT_LT(f, 1e-5);
    EXPECT_LT(g, 1e-5);
    EXPECT_LE(fg, f + g) << "F and G are no farther apart than through the point";
    // The marker in all three views, in corx3d; nothing else changed.
    const Image before = snapshot("before.png");
    const Image pinned = snapshot("pinned.png");
    long marked = 0;
    for (const auto& [cx, cy] : {std::pair{at.view_x, at.view_y}, std::pair{at.f_x, at.f_y}, std::pair{at.g_x, at.g_y}})
        for (const MarkerOffset& o : marker_pattern) {
            EXPECT_EQ(pinned.at(cx + o.dx, cy + o.dy), 15) << cx + o.dx << "," << cy + o.dy;
            marked += before.at(cx + o.dx, cy + o.dy) != 15;
        }
    EXPECT_EQ(differences(before, pinned), marked);
}

TEST_F(InteractiveRun, StatusLineShowsThePointUnderThePointerAndGoesAway) {
    const std::string data = example("dados.txt");
    use_example(data.substr(0, data.find('\n', data.find('\n') + 1) + 1), "");
    const Places at = places_of(second_line());
    for (const auto& [x, y] : {std::pair{at.view_x + 3, at.view_y}, std::pair{at.f_x, at.f_y - 2},
                               std::pair{at.g_x - 1, at.g_y + 1}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        const std::string hover = "move " + std::to_string(x) + " " + std::to_string(y) + "\n";
        run({"--interactive"},
            std::string(kAway) + "snap before.png\n" + hover + "snap status.png\n" + kAway + "snap after.png\n",
            "hover");
        const Image before = snapshot("before.png");
        const Image status = snapshot("status.png");
        // The band at the bottom as the text draws it on an empty band.
        setenv("ENCONTRO_VIDEO", "headless", 1);
        unsetenv("ENCONTRO_SNAPSHOT");
        unsetenv("ENCONTRO_INPUT");
        int driver = gfx::DETECT, mode = 0;
        gfx::initgraph(&driver, &mode, "");
        ASSERT_EQ(gfx::graphresult(), gfx::grOk);
        gfx::setcolor(15);
        gfx::outtextxy(4, 471, point_status_text(second_line()).c_str());
        for (int row = 470; row < 480; ++row)
            for (int column = 0; column < 640; ++column)
                ASSERT_EQ(status.at(column, row), gfx::getpixel(column, row)) << column << "," << row;
        gfx::closegraph();
        EXPECT_EQ(differences(before, snapshot("after.png")), 0) << "the band is put back";
        // Above the band only the exploration's panels change (the pointer in a domain window).
        auto in_a_panel = [](int column, int row) {
            return column <= 165 && ((row >= 170 && row <= 195) || (row >= 410 && row <= 435));
        };
        for (int row = 0; row < 470; ++row)
            for (int column = 0; column < 640; ++column)
                if (!in_a_panel(column, row)) {
                    ASSERT_EQ(status.at(column, row), before.at(column, row)) << column << "," << row;
                }
    }
}

TEST_F(InteractiveRun, WPinsTheFirstOfTheWorstPoints) {
    std::string data = example("dados.txt");
    std::vector<std::string> lines;
    std::stringstream in(data);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    lines.resize(60);
    // Line 7 is 0.05 off in x (both distances 0.05, it passes); line 30 says
    // the same; line 12 is 0.3 off and fails, so it is no passing point.
    lines[6] = "(-2.788464 -0.002229 0.537125) (-3.140807 -2.569156) (-2.838464 -0.002229)";
    lines[29] = lines[6];
    lines[11] = "(-2.5 -0.003 0.53) (-3.140807 -2.569156) (-2.5 -0.003)";
    std::string fixture;
    for (const std::string& line : lines) fixture += line + "\n";
    use_example(fixture, "");
    const Outcome r = run({"--interactive"}, "key w\n", "worst");
    EXPECT_EQ(r.result.out.substr(0, 2), "7\t") << r.result.out;
    EXPECT_EQ(std::count(r.result.out.begin(), r.result.out.end(), '\n'), 1);
}

TEST_F(InteractiveRun, EveryHeadlessRunEnds) {
    use_example(example("dados.txt"), example("encontro.cfg"));
    const Outcome plain = run({}, "", "plain");
    struct Case {
        const char* name;
        std::string script;  // empty: no script at all
        std::string out;
    };
    const Case cases[] = {
        {"no script", "", ""},
        {"q", std::string(kAway) + "key q\nkey v\n", ""},
        {"Esc", std::string(kAway) + "key esc\nkey v\n", ""},
        {"a key that is no control", std::string(kAway) + "key x\nkey v\n", ""},
        {"the script used up", std::string(kAway) + "key v\n",
         "fi=-0.80000000000000004\nteta=-0.90000000000000002\ntam=30\nxcentro=399\nycentro=239\n"},
        {"c, and c again", std::string(kAway) + "key c\nkey c\n", ""},
        {"no mouse", "buttons 0\nkey v\n",
         "fi=-0.80000000000000004\nteta=-0.90000000000000002\ntam=30\nxcentro=399\nycentro=239\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = run({"--interactive"}, c.script, "ends");
        EXPECT_EQ(r.result.out, c.out);
        EXPECT_EQ(differences(r.final_screen, plain.final_screen), 0);
    }
}

}  // namespace
