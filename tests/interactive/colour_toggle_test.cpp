// The `c` key of an interactive run: it calls the colour toggle the colours
// module connects, then draws the screen again, so the points take the
// colours the toggle switched to; without a toggle it does nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/settings.h"
#include "interactive/interactive.h"
#include "interactive/kept_points.h"
#include "interactive/redraw.h"
#include "support/headless_screen.h"
#include "support/run_program.h"

namespace {

bool coloured = false;
int toggles = 0;

PointColours all_green(const KeptPoint&, const SurfacePoint&) { return {10, 10, 10}; }

bool toggle_green() {
    ++toggles;
    coloured = !coloured;
    set_point_colour_hook(coloured ? all_green : nullptr);
    return coloured;
}

class ColourToggle : public testing_support::HeadlessScreen {
protected:
    void SetUp() override {
        HeadlessScreen::SetUp();
        forget_kept_points();
        coloured = false;
        toggles = 0;
        // F(0, 0) = (7, 0, 0): a point in the 3D view and in both windows.
        static const IntersectionPoint point{7, 0, 0, 0, 0, 5, 0};
        CheckedPoint checked{};
        checked.line = 2;
        checked.listed = &point;
        checked.check.passed = true;
        keep_checked_point(checked);
    }
    void TearDown() override {
        set_colour_toggle(nullptr);
        set_point_colour_hook(nullptr);
        forget_kept_points();
        HeadlessScreen::TearDown();
    }

    // Runs the loop on the script (a headless run: no key leaves it but q).
    void run_loop(const std::string& script) {
        open_graphics(script);
        run_interactive({2, 2});
    }
};

// Green pixels outside the windows' captions (whose colour is the colours module's to choose).
int count_green(const testing_support::Image& image) {
    auto in_caption = [](int x, int y) {
        const bool rows_f = y >= settings.b_domf - 10 && y < settings.b_domf - 2;
        const bool rows_g = y >= settings.b_domg - 10 && y < settings.b_domg - 2;
        return x < 200 && (rows_f || rows_g);
    };
    int green = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) green += image.at(x, y) == 10 && !in_caption(x, y);
    return green;
}

TEST_F(ColourToggle, CSwitchesTheColoursAndDrawsAgain) {
    testing_support::TempDir dir;
    set_colour_toggle(toggle_green);
    run_loop("move 630 470\nsnap " + dir.file("plain.png") + "\nkey c\nsnap " + dir.file("green.png") +
             "\nkey c\nsnap " + dir.file("again.png") + "\nkey q\n");
    EXPECT_EQ(toggles, 2);
    const auto plain = testing_support::read_png(dir.file("plain.png"));
    const auto green = testing_support::read_png(dir.file("green.png"));
    const auto again = testing_support::read_png(dir.file("again.png"));
    ASSERT_TRUE(plain.ok() && green.ok() && again.ok());
    EXPECT_EQ(count_green(plain), 0);
    EXPECT_EQ(count_green(green), 6) << "the block of four and both domain pixels";
    EXPECT_EQ(again.index, plain.index);
}

TEST_F(ColourToggle, WithoutAToggleCDoesNothing) {
    testing_support::TempDir dir;
    run_loop("move 630 470\nsnap " + dir.file("plain.png") + "\nkey c\nsnap " + dir.file("after.png") + "\nkey q\n");
    EXPECT_EQ(testing_support::read_png(dir.file("plain.png")).index,
              testing_support::read_png(dir.file("after.png")).index);
}

}  // namespace
