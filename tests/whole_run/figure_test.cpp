// Whole runs writing vector figures (-o x.svg, -o x.pdf): the bundled example,
// in VGA and EGA mode and after a scripted exploration, rasterised by
// rsvg-convert and pdftoppm and compared with the snapshot of the same run;
// the files' size and form; a figure that cannot be written; and the PNG of a
// run with a figure byte for byte the PNG of a run without.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/figure_render.h"
#include "support/run_program.h"

namespace {

using testing_support::compare_with_snapshot;
using testing_support::read_file_bytes;
using testing_support::Image;
using testing_support::RgbImage;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;

constexpr long kMaxFigureBytes = 1'000'000;

long file_size(const std::string& file) {
    struct stat st {};
    return stat(file.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// A run of the bundled example (data, configuration, subdivision) in a fresh folder.
class FigureRun : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"dados.txt", "encontro.cfg", "subdiv.txt"})
            dir.write(name, read_file_bytes(std::string(ENCONTRO_SOURCE_DIR) + "/examples/" + name));
    }

    // Runs on the example with args before the data file, the snapshot to shot.png.
    RunResult run(std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
        RunOptions options;
        args.push_back("dados.txt");
        options.args = args;
        options.cwd = dir.path();
        options.env = env;
        options.env.emplace("ENCONTRO_SNAPSHOT", dir.file("shot.png"));
        RunResult result = testing_support::run_encontro(options);
        EXPECT_FALSE(result.timed_out);
        return result;
    }

    // The figure rendered at 1:1 compared with the run's snapshot.
    void expect_figure_like_snapshot(const std::string& figure) {
        const Image snapshot = testing_support::read_png(dir.file("shot.png"));
        ASSERT_TRUE(snapshot.ok());
        std::string problem;
        const bool svg = figure.size() > 4 && (figure.substr(figure.size() - 4) == ".svg" ||
                                               figure.substr(figure.size() - 4) == ".SVG");
        const RgbImage rendered = svg ? testing_support::render_svg(dir.file(figure), dir.file("svg.png"), 1, &problem)
                                      : testing_support::render_pdf(dir.file(figure), dir.file("pdf"), &problem);
        ASSERT_TRUE(rendered.ok()) << problem;
        EXPECT_EQ(compare_with_snapshot(rendered, snapshot), "") << figure;
    }

    std::string pdf_info(const std::string& figure) {
        std::string info;
        EXPECT_EQ(testing_support::run_command("pdfinfo " + testing_support::shell_quote(dir.file(figure)), &info), 0)
            << info;
        return info;
    }

    TempDir dir;
};

TEST_F(FigureRun, ExampleSvgIsSmallWellFormedVectorAndLooksLikeThePng) {
    const RunResult result = run({"-o", "fig.svg"});
    ASSERT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_GT(file_size(dir.file("fig.svg")), 0);
    EXPECT_LT(file_size(dir.file("fig.svg")), kMaxFigureBytes);
    std::string output;
    EXPECT_EQ(testing_support::run_command("xmllint --noout " + testing_support::shell_quote(dir.file("fig.svg")), &output),
              0)
        << output;
    const std::string svg = read_file_bytes(dir.file("fig.svg"));
    EXPECT_EQ(svg.find("<image"), std::string::npos);
    EXPECT_EQ(svg.find("data:image"), std::string::npos);
    expect_figure_like_snapshot("fig.svg");
}

// The points drawn through pixel writes, prepared by the workers or (with a
// report) by the drawing thread: the same figure for every thread count, and
// it looks like the run's snapshot.
TEST_F(FigureRun, SvgIsTheSameForEveryThreadCountWithAndWithoutAReport) {
    ASSERT_EQ(run({"--threads", "1", "-o", "one.svg"}).exit_status, 0);
    const std::string expected = read_file_bytes(dir.file("one.svg"));
    ASSERT_FALSE(expected.empty());
    for (const char* threads : {"1", "2", "7", ""}) {
        for (const bool report : {false, true}) {
            std::vector<std::string> args = {"-o", "fig.svg"};
            if (*threads != '\0') args.insert(args.end(), {"--threads", threads});
            if (report) args.insert(args.end(), {"--report-json", "report.json"});
            ASSERT_EQ(run(args).exit_status, 0);
            EXPECT_TRUE(read_file_bytes(dir.file("fig.svg")) == expected)
                << "threads " << (*threads ? threads : "default") << (report ? ", with a report" : "");
        }
    }
    expect_figure_like_snapshot("fig.svg");
}

