// Lines and rectangles: the pixels and the pattern phase of every line match
// a plain step-by-step Bresenham reference, however far the ends lie off the
// screen, and rectangles are four such lines in a known order.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <random>

#include "support/headless_screen.h"

using testing_support::framebuffer;
using GraphicsTest = testing_support::HeadlessScreen;
using testing_support::pixel_at;

namespace {

struct Clip {
    long long x0, y0, x1, y1;
};

// The reference: walks every step of the major axis with the classic error
// term (ties move the minor axis), drawing the steps that fall in clip.
void reference_line(std::vector<uint8_t>& image, long long x1, long long y1, long long x2, long long y2,
                    unsigned pattern, uint8_t colour, const Clip& clip) {
    long long dx = std::llabs(x2 - x1), dy = std::llabs(y2 - y1);
    long long sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
    bool steep = dy > dx;
    long long major = steep ? dy : dx, minor = steep ? dx : dy;
    long long x = x1, y = y1;
    long long error = 2 * minor - major;
    for (long long i = 0; i <= major; ++i) {
        bool on = (pattern >> (15 - (i % 16))) & 1;
        if (on && x >= clip.x0 && x <= clip.x1 && y >= clip.y0 && y <= clip.y1)
            image[static_cast<size_t>(y * 640 + x)] = colour;
        if (error >= 0) {
            if (steep) x += sx; else y += sy;
            error -= 2 * major;
        }
        error += 2 * minor;
        if (steep) y += sy; else x += sx;
    }
}

Clip clip_of(int left, int top, int right, int bottom, int clip) {
    if (!clip) return {0, 0, 639, 479};
    return {std::max(0, left), std::max(0, top), std::min(639, right), std::min(479, bottom)};
}

TEST_F(GraphicsTest, LinesMatchTheReferenceForRandomEndsAndViewports) {
    std::mt19937 random(20261231);
    std::uniform_int_distribution<int> near(-50, 700), far(-40000, 40000), edge(-100, 740);
    std::uniform_int_distribution<unsigned> bits(0, 0xFFFF);
    for (int n = 0; n < 3000; ++n) {
        int left = edge(random), top = edge(random), right = edge(random), bottom = edge(random);
        int clip = n % 3 != 0;
        unsigned pattern = n % 4 == 0 ? 0xFFFF : bits(random);
        gfx::cleardevice();
        gfx::setviewport(left, top, right, bottom, clip);
        gfx::setlinestyle(gfx::USERBIT_LINE, pattern, 1);
        gfx::setcolor(1 + n % 15);
        auto pick = [&](int i) { return (n + i) % 3 == 0 ? far(random) : near(random); };
        int x1 = pick(0), y1 = pick(1), x2 = pick(2), y2 = pick(5);
        gfx::line(x1, y1, x2, y2);
        std::vector<uint8_t> expected(640 * 480, 0);
        reference_line(expected, static_cast<long long>(left) + x1, static_cast<long long>(top) + y1,
                       static_cast<long long>(left) + x2, static_cast<long long>(top) + y2, pattern,
                       static_cast<uint8_t>(1 + n % 15), clip_of(left, top, right, bottom, clip));
        ASSERT_EQ(framebuffer(), expected) << "line " << n << ": (" << x1 << "," << y1 << ")-(" << x2 << ","
                                           << y2 << ") viewport " << left << "," << top << "," << right << ","
                                           << bottom << " clip " << clip << " pattern " << pattern;
    }
}

// Solid rows and columns are drawn as runs, not stepped: the same pixels,
// over a screen that already holds other colours (and the same colour).
TEST_F(GraphicsTest, SolidRowsAndColumnsMatchTheReference) {
    std::mt19937 random(31);
    std::uniform_int_distribution<int> near(-50, 700), far(-40000, 40000), edge(-100, 740), colour(1, 3);
    std::vector<uint8_t> expected(640 * 480, 0);
    for (int n = 0; n < 3000; ++n) {
        int left = edge(random), top = edge(random), right = edge(random), bottom = edge(random);
        int clip = n % 3 != 0;
        if (n % 5 == 0) {
            left = top = 0;
            right = 639;
            bottom = 479;
        }
        gfx::setviewport(left, top, right, bottom, clip);
        // The solid style and a user pattern of all ones are the same line.
        if (n % 2) gfx::setlinestyle(gfx::SOLID_LINE, 0, 1);
        else gfx::setlinestyle(gfx::USERBIT_LINE, 0xFFFF, 1);
        const uint8_t c = static_cast<uint8_t>(colour(random));
        gfx::setcolor(c);
        auto pick = [&](int i) { return (n + i) % 7 == 0 ? far(random) : near(random); };
        int x1 = pick(0), y1 = pick(1), x2 = pick(2), y2 = pick(3);
        if (n % 2) y2 = y1;
        else x2 = x1;
        gfx::line(x1, y1, x2, y2);
        reference_line(expected, static_cast<long long>(left) + x1, static_cast<long long>(top) + y1,
                       static_cast<long long>(left) + x2, static_cast<long long>(top) + y2, 0xFFFF, c,
                       clip_of(left, top, right, bottom, clip));
        ASSERT_EQ(framebuffer(), expected) << "line " << n << ": (" << x1 << "," << y1 << ")-(" << x2 << ","
                                           << y2 << ") viewport " << left << "," << top << "," << right << ","
                                           << bottom << " clip " << clip;
    }
}

TEST_F(GraphicsTest, VeryLongLinesMatchTheReferenceOnTheScreen) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> huge(-(1 << 23), 1 << 23), onscreen(0, 639);
    std::uniform_int_distribution<unsigned> bits(0, 0xFFFF);
    for (int n = 0; n < 40; ++n) {
        // One end on the screen (or both far away but crossing it), the other far off.
        int x1 = onscreen(random), y1 = onscreen(random) % 480;
        int x2 = huge(random), y2 = huge(random);
        if (n % 2) {
            x1 = 2 * x1 - x2;  // through (x1, y1) from far away on both sides
            y1 = 2 * y1 - y2;
        }
        unsigned pattern = bits(random);
        gfx::cleardevice();
        gfx::setlinestyle(gfx::USERBIT_LINE, pattern, 1);
        gfx::line(x1, y1, x2, y2);
        std::vector<uint8_t> expected(640 * 480, 0);
        reference_line(expected, x1, y1, x2, y2, pattern, 15, {0, 0, 639, 479});
        ASSERT_EQ(framebuffer(), expected) << "(" << x1 << "," << y1 << ")-(" << x2 << "," << y2 << ")";
    }
}

