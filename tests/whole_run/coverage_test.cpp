// Whole runs with --coverage: --strict with and without a gap, radii that
// cannot be used, the JSON report's coverage member, the missed samples in
// the picture, and the bundled example's report as docs/coverage.md shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/true_curve.h"

namespace {

using testing_support::Image;
using testing_support::read_file_bytes;
using testing_support::read_png;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::TracedPoint;

constexpr double kPi = std::numbers::pi;
// The two exit statuses are written out as numbers, as driver/driver.h is not included here. They
// have to agree with what the program returns.
constexpr int kExitUsage = 64;
constexpr int kExitDataError = 65;

// Brings an angle into -pi to pi by taking off the nearest multiple of 2 pi: 4 becomes 4 - 6.283 =
// -2.283. NaN stays NaN, which data_file relies on.
double wrapped(double a) { return std::remainder(a, 2 * kPi); }

// The curve is traced on the first call and then shared by the tests of this process through a
// const reference, so the work is done once and no test can change the points for another.
const std::vector<std::vector<TracedPoint>>& loops() {
    static const auto traced = testing_support::traced_loops(0.02);
    return traced;
}

// A data file of the traced points, but for the loop at u near left_out (none when NaN).
std::string data_file(double left_out = NAN) {
    std::string text = "(ponto inter)  (uF vF)  (uG vG)\n";
    for (const auto& loop : loops()) {
        // A loop is judged by its first point alone and skipped whole, so -1.5 drops a loop that
        // starts at u between -1.7 and -1.3. Wrapping the difference makes the test work across
        // the seam at pi. With NaN the comparison is false, so nothing is skipped.
        if (std::fabs(wrapped(loop.front().u - left_out)) < 0.2) continue;
        for (const TracedPoint& p : loop) {
            char line[200];
            // Nine significant digits are enough to bring a float back unchanged. G's two
            // parameters are the point's own x and y, so they are printed as they are, while F's
            // angles are wrapped first. Seven numbers of this form fit well within the 200
            // characters.
            std::snprintf(line, sizeof line, "(%.9g %.9g %.9g) (%.9g %.9g) (%.9g %.9g)\n", p.x, p.y, p.z,
                          wrapped(p.u), wrapped(p.v), p.x, p.y);
            text += line;
        }
    }
    return text;
}

// Each run in the same directory overwrites shot.png. A test that compares pictures must read one
// before the next run, and a test that expects none must remove the old one first.
RunResult run_in(const TempDir& dir, std::vector<std::string> args) {
    RunOptions options;
    options.args = std::move(args);
    options.cwd = dir.path();
    options.env = {{"ENCONTRO_SNAPSHOT", dir.file("shot.png")}};
    return testing_support::run_encontro(options);
}

// The number after "key": in a JSON text, from its first occurrence at or after from.
double json_number(const std::string& json, const std::string& key, size_t from = 0) {
    const size_t at = json.find("\"" + key + "\": ", from);
    if (at == std::string::npos) {
        ADD_FAILURE() << "no " << key;
        return NAN;
    }
    // The 4 stands for the two quotes, the colon and the blank: for "radius" the number starts 6 +
    // 4 = 10 characters on. strtod stops by itself at the comma or line end after it.
    return std::strtod(json.c_str() + at + key.size() + 4, nullptr);
}

// The exit status depends on three things together: --strict, a coverage option, and a gap longer
// than 2R. At R = 0.05 a gap may be 0.1 long, at R = 4 it may be 8, so the same file fails in one
// case and passes in the other.
TEST(CoverageRun, StrictFailsOnAGapLongerThanTwiceTheRadiusOnly) {
    TempDir dir;
    dir.write("whole.txt", data_file());
    dir.write("lacking.txt", data_file(-1.5));
    struct Case {
        const char* file;
        std::vector<std::string> options;
        int status;
    };
    const Case cases[] = {
        {"whole.txt", {"--strict", "--coverage"}, 0},
        {"lacking.txt", {"--strict", "--coverage"}, kExitDataError},
        {"lacking.txt", {"--strict", "--coverage-radius", "0.05"}, kExitDataError},
        {"lacking.txt", {"--strict"}, 0},
        {"lacking.txt", {"--coverage"}, 0},
        {"lacking.txt", {"--strict", "--coverage-radius", "4"}, 0},  // one loop is shorter than 8
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.options;
        args.push_back(c.file);
        const RunResult result = run_in(dir, args);
        // The last option tells the cases with the same file apart in a failure message, as a
        // radius is the last where one is given.
        EXPECT_EQ(result.exit_status, c.status) << c.file << " " << c.options.back();
        EXPECT_EQ(result.err, "") << c.file;
    }
}

TEST(CoverageRun, ARadiusThatCannotBeUsedIsRefusedBeforeAnythingIsDrawn) {
    TempDir dir;
    dir.write("whole.txt", data_file());
    struct Case {
        std::string radius;
        std::string first_line;
    };
    // The part shared by the refusals below. Each case adds the value as it was typed, so "1e999"
    // has to come back as "1e999" and not as the infinity it overflows to.
    const std::string not_usable = "encontro: option '--coverage-radius' needs a positive finite number, not '";
    const Case cases[] = {
        {"0", not_usable + "0'"},
        {"-0.1", not_usable + "-0.1'"},
        {"nan", not_usable + "nan'"},
        {"inf", not_usable + "inf'"},
        {"1e999", not_usable + "1e999'"},
        {"0.1x", not_usable + "0.1x'"},
        {"", not_usable + "'"},
    };
    for (const Case& c : cases) {
        // Removing a file that is not there is no error for this call, so it also serves the first
        // case.
        std::filesystem::remove(dir.file("shot.png"));
        const RunResult result = run_in(dir, {"--coverage-radius", c.radius, "whole.txt"});
        EXPECT_EQ(result.exit_status, kExitUsage) << c.radius;
        // Only the first line is compared, as more text may follow it. If there is no newline,
        // substr takes the whole text.
        EXPECT_EQ(result.err.substr(0, result.err.find('\n')), c.first_line) << c.radius;
        EXPECT_EQ(result.out, "") << c.radius;
        EXPECT_FALSE(std::filesystem::exists(dir.file("shot.png"))) << c.radius;
    }
    // The sample limit: a line of its own, without the option list, naming the samples needed.
    for (const std::string radius : {"1e-6", "1e-300"}) {
        std::filesystem::remove(dir.file("shot.png"));
        const RunResult limit = run_in(dir, {"--coverage-radius=" + radius, "whole.txt"});
        EXPECT_EQ(limit.exit_status, kExitUsage);
        // One newline in all means that the message is a single line, with no pointer to the help
        // behind it.
        EXPECT_EQ(std::count(limit.err.begin(), limit.err.end(), '\n'), 1) << limit.err;
        const std::string start = "encontro: a coverage radius of " + radius.substr(0, 2) + "-0" + radius.substr(3) +
                                  " would need ";
        // The message prints the radius in its own form, not as typed: 1e-6 comes back as 1e-06,
        // with an exponent of at least two digits, and 1e-300 stays as it is.
        EXPECT_EQ(limit.err.rfind(radius == "1e-6" ? "encontro: a coverage radius of 1e-06 would need " :
                                                     "encontro: a coverage radius of 1e-300 would need ", 0), 0u)
            << limit.err;
        EXPECT_NE(limit.err.find(" reference samples, more than the limit of 10000000\n"), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(dir.file("shot.png")));
        (void)start;
    }
    // The count it names: the length over a quarter of the radius, and a little more.
    const RunResult limit = run_in(dir, {"--coverage-radius=1e-6", "whole.txt"});
    // + 5 steps over "need " to the number. A quarter of 1e-6 is 2.5e-7, and 51.64 / 2.5e-7 is
    // about 206.6 million, far beyond the limit of 10 million. The upper bound leaves room for 6 %
    // and 20 samples more.
    const double needed = std::strtod(limit.err.c_str() + limit.err.find("need ") + 5, nullptr);
    EXPECT_GT(needed, 51.64 / 2.5e-7);
    EXPECT_LT(needed, 51.65 / 2.5e-7 * 1.06 + 20);
}

TEST(CoverageRun, TheJsonReportHoldsTheCoverageFigures) {
    TempDir dir;
    dir.write("lacking.txt", data_file(-1.5));
    const RunResult result = run_in(dir, {"--coverage", "--report-json", "-", "lacking.txt"});
    ASSERT_EQ(result.exit_status, 0) << result.err;
    const std::string& json = result.out;
    // The newline and the two blanks pin the match to a member at the top level of the report.
    const size_t coverage = json.find("\n  \"coverage\": {\n");
    ASSERT_NE(coverage, std::string::npos) << json;
    // Its members in the order the docs give them.
    size_t at = coverage;
    // Each search starts where the last key was found, so a key that is present but out of order
    // fails. Once one is missing the position is npos, and the keys after it fail as well.
    for (const char* key : {"radius", "reference_length", "covered_length", "covered_fraction", "components",
                            "components_covered", "components_missed", "far_points", "largest_gap", "gaps",
                            "component_list"}) {
        const size_t next = json.find(std::string("\"") + key + "\": ", at);
        EXPECT_NE(next, std::string::npos) << key;
        at = next;
    }
    EXPECT_EQ(json.find("\"subdivision\""), std::string::npos);
    // Exact equality is sound here: strtod reads the text 0.1 as the same double as the literal.
    EXPECT_EQ(json_number(json, "radius", coverage), 0.1);
    EXPECT_NEAR(json_number(json, "reference_length", coverage), 51.64, 0.01);
    EXPECT_EQ(json_number(json, "components", coverage), 10);
    EXPECT_EQ(json_number(json, "components_covered", coverage), 9);
    EXPECT_EQ(json_number(json, "components_missed", coverage), 1);
    // The points in the file were traced on the curve itself, so none of them is far from it, even
    // though a loop is missing.
    EXPECT_EQ(json_number(json, "far_points", coverage), 0);
    // The largest gap is the loop left out: component 3 by smallest u, as long as it.
    const size_t gap = json.find("\"largest_gap\": ", coverage);
    // The key is matched with its closing quote, so "component" does not stop at "components".
    EXPECT_EQ(json_number(json, "component", gap), 3);
    const size_t list = json.find("\"component_list\": [", coverage);
    size_t third = list;
    // Components are counted from 0. The first step finds component 0 and the fourth component 3,
    // the loop left out.
    for (int i = 0; i < 4; ++i) third = json.find("{\"length\": ", third + 1);
    // No point lies near that closed loop, so its gap runs once around it and is as long as the
    // component.
    EXPECT_NEAR(json_number(json, "length", gap), json_number(json, "length", third), 1e-9);
    EXPECT_EQ(json_number(json, "covered_fraction", third), 0);
    // The 12 characters are "    ]\n" (6), "  }\n" (4) and "}\n" (2): the component list closes
    // the coverage member, and the coverage member closes the report.
    EXPECT_EQ(json.substr(json.size() - 12), "    ]\n  }\n}\n");
}

TEST(CoverageRun, WithTheSubdivisionTheJsonNamesItsLostLength) {
    TempDir dir;
    dir.write("whole.txt", data_file());
    // x_subdiv=S makes the program read the pairs of cells from subdiv.txt in the run's directory,
    // so both files have to be there before the run.
    dir.write("encontro.cfg", "x_subdiv=S\n");
    // A quarter of F's domain with each quarter of G's, and a pair that holds none of the curve.
    dir.write("subdiv.txt", "1 1 [0.5]\n1 2 [0.5]\n1 3 [0.5]\n1 4 [0.5]\n3441 1 [0.0625]\n");
    const RunResult result = run_in(dir, {"--coverage", "--report-json", "-", "whole.txt"});
    ASSERT_EQ(result.exit_status, 0) << result.err;
    const size_t at = result.out.find("\"subdivision\": {");
    ASSERT_NE(at, std::string::npos) << result.out;
    EXPECT_EQ(json_number(result.out, "pairs", at), 5);
    // Quadrant 1 of F's domain is u < 0, v > 0 (quadrant 1 of G's: x < 0, y > 0, and so on):
    // the rest of the curve is lost, and a pair holds none of it when no traced point lies in it.
    double held = 0;
    bool g_quadrant_held[4] = {false, false, false, false};
    bool last_cell_held = false;
    // A finer tracing than the one behind the data file, so that the length summed here is close
    // enough to the program's for the tolerance at the end.
    for (const auto& loop : testing_support::traced_loops(0.002)) {
        for (size_t i = 0; i < loop.size(); ++i) {
            const TracedPoint& a = loop[i];
            // The index wraps around, so the segment from the last point back to the first is
            // counted and each loop is closed.
            const TracedPoint& b = loop[(i + 1) % loop.size()];
            const double u = wrapped(a.u), v = wrapped(a.v);
            // Cell 3441 of F's domain with quadrant 1 of G's.
            last_cell_held = last_cell_held || (u >= -kPi / 4 && u <= -kPi / 8 && v >= -7 * kPi / 8 &&
                                                v <= -3 * kPi / 4 && a.x <= 0 && a.y >= 0);
            if (u > 0 || v < 0) continue;
            // The whole segment is credited to its first point, even where it crosses the
            // quadrant's edge.
            held += std::hypot(b.x - a.x, b.y - a.y, b.z - a.z);
            // Maps the signs of y and x to 0 to 3 for quadrants 1 to 4 of G's domain: y below 0
            // and x above 0 gives 2 + 1 = 3, which is quadrant 4.
            g_quadrant_held[(a.y >= 0 ? 0 : 2) + (a.x >= 0 ? 1 : 0)] = true;
        }
    }
    // Counts the pairs without a traced point: with three of G's quadrants held and the last cell
    // empty it would be 4 - 3 + 1 = 2.
    const int without = 4 - static_cast<int>(std::count(std::begin(g_quadrant_held), std::end(g_quadrant_held), true)) +
                        (last_cell_held ? 0 : 1);
    EXPECT_EQ(json_number(result.out, "pairs_without_reference", at), without)
        << g_quadrant_held[0] << g_quadrant_held[1] << g_quadrant_held[2] << g_quadrant_held[3] << last_cell_held;
    // Each place the curve crosses the quadrant's edges may be off by half a sample's share.
    EXPECT_NEAR(json_number(result.out, "reference_outside_length", at), 51.6435 - held, 0.1);
}

TEST(CoverageRun, ShowMissedDrawsTheUncoveredSamplesInWhiteAndNothingElseChanges) {
    TempDir dir;
    dir.write("lacking.txt", data_file(-1.5));
    // The three runs write the same shot.png, so each picture is read before the next run replaces
    // it.
    ASSERT_EQ(run_in(dir, {"lacking.txt"}).exit_status, 0);
    const Image plain = read_png(dir.file("shot.png"));
    ASSERT_EQ(run_in(dir, {"--coverage", "lacking.txt"}).exit_status, 0);
    const Image counted = read_png(dir.file("shot.png"));
    ASSERT_EQ(run_in(dir, {"--show-missed", "lacking.txt"}).exit_status, 0);
    const Image missed = read_png(dir.file("shot.png"));
    ASSERT_TRUE(plain.ok() && counted.ok() && missed.ok());
    // Counting the coverage alone must not touch the picture, so every pixel's colour index has to
    // agree.
    EXPECT_EQ(counted.index, plain.index);
    int changed = 0, in_domain_f = 0, in_domain_g = 0;
    for (int y = 0; y < plain.height; ++y)
        for (int x = 0; x < plain.width; ++x) {
            if (missed.at(x, y) == plain.at(x, y)) continue;
            ++changed;
            // 15 is the colour index of white. Any pixel that differs has to have become white, so
            // a moved or recoloured point elsewhere fails here.
            EXPECT_EQ(missed.at(x, y), 15) << x << "," << y;
            // F's window spans u -pi..pi over x 5..155: the loop left out lies at u about -1.5.
            if (x > 5 && x < 155 && y > 10 && y < 160) {
                ++in_domain_f;
                // 150 pixels span 2 pi, so a pixel is about 0.042 wide and u = -1.48 falls near x
                // = 45. The tolerance of 0.2 is a little under 5 pixels to either side.
                EXPECT_NEAR(-kPi + 2 * kPi * (x - 5) / 150.0, -1.48, 0.2) << x;
            }
            // G's window lies below F's, at y 250 to 400 over the same x. The condition adds 1
            // when it holds and 0 otherwise.
            in_domain_g += x > 5 && x < 155 && y > 250 && y < 400;
        }
    EXPECT_GT(in_domain_f, 20);
    EXPECT_GT(in_domain_g, 20);
    EXPECT_GT(changed, in_domain_f + in_domain_g);  // the 3D view too
}

TEST(CoverageRun, TheInteractiveRunDrawsTheMissedSamplesOnEveryScreenAgain) {
    TempDir dir;
    dir.write("lacking.txt", data_file(-1.5));
    // A turn of the 3D view, then the screen as it stands.
    dir.write("turn.script", "move 400 240\ndown left\nmove 440 260\nup left\nsnap " + dir.file("turned.png") +
                                 "\nkey q\n");
    // Both calls save to turned.png. The picture is read into memory before the lambda returns, so
    // the second run may overwrite the file.
    auto turned = [&](const char* option) {
        RunOptions options;
        options.args = {"--interactive", option, "lacking.txt"};
        options.cwd = dir.path();
        options.env = {{"ENCONTRO_INPUT", dir.file("turn.script")}};
        EXPECT_EQ(testing_support::run_encontro(options).exit_status, 0) << option;
        return read_png(dir.file("turned.png"));
    };
    // The picture to compare with comes from --coverage and the same script, so the two runs
    // differ only in whether the missed samples are shown.
    const Image shown = turned("--show-missed"), plain = turned("--coverage");
    ASSERT_TRUE(shown.ok() && plain.ok());
    int white_in_view = 0, changed = 0;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) {
            if (shown.at(x, y) == plain.at(x, y)) continue;
            ++changed;
            EXPECT_EQ(shown.at(x, y), 15);
            // The windows of the two domains end at x = 155, so pixels beyond 160 belong to the 3D
            // view.
            white_in_view += x > 160;
        }
    EXPECT_GT(white_in_view, 20);
    // More changes than those in the 3D view means that the domain windows show the missed samples
    // too.
    EXPECT_GT(changed, white_in_view);
}

