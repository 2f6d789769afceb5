// Whole runs with setting values that the drawing cannot use as they stand
// and with inputs too long for their buffers. Each run must end by itself,
// write its snapshot and exit normally; where the value has a documented
// meaning, the picture equals that of a run given the meaning directly.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/run_program.h"

namespace {

using testing_support::Image;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;

// Two points that pass the check, so domain windows and 3D points are drawn.
const std::string kPoints =
    "(-2.788354 -0.027884 0.518276) (-3.131593 -2.525098) (-2.788354 -0.027884)\n"
    "(5.897232 0.994579 2.252544) (0.167080 0.042529) (5.897232 0.994579)\n";

struct Outcome {
    RunResult result;
    Image image;
};

Outcome run_with(const std::string& config, const std::string& subdiv = "", const std::string& script = "",
                 const std::string& data = kPoints) {
    TempDir dir;
    dir.write("dados.txt", data);
    dir.write("encontro.cfg", "mouse=N\n" + config);
    if (!subdiv.empty()) dir.write("subdiv.txt", subdiv);
    RunOptions options;
    options.args = {"dados.txt"};
    options.cwd = dir.path();
    options.env["ENCONTRO_SNAPSHOT"] = dir.file("shot.png");
    if (!script.empty()) options.env["ENCONTRO_INPUT"] = dir.write("input.txt", script);
    Outcome outcome;
    outcome.result = run_encontro(options);
    outcome.image = testing_support::read_png(dir.file("shot.png"));
    return outcome;
}

long differing_pixels(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height) return -1;
    long n = 0;
    for (size_t i = 0; i < a.index.size(); ++i) n += a.index[i] != b.index[i];
    return n;
}

struct BoundedCase {
    const char* name;
    std::string config;      // the value the drawing cannot use as it stands
    std::string equivalent;  // a configuration that means the same; empty: only end and snapshot
    std::string script = "";  // headless input script, for the exploration loop
    std::string data = kPoints;
};

void PrintTo(const BoundedCase& c, std::ostream* os) { *os << c.name; }

// Both wire-frames drawn in the background colour and no points: a blank
// screen. A surface whose values cannot be drawn draws no line at all, so
// its case, with the other surface drawn in the background colour, is blank.
const std::string kBlank = "cor_graf1=0\ncor_graf2=0\n";
const std::string kFHidden = "cor_graf1=0\n";
const std::string kGHidden = "cor_graf2=0\n";

// Moves the pointer through both default windows, clicks, and leaves.
const std::string kExplore =
    "buttons 2\nmove 5 10\npass 2\ndown left\nup left\nmove 80 85\nmove 80 325\ndown left\nup left\n"
    "move 155 400\nmove 400 400\nkey q\n";

