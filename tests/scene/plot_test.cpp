// Plotting 3D points: one pixel, or a 2 x 2 block whose +1 is added to the
// real before truncation.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "geometry/view.h"
#include "config/settings.h"
#include "support/headless_screen.h"
#include "support/oracles/plotting.h"

namespace {

using PixelSet = std::set<std::pair<int, int>>;

class Plot : public testing_support::HeadlessScreen {
protected:
    // Seen face on with one pixel a unit: column = y, row = 100 - z.
    void SetUp() override {
        HeadlessScreen::SetUp();
        settings.fi = 0;
        settings.teta = 0;
        settings.tam = 1;
        settings.xcentro = 0;
        settings.ycentro = 100;
    }
    static PixelSet pixels_of(unsigned colour) {
        PixelSet set;
        for (int y = 0; y <= gfx::getmaxy(); ++y)
            for (int x = 0; x <= gfx::getmaxx(); ++x)
                if (gfx::getpixel(x, y) == colour) set.insert({x, y});
        return set;
    }
};

TEST_F(Plot, PointSetsOnePixel) {
    plot_point(0, 10.7, -20.2, 5);
    EXPECT_EQ(pixels_of(5), (PixelSet{{10, 120}}));
}

TEST_F(Plot, BlockCoversThePixelItsRightAndBelow) {
    plot_block(0, 10.5, -20.5, 5);  // X = 10.5, Y = 120.5
    EXPECT_EQ(pixels_of(5), (PixelSet{{10, 120}, {11, 120}, {10, 121}, {11, 121}}));
}

TEST_F(Plot, BlockBetweenMinusOneAndZeroIsOneColumnWide) {
    plot_block(0, -0.5, -20.5, 6);  // X = -0.5: T(X) = T(X + 1) = 0
    EXPECT_EQ(pixels_of(6), (PixelSet{{0, 120}, {0, 121}}));
    gfx::cleardevice();
    plot_block(0, 30.25, 100.5, 7);  // Y = -0.5: one row wide
    EXPECT_EQ(pixels_of(7), (PixelSet{{30, 0}, {31, 0}}));
}

TEST_F(Plot, BlockLeftOfTheScreenShowsOnlyItsRightColumn) {
    plot_block(0, -1.5, -20.0, 6);  // columns -1 (off screen) and 0
    EXPECT_EQ(pixels_of(6), (PixelSet{{0, 120}, {0, 121}}));
}

TEST_F(Plot, DefaultViewPlotsTheWorkedExample) {
    settings = Settings{};
    plot_point(0, 0, 4, 14);
    plot_block(4, 0, 0, 13);
    EXPECT_EQ(pixels_of(14), (PixelSet{{399, 155}}));
    EXPECT_EQ(pixels_of(13).count({305, 292}), 1u);
    EXPECT_EQ(pixels_of(13).size(), 4u);
}

TEST_F(Plot, FarPointsAreClippedNotWrappedIntoView) {
    plot_point(0, 1e30, 0, 9);
    plot_block(0, 0, 1e300, 9);
    EXPECT_TRUE(pixels_of(9).empty());
}

}  // namespace
