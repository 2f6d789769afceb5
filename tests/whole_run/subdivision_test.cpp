// Whole runs with the subdivision file: the crosses of the worked example,
// nothing drawn with x_subdiv off or without a readable file, and the
// bundled example files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/run_program.h"

namespace {

using testing_support::Image;
using testing_support::run_scene;
using testing_support::SceneRun;
using testing_support::TempDir;

const char kWorkedExample[] = "23 14 [0.785398]\n";

int count_cross(const Image& image, int x, int y, int colour) {
    const int offsets[9][2] = {{0, 0}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}, {2, 2}, {2, -2}, {-2, 2}, {-2, -2}};
    int count = 0;
    for (const auto& o : offsets) count += image.at(x + o[0], y + o[1]) == colour;
    return count;
}

void expect_ran(const SceneRun& run) {
    EXPECT_EQ(run.result.exit_status, 0) << run.result.err;
    EXPECT_FALSE(run.result.timed_out);
    ASSERT_TRUE(run.image.ok());
    ASSERT_EQ(run.image.width, 640);
    ASSERT_EQ(run.image.height, 480);
}

// The picture of a run with no data points and no subdivision file.
Image plain_picture(const std::string& config) {
    TempDir dir;
    SceneRun run = run_scene(dir, "", config);
    return run.image;
}

TEST(SubdivisionWholeRun, WorkedExampleCrosses) {
    TempDir dir;
    dir.write("subdiv.txt", kWorkedExample);
    const SceneRun run = run_scene(dir, "", "x_subdiv=S\n");
    expect_ran(run);
    EXPECT_EQ(count_cross(run.image, 98, 66, 8), 9);
    EXPECT_EQ(count_cross(run.image, 61, 306, 8), 9);
    EXPECT_EQ(count_cross(run.image, 42, 47, 8), 0);
}

TEST(SubdivisionWholeRun, CrossesInColourXcor) {
    TempDir dir;
    dir.write("subdiv.txt", "1 4\n");
    const SceneRun run = run_scene(dir, "", "x_subdiv=S\nxcor=13\n");
    expect_ran(run);
    EXPECT_EQ(count_cross(run.image, 42, 47, 13), 9);
    EXPECT_EQ(count_cross(run.image, 117, 362, 13), 9);
}

// With x_subdiv off the file is passed over: the picture is the same as
// without any subdivision file.
TEST(SubdivisionWholeRun, OffDrawsNothing) {
    for (const char* config : {"", "x_subdiv=N\n"}) {
        SCOPED_TRACE(config);
        TempDir dir;
        dir.write("subdiv.txt", kWorkedExample);
        const SceneRun run = run_scene(dir, "", config);
        expect_ran(run);
        EXPECT_EQ(count_cross(run.image, 98, 66, 8), 0);
        EXPECT_EQ(run.image.index, plain_picture(config).index);
    }
}

// A missing subdivision file, or a directory of that name, is passed over in
// silence and the run goes on.
TEST(SubdivisionWholeRun, UnreadableFileDrawsNothing) {
    const Image plain = plain_picture("x_subdiv=S\n");
    {
        TempDir dir;
        const SceneRun run = run_scene(dir, "", "x_subdiv=S\n");
        expect_ran(run);
        EXPECT_EQ(run.image.index, plain.index);
        EXPECT_EQ(run.result.out, "");
    }
    {
        TempDir dir;
        std::filesystem::create_directory(dir.file("subdiv.txt"));
        const SceneRun run = run_scene(dir, "", "x_subdiv=S\n");
        expect_ran(run);
        EXPECT_EQ(run.image.index, plain.index);
        EXPECT_EQ(run.result.out, "");
    }
}

// The frames drawn with the first point that passes lie over the crosses.
// F's code 1111111 centres on the pixel (5, 10), the frame's top left corner.
TEST(SubdivisionWholeRun, FramesAreDrawnOverCrosses) {
    std::ifstream in(std::string(ENCONTRO_SOURCE_DIR) + "/examples/dados.txt");
    std::string header, point;
    std::getline(in, header);
    std::getline(in, point);  // a true point of both surfaces
    const std::string config = "x_subdiv=S\ncor_moldf=9\ncor_moldg=9\n";
    for (const bool with_point : {false, true}) {
        SCOPED_TRACE(with_point);
        TempDir dir;
        dir.write("subdiv.txt", "1111111 14\n");
        const SceneRun run = run_scene(dir, with_point ? point + "\n" : "", config);
        expect_ran(run);
        EXPECT_EQ(run.image.at(5, 10), with_point ? 9 : 8);
        EXPECT_EQ(run.image.at(6, 11), 8);  // arms off the frame stay
        EXPECT_EQ(run.image.at(3, 8), 8);   // an arm past the frame
        EXPECT_EQ(count_cross(run.image, 61, 306, 8), 9);
    }
}

// The bundled example: data, subdivision and configuration files together.
TEST(SubdivisionWholeRun, BundledExample) {
    const std::string examples = std::string(ENCONTRO_SOURCE_DIR) + "/examples/";
    auto slurp = [&](const char* name) {
        std::ifstream in(examples + name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    TempDir dir;
    dir.write("subdiv.txt", slurp("subdiv.txt"));
    const SceneRun run = run_scene(dir, slurp("dados.txt"), slurp("encontro.cfg"));
    expect_ran(run);
    const std::vector<int> counts = testing_support::histogram(run.image);
    EXPECT_GT(counts[14], 300);  // intersection points in the 3D view
    // Crosses: the same run without the subdivision file differs only inside
    // the two domain windows (and the two pixels their arms may reach past).
    TempDir bare;
    const SceneRun without = run_scene(bare, slurp("dados.txt"), slurp("encontro.cfg"));
    expect_ran(without);
    int inside = 0, outside = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            if (run.image.at(x, y) == without.image.at(x, y)) continue;
            const bool in_f = x >= 3 && x <= 157 && y >= 8 && y <= 162;
            const bool in_g = x >= 3 && x <= 157 && y >= 248 && y <= 402;
            (in_f || in_g ? inside : outside) += 1;
        }
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0);
}

}  // namespace
