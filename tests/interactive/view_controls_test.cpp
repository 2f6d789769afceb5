// Turning, moving and zooming the view, and the configuration lines that give
// a view back: read by the configuration reader, they are the same doubles
// and integers, bit for bit.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "config/config_reader.h"
#include "config/settings.h"
#include "interactive/view_controls.h"

namespace {

// Checks that the view functions give exact results and that a printed view survives the
// configuration reader unchanged. The turn, move and zoom tests pass a starting view in and
// inspect the returned copy. The round-trip test instead goes through the global settings:
// read_back resets them, feeds in the printed lines and takes the view from view_in_force. Since
// that state is global, the fixture resets it before and after each test.
class ViewControls : public ::testing::Test {
protected:
    void SetUp() override { settings = Settings{}; }
    void TearDown() override { settings = Settings{}; }
};

// Reads the lines through the configuration reader, one at a time.
ViewSettings read_back(const std::string& lines) {
    // Start from defaults, so a key missing from the lines shows up as a wrong value instead of
    // being hidden by the view read before.
    settings = Settings{};
    size_t start = 0;
    while (start < lines.size()) {
        const size_t end = lines.find('\n', start);
        // The line keeps its newline and is a local copy, because the parser is handed a writable
        // buffer. Every line, the last included, must end in a newline: on npos, end + 1 wraps to
        // 0 and the loop would start over.
        std::string line = lines.substr(start, end - start + 1);
        parse_config_line(line.data());
        start = end + 1;
    }
    return view_in_force();
}

TEST_F(ViewControls, PrintedLinesGiveTheSameViewBitForBit) {
    const ViewSettings views[] = {
        {-0.8, -0.9, 30, 399, 239},
        {-0.8 + 0.01 * 19, -0.9 + 0.01 * 47, 48, 291, 194},  // values a drag gives, not short decimals
        {0.1 + 0.2, -1.0 / 3, 1, -32768, 32767},
        {-0.0, 0.0, 32767, 0, 0},
        {1e-300, -4.9406564584124654e-324, 2, -1, 1},         // tiny and subnormal
        {123456789.123456789, -9.87654321e17, 100, 12, -12},
    };
    for (const ViewSettings& view : views) {
        const std::string lines = view_configuration_lines(view);
        const ViewSettings back = read_back(lines);
        // Compared as bits because == takes -0.0 and 0.0 as equal and would miss a lost sign.
        EXPECT_EQ(std::bit_cast<uint64_t>(back.fi), std::bit_cast<uint64_t>(view.fi)) << lines;
        EXPECT_EQ(std::bit_cast<uint64_t>(back.teta), std::bit_cast<uint64_t>(view.teta)) << lines;
        EXPECT_EQ(back.tam, view.tam) << lines;
        EXPECT_EQ(back.xcentro, view.xcentro) << lines;
        EXPECT_EQ(back.ycentro, view.ycentro) << lines;
    }
}

TEST_F(ViewControls, LinesAreTheFiveKeysInOrder) {
    // Seventeen significant digits are enough to bring any double back exactly; fewer could land
    // on a neighbouring value.
    EXPECT_EQ(view_configuration_lines({-0.8, -0.9, 30, 399, 239}),
              "fi=-0.80000000000000004\nteta=-0.90000000000000002\ntam=30\nxcentro=399\nycentro=239\n");
}

TEST_F(ViewControls, DragTurnsByAHundredthOfARadianAPixel) {
    const ViewSettings start{-0.8, -0.9, 30, 399, 239};
    struct Case {
        int dx, dy;
        double fi, teta;
    };
    // A drag adds 0.01 * dx to teta and takes 0.01 * dy from fi, as screen y grows downwards. So
    // (-300, 200) lowers teta by 3 and fi by 2.
    const Case cases[] = {
        {0, 0, -0.8, -0.9},
        {47, 0, -0.8, -0.9 + 0.01 * 47},   // right: the front turns right
        {0, -19, -0.8 + 0.01 * 19, -0.9},  // up: the front tilts up
        {-300, 200, -0.8 - 0.01 * 200, -0.9 - 0.01 * 300},
    };
    for (const Case& c : cases) {
        const ViewSettings v = turned_view(start, c.dx, c.dy);
        EXPECT_EQ(v.fi, c.fi) << c.dx << " " << c.dy;
        EXPECT_EQ(v.teta, c.teta) << c.dx << " " << c.dy;
        EXPECT_EQ(v.tam, 30);
        EXPECT_EQ(v.xcentro, 399);
        EXPECT_EQ(v.ycentro, 239);
    }
}

TEST_F(ViewControls, MoveShiftsTheCentreWithinSixteenBits) {
    const ViewSettings start{-0.8, -0.9, 30, 399, 239};
    EXPECT_EQ(moved_view(start, -20, 35).xcentro, 379);
    EXPECT_EQ(moved_view(start, -20, 35).ycentro, 274);
    // 32760 + 100 is 32860, which stops at 32767 instead of wrapping to a negative centre; the y
    // centre stops at -32768 likewise.
    EXPECT_EQ(moved_view({0, 0, 30, 32760, -32760}, 100, -100).xcentro, 32767);
    EXPECT_EQ(moved_view({0, 0, 30, 32760, -32760}, 100, -100).ycentro, -32768);
}

TEST_F(ViewControls, ANotchChangesTamByAQuarterAndAtLeastOne) {
    struct Case {
        int16_t tam;
        bool up;
        int16_t after;
    };
    // Up multiplies by 1.25 and down divides by it, rounded: 30 gives 37.5, so 38, and 38 gives
    // 30.4, so 30. Where rounding would stand still, the step is forced to one: 2 / 1.25 is 1.6,
    // yet the result is 1. Results stay within 1 and 32767, even from 0 or -5.
    const Case cases[] = {
        {30, true, 38},  {38, false, 30}, {30, false, 24}, {24, true, 30}, {4, true, 5},
        {1, true, 2},    {2, false, 1},   {1, false, 1},   {3, false, 2},  {32767, true, 32767},
        {30000, true, 32767}, {0, true, 2}, {-5, false, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(tam_after_notch(c.tam, c.up), c.after) << c.tam << (c.up ? " up" : " down");
}

TEST_F(ViewControls, ZoomKeepsThePointUnderThePointer) {
    const ViewSettings start{-0.8, -0.9, 30, 399, 239};
    struct Case {
        int notches, x, y;
    };
    const Case cases[] = {{1, 399, 239}, {1, 100, 50}, {-1, 600, 400}, {3, 520, 120}, {-4, 0, 479}};
    for (const Case& c : cases) {
        const ViewSettings v = zoomed_view(start, c.notches, c.x, c.y);
        // The view-plane point under the pointer before, and where it lands after.
        const double h = static_cast<double>(c.x - start.xcentro) / start.tam;
        // The subtraction is turned round compared with h, because screen y grows downwards and
        // the view plane's upwards.
        const double k = static_cast<double>(start.ycentro - c.y) / start.tam;
        // The centre is a whole pixel, so the point may drift by up to half of one. For one notch
        // at x = 100, h is -299 / 30 and tam becomes 38: the ideal centre 478.73 rounds to 479,
        // and the point lands at 100.27.
        EXPECT_LE(std::fabs(v.xcentro + v.tam * h - c.x), 0.5) << c.notches << " at " << c.x << "," << c.y;
        EXPECT_LE(std::fabs(v.ycentro - v.tam * k - c.y), 0.5) << c.notches << " at " << c.x << "," << c.y;
        int16_t tam = start.tam;
        // Several notches must equal single ones in a row, rounding at each: four down from 30 go
        // through 24, 19 and 15 to 12.
        for (int i = 0; i < std::abs(c.notches); ++i) tam = tam_after_notch(tam, c.notches > 0);
        EXPECT_EQ(v.tam, tam);
        EXPECT_EQ(v.fi, start.fi);
        EXPECT_EQ(v.teta, start.teta);
    }
    // At the smallest scale a notch down changes nothing.
    const ViewSettings smallest{-0.8, -0.9, 1, 10, 20};
    EXPECT_TRUE(same_view(zoomed_view(smallest, -1, 300, 300), smallest));
}

TEST_F(ViewControls, SameViewComparesBits) {
    EXPECT_TRUE(same_view({-0.8, -0.9, 30, 399, 239}, {-0.8, -0.9, 30, 399, 239}));
    EXPECT_FALSE(same_view({0.0, 0, 30, 399, 239}, {-0.0, 0, 30, 399, 239}));
    EXPECT_FALSE(same_view({-0.8, -0.9, 30, 399, 239}, {-0.8, -0.9, 31, 399, 239}));
}

}  // namespace
