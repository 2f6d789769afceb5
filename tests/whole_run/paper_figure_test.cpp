// Whole runs writing figures for print (--figure paper): the bundled example
// as PDF, SVG and PNG, read back by tools of their own (pdfinfo, pdffonts,
// pdftotext, pdftoppm, xmllint, rsvg-convert): the page's width, a white
// background, the font embedded, real text with the captions' ranges and the
// legend's rows, no text under 6 pt and no line under 0.25 pt; and the
// screen's own picture unchanged by it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/figure_render.h"
#include "support/run_program.h"

namespace {

using testing_support::read_file_bytes;
using testing_support::RgbImage;
using testing_support::run_command;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::shell_quote;
using testing_support::TempDir;

constexpr double kPointsACm = 72 / 2.54;

class PaperFigureRun : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"dados.txt", "encontro.cfg", "subdiv.txt"})
            dir.write(name, read_file_bytes(std::string(ENCONTRO_SOURCE_DIR) + "/examples/" + name));
    }

    // Runs on the example with args before the data file, the screen's snapshot to shot.
    void run(std::vector<std::string> args, const std::string& shot = "shot.png") {
        RunOptions options;
        args.push_back("dados.txt");
        options.args = args;
        options.cwd = dir.path();
        options.env["ENCONTRO_SNAPSHOT"] = dir.file(shot);
        const RunResult result = testing_support::run_encontro(options);
        ASSERT_FALSE(result.timed_out);
        ASSERT_EQ(result.exit_status, 0) << result.err;
    }

    // What a command printed; the test fails when it did not succeed.
    std::string output_of(const std::string& command) {
        std::string output;
        EXPECT_EQ(run_command(command, &output), 0) << command << "\n" << output;
        return output;
    }
    std::string tool(const std::string& name, const std::string& file, const std::string& extra = "") {
        return output_of(name + " " + extra + " " + shell_quote(dir.file(file)) + (name == "pdftotext" ? " -" : ""));
    }

    TempDir dir;
};

// The page size pdfinfo gives, in points ("453.543 x 340.157 pts").
std::pair<double, double> page_size(const std::string& info) {
    const std::string field = testing_support::pdf_info_field(info, "Page size");
    double width = 0, height = 0;
    if (std::sscanf(field.c_str(), "%lf x %lf pts", &width, &height) != 2) return {0, 0};
    return {width, height};
}

// Every value of an attribute in a text of XML (` name="number`), as numbers.
std::vector<double> attribute_values(const std::string& text, const std::string& name) {
    std::vector<double> values;
    const std::string key = " " + name + "=\"";
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1))
        values.push_back(std::strtod(text.c_str() + at + key.size(), nullptr));
    return values;
}

// The smallest font size in a PDF: pdftotext's word boxes are the font's
// height, 1.164 em in DejaVu Sans.
double smallest_pdf_text(const std::string& bbox) {
    const std::vector<double> tops = attribute_values(bbox, "yMin"), bottoms = attribute_values(bbox, "yMax");
    double smallest = tops.empty() ? 0 : 1e9;
    for (size_t i = 0; i < tops.size() && i < bottoms.size(); ++i)
        smallest = std::min(smallest, (bottoms[i] - tops[i]) / 1.164);
    return smallest;
}

// The top of the first word that is this text in pdftotext's word boxes; -1 when none.
double top_of_word(const std::string& bbox, const std::string& word) {
    const size_t at = bbox.find("\">" + word + "<");
    if (at == std::string::npos) return -1;
    const size_t box = bbox.rfind("<word ", at);
    if (box == std::string::npos) return -1;
    const std::vector<double> tops = attribute_values(bbox.substr(box, at - box), "yMin");
    return tops.empty() ? -1 : tops[0];
}

// Three "yes" in a row among the words of a line (pdffonts' emb, sub and uni columns).
bool three_yes_in_a_row(const std::string& row) {
    std::istringstream words(row);
    std::string word;
    int run = 0;
    while (words >> word) {
        run = word == "yes" ? run + 1 : 0;
        if (run == 3) return true;
    }
    return false;
}

// Pixels close to white, and the four corners white.
double white_share(const RgbImage& image) {
    long white = 0;
    for (uint32_t rgb : image.rgb) white += ((rgb >> 16) & 0xFF) > 240 && ((rgb >> 8) & 0xFF) > 240 && (rgb & 0xFF) > 240;
    return static_cast<double>(white) / static_cast<double>(image.rgb.size());
}
// NOTE: a page whose size is no whole number of pixels covers its last
// row and column in part, which a renderer may leave partly transparent.
bool white_corners(const RgbImage& image) {
    const int right = image.width - 2, bottom = image.height - 2;
    return image.at(0, 0) == 0xFFFFFF && image.at(right, 0) == 0xFFFFFF && image.at(0, bottom) == 0xFFFFFF &&
           image.at(right, bottom) == 0xFFFFFF;
}

