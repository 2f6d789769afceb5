// The point inspector: the point drawn on top near the pointer, the worst
// point, and the texts of the status line and of the record.
#include <gtest/gtest.h>

#include <string>

#include "config/settings.h"
#include "interactive/inspector.h"
#include "interactive/kept_points.h"
#include "interactive/redraw.h"
#include "support/headless_screen.h"

namespace {

void keep(const IntersectionPoint& listed, int64_t line) {
    CheckedPoint checked{};
    checked.line = line;
    checked.listed = &listed;
    checked.check.passed = true;
    keep_checked_point(checked);
}

class Inspector : public testing_support::HeadlessScreen {
protected:
    void SetUp() override {
        HeadlessScreen::SetUp();
        forget_kept_points();
    }
    void TearDown() override {
        forget_kept_points();
        HeadlessScreen::TearDown();
    }
};

// F(0, 0) = (7, 0, 0) exactly; G(7, 0) = (7, 0, 49/15).
const IntersectionPoint kAtSeven{7, 0, 0, 0, 0, 7, 0};

TEST_F(Inspector, StatusLineAndRecordTexts) {
    const KeptPoint point{kAtSeven, 12};
    EXPECT_EQ(point_status_text(point), "line 12  (7 0 0)  dF 0  dG 3.27  dFG 3.27");
    EXPECT_EQ(point_record(point), "12\t7\t0\t0\t0\t0\t7\t0\t0\t3.2666666666666666\t3.2666666666666666");
    const KeptPoint off{{7.25f, -0.5f, 0.125f, 0, 0, 7, 0}, 3};
    const PointDistances d = point_distances(off);
    EXPECT_EQ(d.f, 0.5L);
    EXPECT_EQ(d.fg, static_cast<long double>(static_cast<double>(49.0L / 15)));
}

TEST_F(Inspector, TwoPointsOnOnePixelShowTheLaterOne) {
    settings.graf_x = 0;
    keep({7, 0, 0, 0, 0, 5, 0}, 5);
    keep({7.01f, 0, 0, 0, 0, 5, 0}, 9);  // the same pixel in every view
    redraw_screen();
    const KeptPointPlaces at = kept_point_places(kept_passing_points()[0]);
    EXPECT_EQ(point_near(at.view_x, at.view_y), 1);
    EXPECT_EQ(point_near(at.f_x, at.f_y), 1);
    EXPECT_EQ(point_near(at.g_x, at.g_y), 1);
    EXPECT_TRUE(at.in_f);
    EXPECT_TRUE(at.in_g);
}

TEST_F(Inspector, TheNearestPixelWinsThenTheLaterPoint) {
    settings.graf_x = 0;
    settings.tam = 1;  // F(0, 0) and F(0.4, 0) two pixels apart in the 3D view
    keep(kAtSeven, 2);
    keep({0, 0, 0, 0.4f, 0, 7, 0}, 3);
    redraw_screen();
    const KeptPointPlaces first = kept_point_places(kept_passing_points()[0]);
    const KeptPointPlaces second = kept_point_places(kept_passing_points()[1]);
    ASSERT_NE(first.view_x, second.view_x);
    EXPECT_EQ(point_near(first.view_x, first.view_y), 0) << "on the first point's pixel";
    EXPECT_EQ(point_near(second.view_x, second.view_y), 1);
}

TEST_F(Inspector, WithinThreePixels) {
    settings.graf_x = 0;
    keep(kAtSeven, 2);
    redraw_screen();
    const KeptPointPlaces at = kept_point_places(kept_passing_points()[0]);
    struct Case {
        int dx, dy;
        int64_t found;
    };
    const Case cases[] = {{0, 0, 0}, {3, 0, 0}, {0, -3, 0}, {2, 2, 0}, {4, 0, -1}, {3, 1, -1}, {-3, -3, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(point_near(at.view_x + c.dx, at.view_y + c.dy), c.found)
            << c.dx << "," << c.dy << " from " << at.view_x << "," << at.view_y;
    EXPECT_EQ(point_near(-100, -100), -1);
}

TEST_F(Inspector, APointCoveredByAFrameIsNotShownThere) {
    settings.graf_x = 0;
    keep({0, 0, 0, -3.1415925f, 0, 0, 0}, 2);  // F's pixel on the left edge of F's frame
    keep({0, 0, 0, 1, 1, 1, 1}, 3);             // the frame is drawn again for this one
    redraw_screen();
    const KeptPointPlaces edge = kept_point_places(kept_passing_points()[0]);
    ASSERT_TRUE(edge.in_f);
    ASSERT_EQ(edge.f_x, settings.a_domf);
    EXPECT_EQ(point_shown_at(edge.f_x, edge.f_y), -1);
    EXPECT_EQ(gfx::getpixel(edge.f_x, edge.f_y), static_cast<unsigned>(settings.cor_moldf));
}

TEST_F(Inspector, WorstPointIsTheFirstOfTheLargest) {
    EXPECT_EQ(worst_point(), -1);
    keep(kAtSeven, 2);                                        // max distance 49/15 (to G)
    keep({7, 0, 3.2666666f, 0, 0, 7, 0}, 3);                  // on G, 3.27 off F
    keep({7, 0, 0, 0, 0, 7.5f, 0}, 4);                        // farther from G: the worst
    keep({7, 0, 0, 0, 0, 7.5f, 0}, 5);                        // as far, later
    keep({7.1f, 0, 0, 0, 0, 7.1f, 0}, 6);
    EXPECT_EQ(worst_point(), 2);
}

}  // namespace