TEST_F(FigureRun, ExampleSvgStaysSharpAtFourTimesTheSize) {
    ASSERT_EQ(run({"-o", "fig.svg"}).exit_status, 0);
    std::string problem;
    const RgbImage zoomed = testing_support::render_svg(dir.file("fig.svg"), dir.file("svg4.png"), 4, &problem);
    ASSERT_TRUE(zoomed.ok()) << problem;
    ASSERT_EQ(zoomed.width, 4 * 640);
    ASSERT_EQ(zoomed.height, 4 * 480);
    // The top edge of F's domain window, a solid run of the frame colour:
    // each of its pixels a full 4 x 4 block of that colour, the background
    // clean just above it.
    const Image snapshot = testing_support::read_png(dir.file("shot.png"));
    ASSERT_TRUE(snapshot.ok());
    const int y = 10;
    int checked = 0;
    for (int x = 20; x < 140; ++x) {
        if (snapshot.at(x - 1, y) != 8 || snapshot.at(x, y) != 8 || snapshot.at(x + 1, y) != 8 ||
            snapshot.at(x, y - 1) != 0)
            continue;
        ++checked;
        for (int dy = 0; dy < 4; ++dy)
            for (int dx = 0; dx < 4; ++dx)
                EXPECT_EQ(zoomed.at(4 * x + dx, 4 * y + dy), snapshot.palette[8]) << x << "," << y;
        EXPECT_EQ(zoomed.at(4 * x + 1, 4 * y - 2), snapshot.palette[0]) << x;
    }
    EXPECT_GT(checked, 50);
}

TEST_F(FigureRun, ExamplePdfIsSmallOnePageAndLooksLikeThePng) {
    const RunResult result = run({"-o", "fig.pdf"});
    ASSERT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_LT(file_size(dir.file("fig.pdf")), kMaxFigureBytes);
    const std::string info = pdf_info("fig.pdf");
    EXPECT_EQ(testing_support::pdf_info_field(info, "Pages"), "1") << info;
    EXPECT_EQ(testing_support::pdf_info_field(info, "Page size").rfind("640 x 480 pts", 0), 0u) << info;
    EXPECT_EQ(read_file_bytes(dir.file("fig.pdf")).find("/Image"), std::string::npos);
    expect_figure_like_snapshot("fig.pdf");
}

TEST_F(FigureRun, ExtensionInAnyLetterCaseChoosesTheFormat) {
    ASSERT_EQ(run({"-o", "FIG.SVG"}).exit_status, 0);
    EXPECT_EQ(read_file_bytes(dir.file("FIG.SVG")).rfind("<?xml", 0), 0u);
    ASSERT_EQ(run({"--output", "Fig.Pdf"}).exit_status, 0);
    EXPECT_EQ(read_file_bytes(dir.file("Fig.Pdf")).rfind("%PDF-", 0), 0u);
    ASSERT_EQ(run({"--output=fig.PDF"}).exit_status, 0);
    EXPECT_EQ(read_file_bytes(dir.file("fig.PDF")).rfind("%PDF-", 0), 0u);
}

TEST_F(FigureRun, EgaFiguresHaveTheModesSizeAndLookLikeThePng) {
    for (const char* figure : {"ega.svg", "ega.pdf"}) {
        const RunResult result = run({"-o", figure}, {{"ENCONTRO_MODE", "ega"}});
        ASSERT_EQ(result.exit_status, 0) << result.err;
        expect_figure_like_snapshot(figure);
    }
    EXPECT_NE(read_file_bytes(dir.file("ega.svg")).find("width=\"640px\" height=\"350px\""), std::string::npos);
    const std::string info = pdf_info("ega.pdf");
    EXPECT_EQ(testing_support::pdf_info_field(info, "Page size").rfind("640 x 350 pts", 0), 0u) << info;
}