// Lines between the extremes of int, whose pixels on the screen are known
// exactly: rows, columns and diagonals, with the pattern phase counted from
// the first end however far away it lies.
TEST_F(GraphicsTest, LinesBetweenTheExtremesOfIntDrawTheirScreenPartOnly) {
    gfx::setlinestyle(gfx::USERBIT_LINE, 0x8000, 1);  // every 16th step
    gfx::line(INT_MIN, 7, INT_MAX, 7);
    for (int x = 0; x < 640; ++x) {
        long long step = static_cast<long long>(x) - INT_MIN;
        ASSERT_EQ(pixel_at(x, 7), step % 16 == 0 ? 15 : 0) << x;
    }
    gfx::cleardevice();
    gfx::line(3, INT_MAX, 3, INT_MIN);  // upward
    for (int y = 0; y < 480; ++y) {
        long long step = static_cast<long long>(INT_MAX) - y;
        ASSERT_EQ(pixel_at(3, y), step % 16 == 0 ? 15 : 0) << y;
    }
    gfx::cleardevice();
    gfx::setlinestyle(gfx::SOLID_LINE, 0, 1);
    gfx::line(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    gfx::line(INT_MAX, INT_MIN, INT_MIN, INT_MAX);  // x + y = -1: never on the screen
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) ASSERT_EQ(pixel_at(x, y), x == y ? 15 : 0) << x << "," << y;
    // Through a viewport at the far end of int as well.
    gfx::cleardevice();
    gfx::setviewport(INT_MAX, INT_MAX, INT_MAX, INT_MAX, 0);
    gfx::line(INT_MIN, INT_MIN + 5, -INT_MAX, -INT_MAX + 5);  // screen (-1, 4) to (0, 5)
    gfx::setviewport(0, 0, 639, 479, 1);
    std::vector<uint8_t> expected(640 * 480, 0);
    reference_line(expected, static_cast<long long>(INT_MAX) + INT_MIN, static_cast<long long>(INT_MAX) + INT_MIN + 5,
                   0, 5, 0xFFFF, 15, {0, 0, 639, 479});
    EXPECT_EQ(framebuffer(), expected);
}

