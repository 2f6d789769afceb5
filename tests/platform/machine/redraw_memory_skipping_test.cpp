// Skipping the redraw of unchanged lines changes no pixel: random sequences of
// drawing operations, rich in lines drawn again over pixels that other
// operations touched in between, leave the same framebuffer with skipping on
// as with it off, at every checkpoint.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/machine/screen.h"
#include "support/headless_screen.h"
#include "platform/machine/redraw_memory.h"

using testing_support::framebuffer;
using GraphicsTest = testing_support::HeadlessScreen;

namespace {

struct Segment {
    int x1, y1, x2, y2;
};

// A few rows and columns that are drawn again and again, like the frames and
// zero lines of the domain windows: some share tiles, some cross, one runs
// off the screen, one is a single pixel.
const Segment kRepeated[] = {
    {5, 10, 155, 10},   {155, 10, 155, 160}, {155, 160, 5, 160}, {5, 160, 5, 10},   {5, 85, 155, 85},
    {80, 10, 80, 160},  {157, 12, 300, 12},  {157, 12, 157, 90}, {150, 20, 150, 99}, {-30, 470, 700, 470},
    {639, -5, 639, 500}, {42, 42, 42, 42},   {160, 85, 20, 85},  {80, 160, 80, 10},
};

struct Viewport {
    int left, top, right, bottom, clip;
};

const Viewport kViewports[] = {
    {0, 0, 639, 479, 1}, {0, 0, 639, 479, 1}, {0, 0, 639, 479, 1}, {10, 10, 120, 100, 1},
    {3, 7, 900, 900, 0}, {-20, -20, 80, 60, 1}, {200, 200, 100, 100, 1}, {150, 0, 160, 479, 1},
};

// Runs the same seeded sequence and returns the framebuffer at each checkpoint.
std::vector<std::vector<uint8_t>> run_sequence(unsigned seed, bool skipping) {
    platform::set_redraw_skipping(skipping);
    std::mt19937 random(seed);
    auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    constexpr int kColours[] = {0, 8, 8, 8, 3, 4, 12};  // few colours, so writes often change nothing
    std::vector<std::vector<uint8_t>> checkpoints;
    gfx::setcolor(8);
    for (int n = 0; n < 6000; ++n) {
        const int op = below(100);
        if (op < 45) {
            const Segment& s = kRepeated[below(static_cast<int>(std::size(kRepeated)))];
            gfx::line(s.x1, s.y1, s.x2, s.y2);
        } else if (op < 52) {
            gfx::rectangle(5, 10, 155, 160);
        } else if (op < 56) {
            gfx::rectangle(between(-10, 200), between(-10, 200), between(-10, 200), between(-10, 200));
        } else if (op < 75) {
            // Near the repeated lines, often right on them.
            gfx::putpixel(between(0, 170), between(0, 170), kColours[below(7)]);
        } else if (op < 80) {
            gfx::line(between(-50, 700), between(-50, 500), between(-50, 700), between(-50, 500));
        } else if (op < 85) {
            gfx::setcolor(kColours[below(7)]);
        } else if (op < 88) {
            const Viewport& v = kViewports[below(static_cast<int>(std::size(kViewports)))];
            gfx::setviewport(v.left, v.top, v.right, v.bottom, v.clip);
        } else if (op < 91) {
            // Patterns, including all ones given as a user pattern.
            const unsigned patterns[] = {0xFFFF, 0xFFFF, 0x5555, 0xFF00, 0x8000};
            const int which = below(5);
            gfx::setlinestyle(which == 0 ? gfx::SOLID_LINE : gfx::USERBIT_LINE, patterns[which], 1);
        } else if (op < 94) {
            gfx::outtextxy(between(-10, 160), between(-10, 160), "Dominio");
        } else if (op < 96) {
            gfx::clearviewport();
        } else if (op < 97) {
            gfx::cleardevice();
        } else if (op < 99) {
            gfx::putpixel(between(0, 639), between(0, 479), kColours[below(7)]);
        } else {
            checkpoints.push_back(framebuffer());
        }
    }
    checkpoints.push_back(framebuffer());
    platform::set_redraw_skipping(true);
    return checkpoints;
}

class RedrawSkipping : public GraphicsTest {
protected:
    void TearDown() override {
        platform::set_redraw_skipping(true);
        GraphicsTest::TearDown();
    }
    // Restarts graphics, so both runs start from the same state.
    void restart() {
        gfx::closegraph();
        int driver = gfx::DETECT, mode = 0;
        gfx::initgraph(&driver, &mode, "");
        ASSERT_EQ(gfx::graphresult(), gfx::grOk);
    }
};

TEST_F(RedrawSkipping, RandomSequencesGiveTheSameScreenWithAndWithoutSkipping) {
    for (unsigned seed : {1u, 2u, 3u, 2026u, 77777u}) {
        restart();
        const auto skipped = run_sequence(seed, true);
        restart();
        const auto full = run_sequence(seed, false);
        ASSERT_EQ(skipped.size(), full.size());
        for (size_t i = 0; i < full.size(); ++i) {
            ASSERT_EQ(skipped[i], full[i]) << "seed " << seed << ", checkpoint " << i;
        }
    }
}

TEST_F(RedrawSkipping, TheEgaModeGivesTheSameScreenToo) {
    setenv("ENCONTRO_MODE", "ega", 1);
    restart();
    const auto skipped = run_sequence(5, true);
    restart();
    const auto full = run_sequence(5, false);
    unsetenv("ENCONTRO_MODE");
    ASSERT_EQ(skipped, full);
}

// A line drawn again is skipped only while its pixels are known to hold its
// colour: any change under it, even of one pixel, makes it drawn again.
TEST_F(RedrawSkipping, OneChangedPixelUnderALineIsDrawnAgain) {
    gfx::setcolor(8);
    for (int x = 5; x <= 155; x += 7) {
        gfx::line(5, 10, 155, 10);
        gfx::putpixel(x, 10, 3);
        gfx::line(5, 10, 155, 10);
        ASSERT_EQ(gfx::getpixel(x, 10), 8u) << x;
    }
    gfx::line(80, 10, 80, 160);
    gfx::setviewport(0, 0, 639, 479, 1);
    gfx::clearviewport();
    gfx::line(80, 10, 80, 160);
    EXPECT_EQ(gfx::getpixel(80, 100), 8u);
}

// Whatever writes the framebuffer directly says so, and lines are then drawn again.
TEST_F(RedrawSkipping, DirectWritesAreForgottenOnRequest) {
    gfx::setcolor(8);
    gfx::line(5, 10, 155, 10);
    std::memset(platform::screen().pixels, 0, sizeof platform::screen().pixels);
    platform::forget_drawn_lines();
    gfx::line(5, 10, 155, 10);
    EXPECT_EQ(gfx::getpixel(100, 10), 8u);
}

}  // namespace