// A click in F's window, then another elsewhere: the figure shows the screen
// at the end, with the second marker and without the first.
TEST_F(FigureRun, AfterTwoClicksOnlyTheSecondMarkerIsInTheFigure) {
    dir.write("input.txt",
              "move 95 60\ndown left\nup left\npass 2\nsnap " + dir.file("first.png") +
                  "\nmove 40 120\ndown left\nup left\npass 2\n");
    for (const char* figure : {"explore.svg", "explore.pdf"}) {
        const RunResult result = run({"-o", figure}, {{"ENCONTRO_INPUT", dir.file("input.txt")}});
        ASSERT_EQ(result.exit_status, 0) << result.err;
        expect_figure_like_snapshot(figure);

        const Image first = testing_support::read_png(dir.file("first.png"));
        const Image last = testing_support::read_png(dir.file("shot.png"));
        ASSERT_TRUE(first.ok() && last.ok());
        std::string problem;
        const std::string name = figure;
        const RgbImage rendered = name.substr(name.size() - 4) == ".svg"
                                      ? testing_support::render_svg(dir.file(figure), dir.file("r.png"), 1, &problem)
                                      : testing_support::render_pdf(dir.file(figure), dir.file("r"), &problem);
        ASSERT_TRUE(rendered.ok()) << problem;
        // Where the first marker stood (colour 15) and the end shows
        // something else, the figure shows only colours the end shows
        // around that pixel.
        int first_marker_pixels = 0, second_marker_pixels = 0;
        for (int y = 1; y < 479; ++y) {
            for (int x = 1; x < 639; ++x) {
                if (last.at(x, y) == 15 && first.at(x, y) != 15) ++second_marker_pixels;
                if (first.at(x, y) != 15 || last.at(x, y) == 15) continue;
                ++first_marker_pixels;
                std::vector<uint32_t> around;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) around.push_back(last.palette[last.at(x + dx, y + dy)]);
                EXPECT_TRUE(testing_support::is_blend_of(rendered.at(x, y), around))
                    << figure << ": first marker at " << x << "," << y;
            }
        }
        EXPECT_GE(first_marker_pixels, 15) << "the first marker was not on the screen";
        EXPECT_GE(second_marker_pixels, 15) << "the second marker is not on the screen";
    }
}

TEST_F(FigureRun, FigureThatCannotBeWrittenIsReportedAndTheRestOfTheRunHappens) {
    for (const char* figure : {"/nonexistent-folder/fig.svg", "/nonexistent-folder/fig.pdf"}) {
        const RunResult result = run({"-o", figure, "--report-json", "report.json"});
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(result.err, std::string("encontro: cannot write figure ") + figure + ": No such file or directory\n");
        EXPECT_NE(read_file_bytes(dir.file("report.json")).find("\"points\": 2934"), std::string::npos);
        EXPECT_TRUE(testing_support::read_png(dir.file("shot.png")).ok());
        std::remove(dir.file("report.json").c_str());
        std::remove(dir.file("shot.png").c_str());
    }
}

TEST_F(FigureRun, PngOfARunWithAFigureIsThePngOfARunWithout) {
    ASSERT_EQ(run({}, {{"ENCONTRO_VIDEO", "headless"}}).exit_status, 0);
    const std::string plain = read_file_bytes(dir.file("shot.png"));
    ASSERT_FALSE(plain.empty());
    for (const char* figure : {"fig.svg", "fig.pdf"}) {
        ASSERT_EQ(run({"-o", figure}).exit_status, 0);
        EXPECT_EQ(read_file_bytes(dir.file("shot.png")), plain) << figure;
    }
}

}  // namespace