TEST_F(GraphicsTest, SixteenBitExtremesWithOffsetViewports) {
    const int ends[] = {-32768, -32767, -1, 0, 1, 320, 639, 32767};
    const int origins[] = {-32768, -640, 0, 250, 32767};
    for (int ox : origins) {
        for (int x1 : ends) {
            for (int y2 : ends) {
                gfx::cleardevice();
                gfx::setviewport(ox, 100, 639, 300, 0);
                gfx::setlinestyle(gfx::USERBIT_LINE, 0x5555, 1);
                gfx::line(x1, -32768, 32767, y2);
                std::vector<uint8_t> expected(640 * 480, 0);
                reference_line(expected, static_cast<long long>(ox) + x1, 100 - 32768, static_cast<long long>(ox) + 32767,
                               100LL + y2, 0x5555, 15, {0, 0, 639, 479});
                ASSERT_EQ(framebuffer(), expected) << ox << " " << x1 << " " << y2;
            }
        }
    }
}

TEST_F(GraphicsTest, PatternStartsAtBit15AndRestartsWithEachLine) {
    gfx::setlinestyle(gfx::USERBIT_LINE, 0x5555, 1);  // dotted: the first pixel is off
    gfx::line(0, 0, 5, 0);
    gfx::line(0, 1, 5, 1);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x <= 5; ++x) EXPECT_EQ(pixel_at(x, y), x % 2 == 1 ? 15 : 0) << x << "," << y;
    // From the second end to the first: the phase follows the drawing order.
    gfx::line(6, 3, 0, 3);
    for (int x = 0; x <= 6; ++x) EXPECT_EQ(pixel_at(x, 3), (6 - x) % 2 == 1 ? 15 : 0) << x;
    // A line clipped at its start keeps the phase it has at the clip edge.
    gfx::setlinestyle(gfx::USERBIT_LINE, 0x8000, 1);
    gfx::line(-5, 10, 40, 10);
    for (int x = 0; x <= 40; ++x) EXPECT_EQ(pixel_at(x, 10), (x + 5) % 16 == 0 ? 15 : 0) << x;
    // Solid again, whatever pattern comes with it.
    gfx::setlinestyle(gfx::SOLID_LINE, 0x0001, 1);
    gfx::line(0, 20, 9, 20);
    for (int x = 0; x <= 9; ++x) EXPECT_EQ(pixel_at(x, 20), 15);
}

TEST_F(GraphicsTest, LineIncludesBothEndsAndOnePixelPerMajorStep) {
    gfx::line(10, 10, 20, 13);
    int count = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) count += pixel_at(x, y) != 0;
    EXPECT_EQ(count, 11);
    EXPECT_EQ(pixel_at(10, 10), 15);
    EXPECT_EQ(pixel_at(20, 13), 15);
    for (int x = 10; x <= 20; ++x) {
        int in_column = 0;
        for (int y = 0; y < 480; ++y) in_column += pixel_at(x, y) != 0;
        EXPECT_EQ(in_column, 1) << x;
    }
    gfx::cleardevice();
    gfx::line(50, 60, 50, 60);  // a point
    EXPECT_EQ(pixel_at(50, 60), 15);
}

TEST_F(GraphicsTest, RectangleIsFourLinesClockwiseFromTopLeft) {
    gfx::setlinestyle(gfx::USERBIT_LINE, 0xC000, 1);  // the first two pixels of each edge
    gfx::rectangle(10, 10, 20, 15);
    std::vector<uint8_t> expected(640 * 480, 0);
    for (auto [x, y] : {std::pair{10, 10}, {11, 10},    // top, left to right
                        {20, 10}, {20, 11},             // right, downwards
                        {20, 15}, {19, 15},             // bottom, right to left
                        {10, 15}, {10, 14}})            // left, upwards
        expected[static_cast<size_t>(y * 640 + x)] = 15;
    EXPECT_EQ(framebuffer(), expected);
}

TEST_F(GraphicsTest, SolidRectangleIsItsBorder) {
    gfx::setviewport(5, 5, 639, 479, 1);
    gfx::setcolor(6);
    gfx::rectangle(20, 18, 10, 10);  // corners given the other way round
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            bool border = ((x == 15 || x == 25) && y >= 15 && y <= 23) || ((y == 15 || y == 23) && x >= 15 && x <= 25);
            ASSERT_EQ(pixel_at(x, y), border ? 6 : 0) << x << "," << y;
        }
}

TEST_F(GraphicsTest, RectangleClippedByTheViewport) {
    gfx::setviewport(100, 100, 110, 110, 1);
    gfx::rectangle(-5, -5, 5, 20);
    std::vector<uint8_t> expected(640 * 480, 0);
    for (int y = 100; y <= 110; ++y) expected[static_cast<size_t>(y * 640 + 105)] = 15;
    EXPECT_EQ(framebuffer(), expected);
}

}  // namespace
