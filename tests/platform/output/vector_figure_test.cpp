// Vector figures as files: the format from the name, SVG and PDF rasterised by
// independent renderers (rsvg-convert, pdftoppm) look like the snapshot of the
// same screen, the SVG is well-formed and holds no raster image, the PDF is
// one page of the mode's size, and a file that cannot be written says why.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "platform/output/figure.h"
#include "support/headless_screen.h"
#include "platform/output/snapshot.h"
#include "platform/output/vector_figure.h"
#include "support/figure_render.h"
#include "support/run_program.h"

using platform::FigureFormat;
using testing_support::compare_with_snapshot;
using testing_support::read_file_bytes;
using testing_support::TempDir;

namespace {

// Each name is judged by its last extension alone, whatever its case. A name without a dot, a dot
// inside a folder's name and a longer extension such as svgz all give none.
TEST(FigureFormat, FromTheExtensionInAnyCase) {
    struct Case {
        const char* name;
        FigureFormat format;
    };
    const Case cases[] = {
        {"fig.svg", FigureFormat::svg},   {"FIG.SVG", FigureFormat::svg},     {"a/b.c.Svg", FigureFormat::svg},
        {"fig.pdf", FigureFormat::pdf},   {"fig.PdF", FigureFormat::pdf},     {"fig.png", FigureFormat::none},
        {"fig.svgz", FigureFormat::none}, {"svg", FigureFormat::none},        {"fig.svg/x", FigureFormat::none},
        {"", FigureFormat::none},         {"fig.pdf.png", FigureFormat::none},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::figure_format_of(c.name), c.format) << c.name;
    // A null name is accepted and treated like an empty one.
    EXPECT_EQ(platform::figure_format_of(nullptr), FigureFormat::none);
}

// A screen like the program's: dotted and solid lines of every slope, a
// frame, captions, points and blocks, a cleared panel with new text, a
// marker put back, on a background of the given colour.
void draw_figure_scene(int background) {
    // The random parts use y up to 340 at most, so the same scene fits the 350 rows of EGA and the
    // 480 of VGA. Later steps draw over earlier ones on purpose: the figure has to end up showing
    // what the screen shows.
    gfx::setbkcolor(background);
    // The fixed seed repeats the scene from run to run. Another seed or another number of draws
    // moves the lines, and one crossing the frame near x = 150 would upset the test at four times
    // the size, which reads exact pixels there.
    std::mt19937 random(7);
    // Both bounds are included. C++ leaves open the order in which the arguments of one call are
    // evaluated, so compilers may draw different lines; snapshot and figure still agree because
    // both come from the same run.
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    gfx::setcolor(3);
    // In 0x5555 every other bit is set, which makes lines of alternating drawn and skipped pixels.
    gfx::setlinestyle(gfx::USERBIT_LINE, 0x5555, 1);
    for (int k = 0; k < 40; ++k) gfx::line(pick(0, 639), pick(0, 340), pick(0, 639), pick(0, 340));
    gfx::setlinestyle(gfx::SOLID_LINE, 0, 1);
    for (int k = 0; k < 60; ++k) {
        gfx::setcolor(pick(1, 15));
        // Ends from -100 to 740 lie beyond the left and right edges, so many of these lines must
        // be clipped the same way in the figure as on the screen.
        gfx::line(pick(-100, 740), pick(0, 340), pick(-100, 740), pick(0, 340));
    }
    gfx::setcolor(14);
    gfx::rectangle(20, 200, 300, 330);
    gfx::line(20, 260, 300, 260);
    gfx::outtextxy(20, 190, "F(u, v) 0.5 < x");
    // The ranges stay one pixel inside the rectangle, which leaves its edges whole.
    for (int k = 0; k < 500; ++k) gfx::putpixel(pick(21, 299), pick(201, 329), 10);
    for (int k = 0; k < 100; ++k) {
        const int x = pick(330, 630), y = pick(200, 330);
        // b counts through a 2 x 2 block: bit 0 is the column and bit 1 the row, so b = 2 gives
        // (x, y + 1).
        for (int b = 0; b < 4; ++b) gfx::putpixel(x + (b & 1), y + (b >> 1), 12);
    }
    // Clearing wipes lines already drawn in this panel, and the figure must drop them too. Text
    // positions count from the viewport's corner, so (0, 15) lands at (400, 25).
    gfx::setviewport(400, 10, 600, 60, 1);
    gfx::clearviewport();
    gfx::setcolor(15);
    gfx::outtextxy(0, 0, "u = 1.25");
    gfx::outtextxy(0, 15, "x = -3.5");
    // Back to the whole screen; otherwise the pixel coordinates below would be shifted by (400,
    // 10).
    gfx::setviewport(0, 0, 639, gfx::getmaxy(), 0);
    // A 3 x 3 marker at (100, 100): k % 3 is the column and k / 3 the row. The old pixels are read
    // before the marker covers them and then put back, so no trace of colour 13 may remain.
    unsigned saved[9];
    for (int k = 0; k < 9; ++k) saved[k] = gfx::getpixel(100 + k % 3, 100 + k / 3);
    for (int k = 0; k < 9; ++k) gfx::putpixel(100 + k % 3, 100 + k / 3, 13);
    for (int k = 0; k < 9; ++k) gfx::putpixel(100 + k % 3, 100 + k / 3, static_cast<int>(saved[k]));
}

// One run of the fixture: the mode to ask for, the height the files must then have, and the colour
// number given to setbkcolor.
struct ModeCase {
    const char* mode;
    int height;
    int background;
};

// Each test gets its own scene, drawn once and written three ways: as the snapshot, which is the
// reference, and as SVG and PDF from one recorded figure. The tests then just render and compare
// these files.
class VectorFigureRender : public ::testing::TestWithParam<ModeCase> {
protected:
    void SetUp() override {
        testing_support::headless_environment(GetParam().mode);
        // Asked for before the screen opens, so that the recording covers the drawing from its
        // first call.
        platform::request_figure(true);
        int driver = gfx::DETECT, mode = 0;
        gfx::initgraph(&driver, &mode, "");
        ASSERT_EQ(gfx::graphresult(), gfx::grOk);
        draw_figure_scene(GetParam().background);
        std::string error;
        ASSERT_TRUE(platform::write_snapshot(dir.file("shot.png"), error)) << error;
        snapshot = testing_support::read_png(dir.file("shot.png"));
        ASSERT_TRUE(snapshot.ok());
        const platform::Figure figure = platform::recorded_figure();
        ASSERT_TRUE(platform::write_figure(dir.file("fig.svg").c_str(), figure, FigureFormat::svg, &error)) << error;
        ASSERT_TRUE(platform::write_figure(dir.file("fig.pdf").c_str(), figure, FigureFormat::pdf, &error)) << error;
    }
    // Runs even when SetUp stops at a failed ASSERT. The figure request and the mode variable
    // outlive the test object, so they are reset here for the tests that follow.
    void TearDown() override {
        gfx::closegraph();
        platform::request_figure(false);
        unsetenv("ENCONTRO_MODE");
    }
    TempDir dir;
    testing_support::Image snapshot;
};

TEST_P(VectorFigureRender, SvgIsWellFormedVectorOnlyAndLooksLikeTheSnapshot) {
    std::string output;
    // With --noout xmllint prints nothing but errors, and it exits with 0 for a well-formed file.
    EXPECT_EQ(testing_support::run_command("xmllint --noout " + testing_support::shell_quote(dir.file("fig.svg")), &output),
              0)
        << output;
    const std::string svg = read_file_bytes(dir.file("fig.svg"));
    // An embedded bitmap would pass the comparison below, so image elements and data URIs are
    // ruled out by text.
    EXPECT_EQ(svg.find("<image"), std::string::npos);
    EXPECT_EQ(svg.find("data:"), std::string::npos);
    EXPECT_NE(svg.find("width=\"640px\" height=\"" + std::to_string(GetParam().height) + "px\""), std::string::npos);
    std::string problem;
    const auto rendered = testing_support::render_svg(dir.file("fig.svg"), dir.file("svg.png"), 1, &problem);
    ASSERT_TRUE(rendered.ok()) << problem;
    // The comparison returns a description of the difference; an empty one means that the pictures
    // match.
    EXPECT_EQ(compare_with_snapshot(rendered, snapshot), "");
}

TEST_P(VectorFigureRender, SvgStaysSharpAtFourTimesTheSize) {
    std::string problem;
    const auto zoomed = testing_support::render_svg(dir.file("fig.svg"), dir.file("svg4.png"), 4, &problem);
    ASSERT_TRUE(zoomed.ok()) << problem;
    ASSERT_EQ(zoomed.width, 4 * 640);
    ASSERT_EQ(zoomed.height, 4 * GetParam().height);
    // A pixel of the frame's top edge becomes a 4 x 4 block of its colour,
    // and the background right above and below it stays clean.
    const uint32_t yellow = 0xFFFF55, background = snapshot.palette[0];
    // Pixel (150, 200) lies on the frame's top edge and covers x 600 to 603 and y 800 to 803 after
    // scaling. Row 798 is inside the pixel above it, so blur or a shifted edge would show there.
    for (int x = 4 * 150; x < 4 * 151; ++x) {
        for (int y = 4 * 200; y < 4 * 201; ++y) EXPECT_EQ(zoomed.at(x, y), yellow) << x << "," << y;
        EXPECT_EQ(zoomed.at(x, 4 * 200 - 2), background);
    }
}

TEST_P(VectorFigureRender, PdfIsOnePageOfTheModesSizeAndLooksLikeTheSnapshot) {
    std::string info;
    ASSERT_EQ(testing_support::run_command("pdfinfo " + testing_support::shell_quote(dir.file("fig.pdf")), &info), 0)
        << info;
    EXPECT_EQ(testing_support::pdf_info_field(info, "Pages"), "1") << info;
    const std::string page_size = "640 x " + std::to_string(GetParam().height) + " pts";
    // Tests how the field starts, because pdfinfo may add a paper name after the size. One screen
    // pixel is one point.
    EXPECT_EQ(testing_support::pdf_info_field(info, "Page size").rfind(page_size, 0), 0u) << info;
    EXPECT_EQ(read_file_bytes(dir.file("fig.pdf")).find("/Image"), std::string::npos);
    std::string problem;
    const auto rendered = testing_support::render_pdf(dir.file("fig.pdf"), dir.file("pdf"), &problem);
    ASSERT_TRUE(rendered.ok()) << problem;
    EXPECT_EQ(compare_with_snapshot(rendered, snapshot), "");
}

INSTANTIATE_TEST_SUITE_P(Modes, VectorFigureRender,
                         ::testing::Values(ModeCase{"vga", 480, 0}, ModeCase{"ega", 350, 0}, ModeCase{"vga", 480, 1}),
                         [](const auto& param_info) {
                             // The suffix keeps the two VGA cases apart: test names within a suite
                             // must be unique.
                             return std::string(param_info.param.mode) + (param_info.param.background ? "_blue" : "");
                         });

TEST(VectorFigureFile, FigureThatCannotBeWrittenSaysWhy) {
    platform::Figure figure;
    figure.width = 640;
    figure.height = 480;
    // Both formats go to a name ending in .svg, since write_figure takes the format from its
    // argument. The error is the system's text alone, without the path.
    for (FigureFormat format : {FigureFormat::svg, FigureFormat::pdf}) {
        std::string error;
        EXPECT_FALSE(platform::write_figure("/nonexistent-folder/fig.svg", figure, format, &error));
        EXPECT_EQ(error, "No such file or directory");
    }
}

TEST(VectorFigureFile, FailedWriteLeavesTheOldFile) {
    TempDir dir;
    const std::string target = dir.write("fig.svg", "old");
    platform::Figure figure;
    figure.width = 640;
    figure.height = 480;
    std::string error;
    // The format none makes the write fail although the target is writable, and the old contents
    // must survive. The next call, with a real format, shows that the same file can be replaced.
    EXPECT_FALSE(platform::write_figure(target.c_str(), figure, FigureFormat::none, &error));
    EXPECT_EQ(read_file_bytes(target), "old");
    ASSERT_TRUE(platform::write_figure(target.c_str(), figure, FigureFormat::svg, &error)) << error;
    EXPECT_EQ(read_file_bytes(target).rfind("<?xml", 0), 0u);
}

}  // namespace