namespace {

// The drawing stamp stays while drawing changes nothing and moves with
// everything that drawing depends on.
TEST_F(RedrawSkipping, TheDrawingStampMovesWithEveryChange) {
    gfx::setcolor(8);
    gfx::rectangle(5, 10, 155, 160);
    uint64_t stamp = gfx::drawing_stamp();
    gfx::rectangle(5, 10, 155, 160);  // the same pixels again
    gfx::putpixel(5, 10, 8);
    gfx::setcolor(3);                 // the colour is the caller's to compare
    EXPECT_EQ(gfx::drawing_stamp(), stamp);
    const auto moves = [&](const char* what, auto change) {
        change();
        const uint64_t now = gfx::drawing_stamp();
        EXPECT_NE(now, stamp) << what;
        stamp = now;
    };
    moves("a changed pixel", [] { gfx::putpixel(5, 10, 3); });
    moves("the viewport", [] { gfx::setviewport(0, 0, 639, 479, 1); });
    moves("the line style", [] { gfx::setlinestyle(gfx::SOLID_LINE, 0, 1); });
    moves("a clear", [] { gfx::clearviewport(); });
    moves("a direct write", [] { platform::forget_drawn_lines(); });
    moves("text", [] { gfx::outtextxy(0, 0, "A"); });
    platform::set_redraw_skipping(false);
    EXPECT_NE(gfx::drawing_stamp(), gfx::drawing_stamp());
}

}  // namespace