// Pixels within 40 per channel of a colour.
long near_colour(const RgbImage& image, uint32_t colour) {
    long n = 0;
    for (uint32_t rgb : image.rgb) {
        bool near = true;
        for (int shift : {16, 8, 0}) near = near && std::abs(int((rgb >> shift) & 0xFF) - int((colour >> shift) & 0xFF)) < 40;
        n += near;
    }
    return n;
}

// The ink of drawings in the background colour (platform/output/paper_figure.h).
uint32_t platform_background_ink() { return 0x6B6B00; }

const char* const kDecadeLabels[] = {"< 1e-10", "[1e-10, 1e-8)", "[1e-8, 1e-6)", "[1e-6, 1e-4)", "[1e-4, 1e-2)",
                                     ">= 1e-2"};

TEST_F(PaperFigureRun, PdfIsWhiteWithTheFontEmbeddedCaptionsWithRangesAndTheLegendOfWhatIsDrawn) {
    run({"--figure", "paper", "--colour-by", "distance", "--show-rejected", "-o", "f.pdf"});
    const auto [width, height] = page_size(tool("pdfinfo", "f.pdf"));
    EXPECT_NEAR(width, 16 * kPointsACm, 0.01);
    EXPECT_NEAR(height, 12 * kPointsACm, 0.01);

    // Every font embedded, and it is DejaVu Sans.
    const std::string fonts = tool("pdffonts", "f.pdf");
    std::istringstream rows(fonts);
    std::string row;
    int font_rows = 0;
    for (int n = 0; std::getline(rows, row); ++n) {
        if (n < 2 || row.empty()) continue;  // the heading and its rule
        ++font_rows;
        EXPECT_NE(row.find("DejaVuSans"), std::string::npos) << row;
        EXPECT_TRUE(three_yes_in_a_row(row)) << "not embedded: " << row;
    }
    EXPECT_GE(font_rows, 1) << fonts;

    const std::string text = tool("pdftotext", "f.pdf");
    for (const char* expected : {"Dominio de F", "u \u2208 [\u2212\u03C0, \u03C0]", "v \u2208 [\u2212\u03C0, \u03C0]",
                                 "Dominio de G", "u \u2208 [\u22126, 6]", "v \u2208 [\u22126, 6]", "surface F",
                                 "surface G", "points by max(dF, dG):", "points that failed the check",
                                 "subdivision cells"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in:\n" << text;
    for (const char* label : kDecadeLabels) EXPECT_NE(text.find(label), std::string::npos) << label;
    // The screen's legend is not drawn again in the screen's font: its title is not there.
    EXPECT_EQ(text.find("max(dF,dG)"), std::string::npos);

    EXPECT_GE(smallest_pdf_text(tool("pdftotext", "f.pdf", "-bbox")), 6 - 0.01);

    std::string problem;
    const RgbImage page = testing_support::render_pdf(dir.file("f.pdf"), dir.file("page"), &problem);
    ASSERT_TRUE(page.ok()) << problem;
    EXPECT_TRUE(white_corners(page));
    EXPECT_GT(white_share(page), 0.6);
}

TEST_F(PaperFigureRun, TheLegendNamesOnlyWhatIsDrawn) {
    run({"--figure", "paper", "-o", "plain.pdf"});
    const std::string text = tool("pdftotext", "plain.pdf");
    EXPECT_NE(text.find("intersection points"), std::string::npos) << text;
    EXPECT_EQ(text.find("points that failed"), std::string::npos) << text;
    EXPECT_EQ(text.find("max(dF, dG)"), std::string::npos) << text;
    for (const char* label : kDecadeLabels) EXPECT_EQ(text.find(label), std::string::npos) << label;
}

TEST_F(PaperFigureRun, EveryWidthGivesItsPageWithTextsOfSixPointsOrMoreAndLinesOfAQuarterPointOrMore) {
    struct Case {
        const char* width;
        double points;
    };
    const Case cases[] = {{"8.5cm", 8.5 * kPointsACm}, {"85mm", 8.5 * kPointsACm}, {"3.35in", 3.35 * 72},
                          {"240pt", 240},             {"4cm", 4 * kPointsACm},   {"200cm", 200 * kPointsACm}};
    for (const Case& c : cases) {
        run({"--figure", "paper", "--figure-width", c.width, "--colour-by", "distance", "-o", "f.svg"});
        const std::string svg = read_file_bytes(dir.file("f.svg"));
        const size_t root = svg.find("<svg ");
        ASSERT_NE(root, std::string::npos) << c.width;
        const std::string root_element = svg.substr(root, svg.find('>', root) - root);
        const std::vector<double> widths = attribute_values(root_element, "width");
        const std::vector<double> heights = attribute_values(root_element, "height");
        ASSERT_TRUE(widths.size() == 1 && heights.size() == 1) << root_element;
        EXPECT_NE(root_element.find("pt\" height="), std::string::npos) << "a width in points: " << root_element;
        EXPECT_NEAR(widths[0], c.points, 0.01) << c.width;
        const double svg_height = heights[0];
        const std::vector<double> sizes = attribute_values(svg, "font-size");
        const std::vector<double> strokes = attribute_values(svg, "stroke-width");
        ASSERT_FALSE(sizes.empty() || strokes.empty()) << c.width;
        EXPECT_GE(*std::min_element(sizes.begin(), sizes.end()), 6.0) << c.width;
        EXPECT_GE(*std::min_element(strokes.begin(), strokes.end()), 0.25) << c.width;

        run({"--figure", "paper", "--figure-width", c.width, "--colour-by", "distance", "-o", "f.pdf"});
        const auto [width, height] = page_size(tool("pdfinfo", "f.pdf"));
        EXPECT_NEAR(width, c.points, 0.01) << c.width;
        EXPECT_NEAR(height, svg_height, 0.01) << c.width;
        const std::string words = tool("pdftotext", "f.pdf", "-bbox");
        EXPECT_GE(smallest_pdf_text(words), 6 - 0.01) << c.width;
        // The picture keeps the screen's proportion. A legend too large for its
        // corner (6 pt rows on a narrow page) stands in a band below it instead.
        const double picture = c.points * 0.75;
        EXPECT_GE(height, picture - 0.01) << c.width;
        const double legend_top = top_of_word(words, "surface");
        if (height > picture + 0.01) {
            EXPECT_GE(legend_top, picture) << c.width;
        } else {
            EXPECT_LT(legend_top, picture) << c.width;
            EXPECT_GT(legend_top, picture * 0.5) << c.width << ": the lower right corner";
        }
    }
}

TEST_F(PaperFigureRun, SvgIsValidWhiteWithRealTextAndRendersOnWhite) {
    run({"--figure", "paper", "--colour-by", "distance", "-o", "f.svg"});
    output_of("xmllint --noout " + shell_quote(dir.file("f.svg")));
    const std::string first = tool("xmllint", "f.svg", "--xpath 'name(/*[local-name()=\"svg\"]/*[1])'");
    EXPECT_EQ(first, "rect\n");
    EXPECT_EQ(tool("xmllint", "f.svg", "--xpath 'string(/*[local-name()=\"svg\"]/*[1]/@fill)'"), "#FFFFFF\n");
    const std::string texts = tool("xmllint", "f.svg", "--xpath '//*[local-name()=\"text\"]/text()'");
    for (const char* expected : {"Dominio de F", "u \u2208 [\u2212\u03C0, \u03C0]", "surface G", "[1e-6, 1e-4)"})
        EXPECT_NE(texts.find(expected), std::string::npos) << expected;
    const std::string families =
        tool("xmllint", "f.svg", "--xpath 'count(//*[local-name()=\"text\" and starts-with(@font-family, \"DejaVu Sans\")])'");
    EXPECT_EQ(families, tool("xmllint", "f.svg", "--xpath 'count(//*[local-name()=\"text\"])'"));

    std::string problem;
    const RgbImage page = testing_support::render_svg(dir.file("f.svg"), dir.file("svg.png"), 1, &problem);
    ASSERT_TRUE(page.ok()) << problem;
    EXPECT_TRUE(white_corners(page));
    EXPECT_GT(white_share(page), 0.6);
    // F's wire-frame (screen cyan) prints in dark cyan; the example's points in dark yellow.
    EXPECT_GT(near_colour(page, 0x007C7C), 500);
    EXPECT_GT(near_colour(page, 0xD4A000), 100);
}

TEST_F(PaperFigureRun, PngIsThePageAtThreeHundredDotsAnInch) {
    run({"--figure", "paper", "--colour-by", "distance", "-o", "f.png"});
    const RgbImage page = testing_support::read_png_rgb(dir.file("f.png"));
    ASSERT_TRUE(page.ok());
    EXPECT_EQ(page.width, 1890);   // 16 cm
    EXPECT_EQ(page.height, 1417);  // 12 cm
    // The file says its resolution (ImageMagick reads its chunk, checking its CRC).
    const std::string resolution = tool("identify", "f.png", "-units PixelsPerInch -format '%x %y'");
    double x_dpi = 0, y_dpi = 0;
    ASSERT_EQ(std::sscanf(resolution.c_str(), "%lf %lf", &x_dpi, &y_dpi), 2) << resolution;
    EXPECT_NEAR(x_dpi, 300, 0.05);
    EXPECT_NEAR(y_dpi, 300, 0.05);
    EXPECT_TRUE(white_corners(page));
    EXPECT_EQ(page.at(page.width - 1, page.height - 1), 0xFFFFFFu);  // painted whole
    EXPECT_GT(white_share(page), 0.6);
    EXPECT_GT(near_colour(page, 0xD4A000), 1000);
}

TEST_F(PaperFigureRun, AColourOfTheBackgroundPrintsInAColourThatShowsOnWhite) {
    const std::string config = read_file_bytes(std::string(ENCONTRO_SOURCE_DIR) + "/examples/encontro.cfg");
    struct Case {
        const char* settings;
        uint32_t ink;  // F's wire-frame on the page
    };
    const Case cases[] = {
        {"cor_graf1=0\r\n", platform_background_ink()},  // drawn in the background: nothing on the screen
        {"cor_fundo=3\r\ncor_graf1=3\r\n", 0x007C7C},  // cyan on a cyan background
    };
    for (const Case& c : cases) {
        dir.write("encontro.cfg", config + c.settings);
        run({"--figure", "paper", "-o", "f.svg"});
        std::string problem;
        const RgbImage page = testing_support::render_svg(dir.file("f.svg"), dir.file("svg.png"), 1, &problem);
        ASSERT_TRUE(page.ok()) << problem;
        EXPECT_TRUE(white_corners(page)) << c.settings;
        EXPECT_GT(near_colour(page, c.ink), 500) << c.settings;
        EXPECT_NE(read_file_bytes(dir.file("f.svg")).find("surface F"), std::string::npos) << c.settings;
    }
    // The screen's own figure shows what the screen shows: no wire-frame of F drawn in the background.
    dir.write("encontro.cfg", config + cases[0].settings);
    run({"-o", "screen.svg"});
    EXPECT_EQ(read_file_bytes(dir.file("screen.svg")).find("6B6B00"), std::string::npos);
    EXPECT_EQ(read_file_bytes(dir.file("screen.svg")).find("6b6b00"), std::string::npos);
}

// Two word boxes of pdftotext that overlap (shrunk by a tenth of a point); "" when none do.
std::string overlapping_words(const std::string& bbox) {
    const std::vector<double> x0 = attribute_values(bbox, "xMin"), y0 = attribute_values(bbox, "yMin");
    const std::vector<double> x1 = attribute_values(bbox, "xMax"), y1 = attribute_values(bbox, "yMax");
    for (size_t i = 0; i < x0.size(); ++i)
        for (size_t j = i + 1; j < x0.size(); ++j)
            if (x0[i] + 0.1 < x1[j] && x0[j] + 0.1 < x1[i] && y0[i] + 0.1 < y1[j] && y0[j] + 0.1 < y1[i])
                return "words " + std::to_string(i) + " and " + std::to_string(j);
    return "";
}

TEST_F(PaperFigureRun, CaptionsMakeWayForTheTextsTheScreenLeavesAndNoTextCoversAnother) {
    // The pointer left in F's window: its read-out stays under the window, where the caption would go.
    dir.write("inside.script", "move 80 80\npass 3\n");
    RunOptions options;
    options.args = {"--figure", "paper", "--colour-by", "distance", "-o", "f.pdf", "dados.txt"};
    options.cwd = dir.path();
    options.env["ENCONTRO_INPUT"] = dir.file("inside.script");
    ASSERT_EQ(testing_support::run_encontro(options).exit_status, 0);
    const std::string words = tool("pdftotext", "f.pdf", "-bbox");
    ASSERT_NE(words.find(">F(0."), std::string::npos) << "no read-out: " << words;
    EXPECT_EQ(overlapping_words(words), "");
    // F's caption stands right of its window (which ends at x = 155 of 640).
    const double scale = 16 * kPointsACm / 640;
    const size_t caption = words.find(">Dominio<");
    ASSERT_NE(caption, std::string::npos);
    EXPECT_GT(attribute_values(words.substr(words.rfind("<word ", caption)), "xMin")[0], 155 * scale);
    // And in the default run too, nothing overlaps.
    run({"--figure", "paper", "--colour-by", "distance", "--show-rejected", "-o", "plain.pdf"});
    EXPECT_EQ(overlapping_words(tool("pdftotext", "plain.pdf", "-bbox")), "");
}

TEST_F(PaperFigureRun, TheScreensPictureIsTheSameWithOrWithoutAFigureForPrint) {
    run({"--colour-by", "distance", "--show-rejected"}, "screen.png");
    for (const char* figure : {"f.pdf", "f.svg", "f.png"}) {
        run({"--figure", "paper", "--colour-by", "distance", "--show-rejected", "-o", figure}, "with.png");
        EXPECT_EQ(read_file_bytes(dir.file("with.png")), read_file_bytes(dir.file("screen.png"))) << figure;
    }
}

}  // namespace
