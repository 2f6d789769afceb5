// The rules of figures for print that hold at every width: the print colours
// (each distinct, each showing on white, the page white), the smallest text
// and the thinnest line at any scale.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "platform/output/paper_figure.h"

namespace {

// WCAG's relative luminance of an sRGB colour.
double luminance(uint32_t rgb) {
    auto channel = [](uint32_t c) {
        const double v = c / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel((rgb >> 16) & 0xFF) + 0.7152 * channel((rgb >> 8) & 0xFF) + 0.0722 * channel(rgb & 0xFF);
}

TEST(PaperFigure, EveryScreenColourPrintsDistinctAndShowsOnWhite) {
    EXPECT_EQ(platform::print_colour(0), 0xFFFFFFu);
    std::set<uint32_t> seen{platform::print_colour(0)};
    for (int index = 1; index < 16; ++index) {
        const uint32_t colour = platform::print_colour(index);
        EXPECT_TRUE(seen.insert(colour).second) << "colour " << index << " prints as another";
        // Contrast with the white page, 1 (none) to 21 (black).
        const double contrast = 1.05 / (luminance(colour) + 0.05);
        EXPECT_GE(contrast, 2.0) << "colour " << index << " hardly shows on white";
    }
    // What is drawn in the background colour has an ink of its own.
    EXPECT_TRUE(seen.insert(platform::background_ink()).second);
    EXPECT_GE(1.05 / (luminance(platform::background_ink()) + 0.05), 2.0);
    // Only the low four bits count, as on the screen.
    EXPECT_EQ(platform::print_colour(16 + 14), platform::print_colour(14));
}

TEST(PaperFigure, TextsAndLinesNeverGetTooSmallAtAnyWidth) {
    for (const double width_pt : {100.0, 160.0, 240.945, 453.543, 1000.0, 5669.29}) {
        const platform::PaperSize size = platform::paper_size(640, 480, width_pt);
        EXPECT_DOUBLE_EQ(size.width_pt, width_pt);
        EXPECT_DOUBLE_EQ(size.height_pt, width_pt * 0.75);
        const double text = platform::paper_text_size(size.scale);
        const double line_pt = platform::paper_line_width(size.scale) * size.scale;
        EXPECT_GE(text, 6.0) << width_pt;
        EXPECT_GE(line_pt, 0.25 - 1e-12) << width_pt;
        // Never thinner than a screen pixel nor smaller than the screen's font, at the figure's scale.
        EXPECT_GE(line_pt, size.scale - 1e-12) << width_pt;
        EXPECT_GE(text, 8 * size.scale - 1e-12) << width_pt;
    }
    // At 16 cm the texts are 6 pt, the lines a screen pixel (0.71 pt).
    const platform::PaperSize column = platform::paper_size(640, 480, 16 * 72 / 2.54);
    EXPECT_DOUBLE_EQ(platform::paper_text_size(column.scale), 6.0);
    EXPECT_DOUBLE_EQ(platform::paper_line_width(column.scale), 1.0);
}

}  // namespace
