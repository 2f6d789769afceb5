// The distance colours: the bin of a distance at and around every bound (the
// real powers of ten, in extended precision), the agreement with the check
// report's decades, the larger of the two distances deciding, and the legend's
// pixels in the lower right corner of both screen modes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "platform/machine/graphics.h"
#include "report/check_report.h"
#include "scene/distance_colours.h"
#include "support/headless_screen.h"

namespace {

constexpr int16_t kBlue = 9, kCyan = 11, kGreen = 10, kYellow = 14, kMagenta = 13, kGrey = 7;

long double below(long double x) { return std::nextafter(x, 0.0L); }

TEST(DistanceColours, BinEdgesAreTheRealPowersOfTen) {
    // The long double at or just above 10^-k, from the report's own bounds.
    auto bound = [](int k) { return decade_lower_bound(k); };
    struct Case {
        const char* what;
        long double distance;
        int16_t colour;
    };
    const Case cases[] = {
        {"zero", 0, kBlue},
        {"the smallest subnormal", std::numeric_limits<long double>::denorm_min(), kBlue},
        {"just below 1e-10", below(bound(10)), kBlue},
        {"1e-10", bound(10), kCyan},
        {"just below 1e-8", below(bound(8)), kCyan},
        {"1e-8", bound(8), kGreen},
        {"just below 1e-6", below(bound(6)), kGreen},
        // The double nearest 10^-6 lies below 10^-6: the colour below.
        {"the double 1e-6", static_cast<long double>(1e-6), kGreen},
        {"1e-6", bound(6), kYellow},
        {"the long double 1e-6L", 1e-6L, kYellow},
        {"3e-5", 3e-5L, kYellow},
        {"just below 1e-4", below(bound(4)), kYellow},
        {"1e-4", bound(4), kMagenta},
        {"just below 1e-2", below(bound(2)), kMagenta},
        {"1e-2", bound(2), kGrey},
        {"just below the tolerance", below(static_cast<long double>(0.1)), kGrey},
        {"not a number", std::numeric_limits<long double>::quiet_NaN(), kGrey},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(distance_bin(distance_bin_of(c.distance)).colour, c.colour) << c.what;
        EXPECT_EQ(distance_colour(c.distance, 0), c.colour) << c.what << ", as dF";
        EXPECT_EQ(distance_colour(0, c.distance), c.colour) << c.what << ", as dG";
    }
}

TEST(DistanceColours, TheLargerDistanceDecides) {
    struct Case {
        long double f, g;
        int16_t colour;
    };
    const Case cases[] = {
        {1e-12L, 5e-7L, kGreen}, {5e-7L, 1e-12L, kGreen}, {2e-3L, 3e-9L, kMagenta},
        {3e-9L, 2e-3L, kMagenta}, {0, 0, kBlue},          {5e-2L, 5e-2L, kGrey},
    };
    for (const Case& c : cases)
        EXPECT_EQ(distance_colour(c.f, c.g), c.colour) << static_cast<double>(c.f) << " " << static_cast<double>(c.g);
}

// The report's decade keys 0 "<1e-12", 1 "1e-12" ... 12 "1e-1", 13 ">=1": two
// decades a colour from 1e-10 up, everything from 1e-2 in the last.
int bin_of_report_decade(int decade) {
    if (decade < 3) return 0;
    const int bin = (decade - 3) / 2 + 1;
    return bin < kDistanceBins ? bin : kDistanceBins - 1;
}

TEST(DistanceColours, AgreeWithTheReportsDecadesEverywhere) {
    std::mt19937_64 rng(77);
    std::uniform_real_distribution<double> exponent(-13.0, -1.0);
    std::vector<long double> distances;
    for (int i = 0; i < 100000; ++i) distances.push_back(std::pow(10.0L, static_cast<long double>(exponent(rng))));
    for (int k = 1; k <= 12; ++k) {
        long double up = decade_lower_bound(k), down = up;
        for (int i = 0; i < 4; ++i, up = std::nextafter(up, 1.0L), down = below(down)) {
            distances.push_back(up);
            distances.push_back(down);
        }
        distances.push_back(static_cast<long double>(std::pow(10.0, -k)));  // the double nearest 10^-k
    }
    for (const long double d : distances)
        ASSERT_EQ(distance_bin_of(d), bin_of_report_decade(distance_decade(d))) << static_cast<double>(d);
}

class DistanceLegend : public testing_support::HeadlessScreen {};

TEST_F(DistanceLegend, EachBinsSquareAndRangeInItsColourInTheLowerRightCorner) {
    for (const char* mode : {"vga", "ega"}) {
        if (std::string(mode) == "ega") {
            testing_support::close_headless();
            ASSERT_TRUE(testing_support::open_headless("ega"));
        }
        gfx::cleardevice();
        // A viewport and colour of someone else's: the legend keeps them.
        gfx::setviewport(10, 20, 100, 120, 1);
        gfx::setcolor(5);
        draw_distance_legend();
        const gfx::ViewportSettings after = gfx::getviewsettings();
        EXPECT_EQ(after.left, 10);
        EXPECT_EQ(after.bottom, 120);
        EXPECT_EQ(gfx::getcolor(), 5);

        const LegendBox box = distance_legend_box();
        const int maxx = gfx::getmaxx(), maxy = gfx::getmaxy();
        EXPECT_GT(box.left, maxx * 3 / 4) << mode;
        EXPECT_GT(box.top, maxy * 3 / 4) << mode;
        EXPECT_LE(box.right, maxx);
        EXPECT_LE(box.bottom, maxy);
        // Nothing outside the box.
        for (int y = 0; y <= maxy; ++y)
            for (int x = 0; x <= maxx; ++x)
                if (x < box.left || x > box.right || y < box.top || y > box.bottom) {
                    ASSERT_EQ(testing_support::pixel_at(x, y), 0) << mode << " " << x << "," << y;
                }
        const int16_t expected[kDistanceBins] = {kBlue, kCyan, kGreen, kYellow, kMagenta, kGrey};
        for (int bin = 0; bin < kDistanceBins; ++bin) {
            const int top = box.top + (bin + 1) * 10;
            // The square: 6 x 6 pixels of the bin's colour.
            for (int y = top + 1; y < top + 7; ++y)
                for (int x = box.left; x < box.left + 6; ++x)
                    ASSERT_EQ(testing_support::pixel_at(x, y), expected[bin]) << mode << " bin " << bin;
            // The range beside it: only the bin's colour in its row, and enough of it to be text.
            int ink = 0;
            for (int y = top; y < top + 8; ++y)
                for (int x = box.left + 10; x <= box.right; ++x) {
                    const unsigned p = testing_support::pixel_at(x, y);
                    if (p != 0) {
                        ASSERT_EQ(p, static_cast<unsigned>(expected[bin])) << mode << " bin " << bin;
                    }
                    ink += p != 0;
                }
            EXPECT_GT(ink, 40) << mode << " bin " << bin;
        }
    }
}

}  // namespace