TEST(CoverageRun, TheBundledExamplesReportIsTheDocsOwn) {
    TempDir dir;
    const std::string examples = std::string(ENCONTRO_SOURCE_DIR) + "/examples/";
    // The settings and the cells are copied with the data, since the program looks for
    // encontro.cfg and subdiv.txt in the directory it runs in.
    for (const char* name : {"dados.txt", "encontro.cfg", "subdiv.txt"})
        dir.write(name, read_file_bytes(examples + name));
    const RunResult result = run_in(dir, {"--coverage", "--report", "dados.txt"});
    ASSERT_EQ(result.exit_status, 0) << result.err;
    const std::string docs = read_file_bytes(std::string(ENCONTRO_SOURCE_DIR) + "/docs/coverage.md");
    const size_t section = result.out.find("Coverage of the intersection");
    ASSERT_NE(section, std::string::npos) << result.out;
    // The section is taken from its heading to the end of the output and has to fill the docs'
    // block up to the closing fence.
    EXPECT_NE(docs.find("```\n" + result.out.substr(section) + "```\n"), std::string::npos) << result.out.substr(section);
    // Not fully covered at R = 0.1: the example's points lie up to 0.3 apart where the curve runs steep.
    EXPECT_NE(result.out.find(" partly, "), std::string::npos);
    // Together with the line above: the word "partly" is there, but not with a count of 0, so at
    // least one component is covered in part.
    EXPECT_EQ(result.out.find(", 0 partly, "), std::string::npos);
}

