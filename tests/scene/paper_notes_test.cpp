// The captions' ranges and the legend's rows of a figure for print.
#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "config/settings.h"
#include "scene/paper_notes.h"

namespace {

constexpr double kPi = std::numbers::pi;

TEST(PaperNotes, RangesAreWrittenAsAPersonWould) {
    struct Case {
        double low, high;
        const char* text;
    };
    const Case cases[] = {
        {-kPi, kPi, "u \u2208 [\u2212\u03C0, \u03C0]"},
        {0, 2 * kPi, "u \u2208 [0, 2\u03C0]"},
        {-4 * kPi, -2 * kPi, "u \u2208 [\u22124\u03C0, \u22122\u03C0]"},
        {-6, 6, "u \u2208 [\u22126, 6]"},
        {-3.1415, 3.14159, "u \u2208 [\u22123.1415, 3.14159]"},  // near pi, but not within 1e-9
        {5 * kPi, 0.125, "u \u2208 [15.708, 0.125]"},           // beyond 4 pi: digits
        {-0.0, 1e-20, "u \u2208 [\u22120, 1e-20]"},
    };
    for (const Case& c : cases) EXPECT_EQ(range_text("u", c.low, c.high), c.text) << c.low << " " << c.high;
}

std::string labels(const platform::PaperNotes& notes) {
    std::string all;
    for (const auto& entry : notes.legend) all += entry.label + "|";
    return all;
}

TEST(PaperNotes, TheLegendNamesWhatIsDrawnInItsColours) {
    settings = Settings{};
    platform::PaperNotes notes = paper_notes({false, false});
    EXPECT_EQ(labels(notes), "surface F|surface G|intersection points|");
    EXPECT_EQ(notes.legend[0].colour, 3);
    EXPECT_EQ(notes.legend[1].colour, 4);
    EXPECT_EQ(notes.legend[2].colour, 14);
    notes = paper_notes({true, true});
    EXPECT_EQ(labels(notes),
              "surface F|surface G|points by max(dF, dG):|< 1e-10|[1e-10, 1e-8)|[1e-8, 1e-6)|[1e-6, 1e-4)|"
              "[1e-4, 1e-2)|>= 1e-2|points that failed the check|");
    // Subdivision marks when they are drawn. A wire-frame in colour 0 (the
    // background) is in the figure, in an ink of its own; points in it are not.
    settings.x_subdiv = 1;
    settings.cor_graf2 = 0;
    settings.cor_inter = 0;
    notes = paper_notes({false, false});
    EXPECT_EQ(labels(notes), "surface F|surface G|subdivision cells|");
    EXPECT_EQ(notes.legend[1].colour, 0);
    // The captions stand where the screen draws them, above the windows.
    ASSERT_EQ(notes.captions.size(), 2u);
    EXPECT_EQ(notes.captions[1].title_left, settings.a_domg);
    EXPECT_EQ(notes.captions[1].title_top, settings.b_domg - 10);
    settings = Settings{};
}

}  // namespace