const BoundedCase kCases[] = {
    // Colours use their low four bits everywhere.
    {"colour_above_15", "cor_graf1=19\ncor_graf2=-12\ncor_inter=30\n", "cor_graf1=3\ncor_graf2=4\ncor_inter=14\n"},
    {"background_colour_above_15", "cor_fundo=17\n", "cor_fundo=1\n"},
    {"frame_and_point_colours_out_of_range", "cor_moldf=-8\ncor_domf=35\ncor_domg=-1\n",
     "cor_moldf=8\ncor_domf=3\ncor_domg=15\n"},
    // Integers keep their low 16 bits.
    {"centre_wraps_at_16_bits", "xcentro=65935\nycentro=-65297\n", "xcentro=399\nycentro=239\n"},
    // Pixel coordinates that wrap: lines from one end of the 16-bit range to
    // the other cost only the pixels they put on the screen.
    {"huge_scale", "tam=32767\n", ""},
    {"huge_scale_and_centre", "tam=32767\nxcentro=32767\nycentro=-32768\neixos=S\ntam_eixos=32767\n", ""},
    {"huge_negative_scale", "tam=-32768\nxcentro=-32768\nycentro=32767\n", ""},
    // Step counts below 1, empty, non-finite and inverted ranges: that
    // surface's wire-frame draws no line.
    {"f_steps_zero", kGHidden + "nuf=0\n", kBlank, "", ""},
    {"f_v_steps_negative", kGHidden + "nvf=-1\n", kBlank, "", ""},
    {"f_steps_most_negative", kGHidden + "nuf=-32768\nnvf=-32768\n", kBlank, "", ""},
    {"f_empty_u_range", kGHidden + "uminf=1\numaxf=1\n", kBlank, "", ""},
    {"f_empty_v_range", kGHidden + "vminf=-2.5\nvmaxf=-2.5\n", kBlank, "", ""},
    {"f_infinite_u_bound", kGHidden + "umaxf=1e999\n", kBlank, "", ""},
    {"f_infinite_v_bounds", kGHidden + "vminf=-1e999\nvmaxf=1e999\n", kBlank, "", ""},
    {"f_inverted_range", kGHidden + "uminf=3\numaxf=-3\n", kBlank, "", ""},
    {"g_steps_zero", kFHidden + "nug=0\nnvg=0\n", kBlank, "", ""},
    {"g_steps_negative", kFHidden + "nug=-2\n", kBlank, "", ""},
    {"g_empty_ranges", kFHidden + "uming=0\numaxg=0\nvming=0\nvmaxg=0\n", kBlank, "", ""},
    {"g_infinite_bound", kFHidden + "uming=-1e999\n", kBlank, "", ""},
    // Ranges near the largest double: their width still fits the extended
    // precision of the step, so the grid is drawn; G's points lie so far
    // out that every pixel position is -32768, off the screen.
    {"f_range_near_the_largest_double", kGHidden + "uminf=-1e308\numaxf=1e308\n", "", "", ""},
    {"g_range_near_the_largest_double", kFHidden + "vming=-1.7e308\nvmaxg=1.7e308\n", kBlank, "", ""},
    {"g_inverted_range", kFHidden + "vming=6\nvmaxg=-6\n", kBlank, "", ""},
    // A step lost in the rounding of the running value: the loop ends.
    {"range_step_below_rounding",
     "vminf=1e16\nvmaxf=1.0000000000000002e16\nnvf=3\numing=1e300\numaxg=1.0000000000000002e300\nnug=7\n", ""},
    // Non-finite view angles put every 3D pixel at -32768, off the screen:
    // neither wire-frames nor axes nor points show.
    {"infinite_view_angles", "fi=1e999\neixos=S\n", kBlank, "", ""},
    {"infinite_turn_angle", "teta=-1e999\neixos=S\n", kBlank, "", ""},
    {"huge_view_angles", "fi=1e300\nteta=-1e300\n", ""},
    // Domain boxes of zero size, inverted or off the screen, explored with the mouse.
    {"zero_size_boxes", "mouse=S\na_domf=5\nc_domf=5\nb_domg=250\nd_domg=250\n", "", kExplore},
    {"inverted_boxes", "mouse=S\na_domf=155\nc_domf=5\nb_domg=400\nd_domg=250\n", "", kExplore},
    {"boxes_off_the_screen", "mouse=S\na_domf=-32768\nb_domf=-32768\nc_domf=32767\nd_domf=32767\n", "", kExplore},
    {"empty_ranges_explored", "mouse=S\numinf=1\numaxf=1\nvming=2\nvmaxg=2\n", "", kExplore},
    {"huge_ranges_explored", "mouse=S\numinf=-1e300\numaxf=1e300\nvming=-1e300\nvmaxg=1e300\n", "", kExplore},
};

class BoundedRun : public ::testing::TestWithParam<BoundedCase> {};

TEST_P(BoundedRun, EndsWithItsSnapshot) {
    const BoundedCase& c = GetParam();
    const Outcome run = run_with(c.config, "", c.script, c.data);
    ASSERT_FALSE(run.result.timed_out);
    EXPECT_EQ(run.result.exit_status, 0) << run.result.err;
    ASSERT_TRUE(run.image.ok()) << run.result.err;
    if (c.equivalent.empty()) return;
    const Outcome same = run_with(c.equivalent, "", c.script, c.data);
    ASSERT_TRUE(same.image.ok());
    EXPECT_EQ(run.image.palette, same.image.palette);
    EXPECT_EQ(differing_pixels(run.image, same.image), 0);
}

// 9.3 million wire-frame lines whose ends lie far apart in the 16-bit range
// (1.4e11 pixel steps if each line were stepped whole): the lines are clipped
// before they are stepped, so the run costs about what an ordinary one with
// as many cells costs. The timeout is well below what stepping every pixel takes.
TEST(BoundedRunLongLines, WrappedLinesCostOnlyTheirPixelsOnTheScreen) {
    TempDir dir;
    dir.write("dados.txt", kPoints);
    dir.write("encontro.cfg",
              "mouse=N\ntam=32767\nxcentro=32767\nycentro=-32768\neixos=S\ntam_eixos=32767\nnvf=32767\nnvg=2000\n");
    RunOptions options;
    options.args = {"dados.txt"};
    options.cwd = dir.path();
    options.env["ENCONTRO_SNAPSHOT"] = dir.file("shot.png");
    options.timeout_seconds = 60;
    const RunResult result = run_encontro(options);
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_TRUE(testing_support::read_png(dir.file("shot.png")).ok());
}

// The references of the table: kBlank is blank, and each surface alone shows
// its lines, so a surface that drew anything would fail its case.
TEST(BoundedRunBaseline, HiddenSurfacesLeaveTheScreenBlank) {
    const Outcome blank = run_with(kBlank, "", "", "");
    ASSERT_TRUE(blank.image.ok());
    EXPECT_EQ(testing_support::histogram(blank.image)[0], blank.image.width * blank.image.height);
    const Outcome f_only = run_with(kGHidden, "", "", "");
    const Outcome g_only = run_with(kFHidden, "", "", "");
    EXPECT_GT(differing_pixels(f_only.image, blank.image), 1000);
    EXPECT_GT(differing_pixels(g_only.image, blank.image), 1000);
}

INSTANTIATE_TEST_SUITE_P(WholeRun, BoundedRun, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BoundedCase>& case_info) { return case_info.param.name; });

}  // namespace