TEST(CoverageRun, EveryThreadCountCoversTheSame) {
    TempDir dir;
    // Points that miss one loop and, in another, an arc: several chunks of the pipeline.
    std::string data = data_file(-1.5);
    std::string kept;
    size_t at = 0;
    for (size_t end; (end = data.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = data.substr(at, end + 1 - at);
        float x, y, z, u, v;
        // A line is dropped when its u lies between 0.4 and 0.8 and its v between 0.5 and 1.5. The
        // header does not scan as numbers, so sscanf returns less than 5 and the line is kept.
        if (std::sscanf(line.c_str(), "(%f %f %f) (%f %f)", &x, &y, &z, &u, &v) == 5 && u > 0.4 && u < 0.8 &&
            v > 0.5 && v < 1.5)
            continue;
        kept += line;
    }
    // 3 * 64 * 1024 is 196608 bytes. With a shorter file the runs with more threads might have too
    // little to share out for the comparison to mean much.
    ASSERT_GT(kept.size(), 3u * 64 * 1024);
    dir.write("data.txt", kept);
    const RunResult one = run_in(dir, {"--threads", "1", "--coverage", "--report-json", "-", "data.txt"});
    ASSERT_EQ(one.exit_status, 0) << one.err;
    // One component is missed, the loop left out. The one that lost an arc still has points near
    // it and is not counted as missed.
    EXPECT_NE(one.out.find("\"components_missed\": 1,"), std::string::npos);
    for (const char* threads : {"2", "7"}) {
        const RunResult many = run_in(dir, {"--threads", threads, "--coverage", "--report-json", "-", "data.txt"});
        // The whole JSON text is compared with the run on one thread, so the order of entries and
        // the last digits of the sums may not depend on the number of threads.
        EXPECT_EQ(many.out, one.out) << threads;
    }
}

TEST(CoverageRun, ADegenerateOrTooLargeDomainGivesNoComponentOrARefusal) {
    TempDir dir;
    dir.write("whole.txt", data_file());
    struct Case {
        const char* config;
        int status;
        const char* said;  // the start of standard output, or of standard error
    };
    // In the first two cases a domain has no width, and in the third its upper end is beyond the
    // range of a double. All three give 0 components and success despite --strict, as there is no
    // gap to fail on. A finite but very wide domain is refused instead.
    const Case cases[] = {
        {"uminf=1\numaxf=1\n", 0, "Coverage of the intersection within 0.1: 0 components, 0 long\n"},
        {"uming=2\numaxg=2\n", 0, "Coverage of the intersection within 0.1: 0 components, 0 long\n"},
        {"vmaxf=1e999\n", 0, "Coverage of the intersection within 0.1: 0 components, 0 long\n"},
        {"umaxf=1000\n", kExitUsage, "encontro: F's domain is too large for the reference intersection"},
    };
    for (const Case& c : cases) {
        // Each case overwrites the settings, so those of the case before do not add to it.
        dir.write("encontro.cfg", c.config);
        const RunResult result = run_in(dir, {"--show-missed", "--strict", "whole.txt"});
        EXPECT_EQ(result.exit_status, c.status) << c.config << result.err;
        const std::string& said = c.status == 0 ? result.out : result.err;
        EXPECT_EQ(said.rfind(c.said, 0), 0u) << c.config << said;
    }
}

TEST(CoverageRun, CoverageAloneIsPrintedWithoutAReport) {
    TempDir dir;
    dir.write("whole.txt", data_file());
    const RunResult result = run_in(dir, {"--coverage", "whole.txt"});
    ASSERT_EQ(result.exit_status, 0) << result.err;
    // The coverage text has to be the first thing on standard output. It reports all 10 loops, as
    // the data file leaves none out.
    EXPECT_EQ(result.out.rfind("Coverage of the intersection within 0.1: 10 components, 51.64 long\n", 0), 0u)
        << result.out;
    EXPECT_NE(result.out.find("  components  10 covered, 0 partly, 0 missed\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("  gaps        none\n"), std::string::npos) << result.out;
}

}  // namespace

// A report's coverage member at indent, up to its closing brace, with the
// components' "covered" keys taken out and its indentation brought to two blanks.
std::string coverage_member(const std::string& json, const std::string& indent) {
    const size_t at = json.find("\n" + indent + "\"coverage\": {\n");
    if (at == std::string::npos) return "no coverage at indent " + std::to_string(indent.size());
    // The first closing brace at exactly this indent ends the member, as the braces inside it
    // stand deeper. The + 2 below takes in the newline and the brace.
    const size_t end = json.find("\n" + indent + "}", at + 1);
    std::string member = json.substr(at, end + indent.size() + 2 - at);
    for (const std::string key : {", \"covered\": true", ", \"covered\": false", ", \"covered\": \"partly\""}) {
        // The key goes with the comma before it, so what remains reads like an entry of a run
        // without a compare file.
        for (size_t k; (k = member.find(key)) != std::string::npos;) member.erase(k, key.size());
    }
    std::string brought;
    for (size_t from = 0, line; from < member.size(); from = line + 1) {
        line = member.find('\n', from);
        if (line == std::string::npos) line = member.size();
        std::string text = member.substr(from, line - from);
        // The member starts with a newline, so the first piece is empty and has no indent to
        // check. Every later line loses the given indent and gets two blanks: at indent 4, a line
        // with 6 blanks ends up with 4.
        if (from > 0) {
            if (text.compare(0, indent.size(), indent) != 0) return "a line not at the member's indent: " + text;
            text = "  " + text.substr(indent.size());
        }
        brought += text + (line < member.size() ? "\n" : "");
    }
    return brought;
}

// A row of the comparison's table: its label, then the first file's and the second's figures.
std::string side_by_side(const char* label, const std::string& first, const std::string& second) {
    char row[128];
    std::snprintf(row, sizeof row, "\n  %-21s %14s %14s\n", label, first.c_str(), second.c_str());
    return row;
}

// The "covered" key of each entry of a report's component_list, from its coverage member at indent on.
std::vector<std::string> covered_keys(const std::string& json, const std::string& indent) {
    std::vector<std::string> keys;
    const size_t at = json.find("\n" + indent + "\"coverage\": {\n");
    if (at == std::string::npos) return keys;
    const size_t list = json.find("\"component_list\": [", at);
    const size_t end = json.find("\n" + indent + "  ]", list);
    // The loop ends at the bracket that closes the list. When no entry is left, find gives npos,
    // which is larger than end and stops it as well.
    for (size_t entry = json.find("{\"length\": ", list); entry < end; entry = json.find("{\"length\": ", entry + 1)) {
        const size_t key = json.find("\"covered\": ", entry);
        const size_t close = json.find('}', entry);
        // The key counts only if it stands before the entry's closing brace, so one from the next
        // entry is not taken by mistake. The 11 characters skipped are the quoted key, the colon
        // and the blank; a text value keeps its quotes.
        keys.push_back(key < close ? json.substr(key + 11, close - key - 11) : "(none)");
    }
    return keys;
}

TEST(CoverageRun, TheCompareFileIsMeasuredApartAndTheReportNamesWhatOneMisses) {
    TempDir dir;
    dir.write("whole.txt", data_file());
    dir.write("lacking.txt", data_file(-1.5));  // without component 3
    // The two runs alone give the reference reports against which the runs with --compare are
    // measured.
    const RunResult whole = run_in(dir, {"--coverage", "--report-json", "-", "whole.txt"});
    const RunResult lacking = run_in(dir, {"--coverage", "--report-json", "-", "lacking.txt"});
    ASSERT_EQ(whole.exit_status, 0) << whole.err;
    ASSERT_EQ(lacking.exit_status, 0) << lacking.err;
    // Alone, a file's components carry no "covered" key: its report is as it was.
    EXPECT_EQ(whole.out.find("\"covered\": "), std::string::npos);
    const std::vector<std::string> all_true(10, "true");
    std::vector<std::string> third_missed = all_true;
    third_missed[3] = "false";

    struct Case {
        const char* data;
        const char* compare;
        // References to the two reports above, which outlive the table, so their text is not
        // copied into each case.
        const RunResult& data_alone;
        const RunResult& compare_alone;
        std::vector<std::string> data_keys, compare_keys;
        const char *covered_first, *covered_second, *missed_first, *missed_second;
        const char* named;  // the component one covers and the other misses
    };
    const Case cases[] = {
        {"whole.txt", "lacking.txt", whole, lacking, all_true, third_missed,
         "10", "9", "0", "1", ": first 100.0 %, second missed\n"},
        // The other way round: the compare file's points mark nothing of the data file's.
        {"lacking.txt", "whole.txt", lacking, whole, third_missed, all_true,
         "9", "10", "1", "0", ": first missed, second 100.0 %\n"},
    };
    for (const Case& c : cases) {
        std::string first_report;
        for (const char* threads : {"1", "3", "8"}) {
            SCOPED_TRACE(std::string(c.data) + " then " + c.compare + ", threads " + threads);
            // The summary goes to standard output and the JSON to r.json, which each run writes
            // anew.
            const RunResult result = run_in(dir, {"--threads", threads, "--coverage", "--compare", c.compare,
                                                  "--report", "--report-json", "r.json", c.data});
            ASSERT_EQ(result.exit_status, 0) << result.err;
            EXPECT_EQ(result.err, "");
            const std::string json = read_file_bytes(dir.file("r.json"));
            // Each file's coverage is the one a run of it alone reports.
            EXPECT_EQ(coverage_member(json, "  "), coverage_member(c.data_alone.out, "  "));
            EXPECT_EQ(coverage_member(json, "    "), coverage_member(c.compare_alone.out, "  "));
            const size_t compare = json.find("\n  \"compare\": {\n");
            ASSERT_NE(compare, std::string::npos);
            // The deeper coverage member has to come after the compare member opens, which places
            // it inside.
            EXPECT_GT(json.find("\n    \"coverage\": {\n"), compare);
            // Searching from the top-level coverage gives the data file's count, and searching
            // from the compare member gives the other file's. Component 3 is the one that can be
            // missed, so its key decides between 1 and 0.
            EXPECT_EQ(json_number(json, "components_missed", json.find("\n  \"coverage\": {\n")),
                      c.data_keys[3] == "false" ? 1 : 0);
            EXPECT_EQ(json_number(json, "components_missed", compare), c.compare_keys[3] == "false" ? 1 : 0);
            EXPECT_EQ(covered_keys(json, "  "), c.data_keys);
            EXPECT_EQ(covered_keys(json, "    "), c.compare_keys);
            // The summary: both coverages side by side after the checks, and the component one misses.
            const std::string& out = result.out;
            // Every search below starts from the last position found, so the test also fixes the
            // order: checks, then coverage, then the list of components.
            const size_t side = out.find("\n  worst F to G ");
            ASSERT_NE(side, std::string::npos) << out;
            const size_t heading = out.find("\n  Coverage within 0.1\n  covered fraction ", side);
            ASSERT_NE(heading, std::string::npos) << out;
            EXPECT_NE(out.find(side_by_side("components covered", c.covered_first, c.covered_second), heading),
                      std::string::npos) << out;
            EXPECT_NE(out.find(side_by_side("components missed", c.missed_first, c.missed_second), heading),
                      std::string::npos) << out;
            EXPECT_NE(out.find(side_by_side("far points", "0", "0"), heading), std::string::npos) << out;
            const size_t list = out.find("\n  Components that one file covers and the other misses:\n", heading);
            ASSERT_NE(list, std::string::npos) << out;
            const size_t line = out.find("\n    component 3, u in [", list);
            ASSERT_NE(line, std::string::npos) << out;
            // c.named ends in a newline, so its position plus its length minus 1 is the end of its
            // line. That this equals the end of component 3's line shows that both are on the same
            // line.
            EXPECT_EQ(out.find('\n', line + 1), out.find(c.named, line) + std::string(c.named).size() - 1) << out;
            EXPECT_EQ(out.find("\n    component ", line + 1), std::string::npos) << out;  // only it
            // Every thread count reports the same.
            if (first_report.empty()) first_report = out + json;
            else EXPECT_EQ(out + json, first_report);
        }
    }
}

TEST(CoverageRun, TwoFilesThatCoverTheSameComponentsAreSaidToAndACompareWithoutCoverageHasNone) {
    TempDir dir;
    dir.write("whole.txt", data_file());
    dir.write("again.txt", data_file());
    const RunResult same = run_in(dir, {"--coverage", "--compare", "again.txt", "--report", "whole.txt"});
    ASSERT_EQ(same.exit_status, 0) << same.err;
    // The first row ends in a newline and the second begins with one. substr(1) drops the second
    // of them, so the two rows have to follow each other directly.
    EXPECT_NE(same.out.find(side_by_side("components missed", "0", "0") + side_by_side("largest gap", "none", "none").substr(1)),
              std::string::npos) << same.out;
    EXPECT_NE(same.out.find("\n  No component is covered by one file and missed by the other.\n"), std::string::npos)
        << same.out;
    const RunResult plain = run_in(dir, {"--compare", "again.txt", "--report", "--report-json", "r.json", "whole.txt"});
    ASSERT_EQ(plain.exit_status, 0) << plain.err;
    // A compare run without a coverage option must stay free of the coverage figures in both the
    // summary and the JSON report.
    EXPECT_EQ(plain.out.find("Coverage"), std::string::npos) << plain.out;
    EXPECT_EQ(read_file_bytes(dir.file("r.json")).find("\"coverage\""), std::string::npos);
}
