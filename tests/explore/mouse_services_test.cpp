// The mouse services against a recording stand-in for the driver: what each
// service puts into the registers, and how it reads the answer.
#include "explore/mouse_services.h"

#include <gtest/gtest.h>

#include "support/recording_driver.h"

using namespace mouse_test;

namespace {

class MouseServices : public ::testing::Test {
protected:
    RecordingDriver driver;

    // The one call a service made.
    const RecordedCall& only_call() {
        EXPECT_EQ(calls().size(), 1u);
        return calls().front();
    }
};

// Register values the driver answers to a reset, and the count mouse_reset should make of them.
struct ResetCase {
    uint16_t ax, bx;
    int16_t expected;
};

// The whole AX word has to match: 0xFFFE and 0x7FFF differ from 0xFFFF by one bit and still give
// 0, whatever BX holds. With a match, BX comes back as a signed value, so 0xFFFF reads as -1.
TEST_F(MouseServices, ResetReturnsTheButtonCountOnlyWhenTheDriverAnswers0xFFFF) {
    const ResetCase cases[] = {
        {0xFFFF, 2, 2},
        {0xFFFF, 3, 3},
        {0xFFFF, 0xFFFF, -1},  // handed back as it is; the caller counts it as a mouse
        {0xFFFF, 0, 0},        // a driver without buttons counts as no mouse
        {0x0000, 2, 0},
        {0xFFFE, 2, 0},
        {0x7FFF, 3, 0},
        {0x0001, 0xFFFF, 0},
    };
    for (const ResetCase& c : cases) {
        // The log is emptied for each case, otherwise the size check below would count the calls
        // of earlier cases.
        calls().clear();
        answers().reset_ax = c.ax;
        answers().reset_bx = c.bx;
        EXPECT_EQ(mouse_reset(), c.expected) << "AX " << c.ax << " BX " << c.bx;
        ASSERT_EQ(calls().size(), 1u);
        EXPECT_EQ(calls()[0].ax, 0);
        EXPECT_FALSE(calls()[0].has_mask);
    }
}

TEST_F(MouseServices, ShowAndHideAreServices1And2) {
    mouse_show();
    mouse_hide();
    ASSERT_EQ(calls().size(), 2u);
    EXPECT_EQ(calls()[0].ax, 1);
    EXPECT_EQ(calls()[1].ax, 2);
}

struct ButtonCase {
    uint16_t bits;
    int16_t code;
};

// The codes are 0 for left, 1 for right, 2 for middle and 3 for none, tested in that order. 0xFFFC
// has the two lowest bits clear and the third set, so it gives 2 despite the higher bits.
TEST_F(MouseServices, ReadGivesThePositionAndTheWinningButton) {
    const ButtonCase cases[] = {
        {0b000, 3}, {0b001, 0}, {0b010, 1}, {0b100, 2},
        {0b011, 0},  // left wins over right
        {0b101, 0},  // left wins over middle
        {0b110, 1},  // right wins over middle
        {0b111, 0},
        {0b1000, 3},  // bits beyond the three buttons mean nothing
        {0xFFF8, 3},
        {0xFFFC, 2},
    };
    for (const ButtonCase& c : cases) {
        calls().clear();
        answers().buttons = c.bits;
        answers().x = 639;
        answers().y = 479;
        // Both start at 0, unlike the answers, so a read that left them untouched would fail.
        int16_t x = 0, y = 0;
        EXPECT_EQ(mouse_read(x, y), c.code) << "buttons " << c.bits;
        EXPECT_EQ(x, 639);
        EXPECT_EQ(y, 479);
        EXPECT_EQ(only_call().ax, 3);
    }
}

TEST_F(MouseServices, ReadHandsBackCxAndDxAsSignedValues) {
    answers().x = -1;
    answers().y = INT16_MIN;
    int16_t x = 0, y = 0;
    mouse_read(x, y);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, INT16_MIN);
}

// The recorded registers are compared as unsigned words, so a minimum of -5 appears as 65536 - 5 =
// 65531, or 0xFFFB.
TEST_F(MouseServices, RangesAreServices7And8WithMinInCxAndMaxInDx) {
    mouse_set_x_range(0, 639);
    mouse_set_y_range(-5, 479);
    ASSERT_EQ(calls().size(), 2u);
    EXPECT_EQ(calls()[0].ax, 7);
    EXPECT_EQ(calls()[0].cx, 0);
    EXPECT_EQ(calls()[0].dx, 639);
    EXPECT_EQ(calls()[1].ax, 8);
    EXPECT_EQ(calls()[1].cx, 0xFFFB);
    EXPECT_EQ(calls()[1].dx, 479);
}

struct PressCase {
    uint16_t ax;
    int16_t expected;
};

// Any nonzero AX becomes exactly 1, so 2 and 0x8000 do not come through as they are. The position
// is that of the last left press, even when another button is the one held.
TEST_F(MouseServices, PressInfoAsksAboutTheLeftButtonAndTellsWhetherAnyIsDown) {
    const PressCase cases[] = {
        {0, 0},  // after a complete click: nothing is down any more
        {1, 1},  // left held
        {2, 1},  // right held alone: still 1, with the last left press position
        {4, 1},  // middle held
        {7, 1},
        {0x8000, 1},
    };
    for (const PressCase& c : cases) {
        calls().clear();
        answers().press_ax = c.ax;
        // Stays 1 in every case, including AX 0 with an expected 0, which shows that the press
        // count does not decide the result.
        answers().press_bx = 1;  // a press counted since the last call
        answers().press_x = 65;
        answers().press_y = -2;
        answers().x = 300;  // where the pointer is now must not matter
        answers().y = 300;
        int16_t x = 0, y = 0;
        EXPECT_EQ(mouse_press_info(x, y), c.expected) << "AX " << c.ax;
        EXPECT_EQ(x, 65);
        EXPECT_EQ(y, -2);
        const RecordedCall& call = only_call();
        EXPECT_EQ(call.ax, 5);
        // BX selects the left button for the press position, while the AX answer covers all the
        // buttons.
        EXPECT_EQ(call.bx, 0);
    }
}

struct BoxCase {
    int16_t x, y;
    int16_t expected;
    const char* where;
};

// The arguments are left, top, right, bottom, so the box spans columns 10 to 30 and rows 20 to 40.
// The position comes from a single read of the driver, service 3, made inside mouse_in_box.
TEST_F(MouseServices, InBoxCountsAllFourEdgesAsInside) {
    const BoxCase cases[] = {
        {10, 20, 1, "top-left corner"},     {30, 20, 1, "top-right corner"},
        {10, 40, 1, "bottom-left corner"},  {30, 40, 1, "bottom-right corner"},
        {10, 30, 1, "left edge"},           {30, 30, 1, "right edge"},
        {20, 20, 1, "top edge"},            {20, 40, 1, "bottom edge"},
        {20, 30, 1, "middle"},
        {9, 30, 0, "one left of the left edge"},
        {31, 30, 0, "one right of the right edge"},
        {20, 19, 0, "one above the top edge"},
        {20, 41, 0, "one below the bottom edge"},
        {9, 19, 0, "diagonally off the corner"},
        {-32768, 30, 0, "far left"},
        {32767, 30, 0, "far right"},
    };
    for (const BoxCase& c : cases) {
        calls().clear();
        answers().x = c.x;
        answers().y = c.y;
        EXPECT_EQ(mouse_in_box(10, 20, 30, 40), c.expected) << c.where;
        EXPECT_EQ(only_call().ax, 3);
    }
}

// An unsigned comparison would fail the first case: -1 would read as 65535, which is past the
// right edge of 10.
TEST_F(MouseServices, InBoxComparesSigned) {
    const BoxCase cases[] = {
        {-1, -1, 1, "negative position in a box around the origin"},
        {-10, 10, 1, "negative left edge"},
        {-11, 0, 0, "one left of a negative edge"},
        {0, 11, 0, "one below"},
    };
    for (const BoxCase& c : cases) {
        answers().x = c.x;
        answers().y = c.y;
        EXPECT_EQ(mouse_in_box(-10, -10, 10, 10), c.expected) << c.where;
    }
}

// The edges are not swapped into order: x = 20 fails against a left edge of 30. The row lies
// within 10 to 30, so only the columns can cause the 0.
TEST_F(MouseServices, InBoxWithLeftPastRightHoldsNothing) {
    answers().x = 20;
    answers().y = 20;
    EXPECT_EQ(mouse_in_box(30, 10, 10, 30), 0);
}

// Each mask word carries its row number and a prefix for its half, so a swapped half or a shifted
// row shows up. Row 3, for instance, must arrive as 0x1003 at index 3 and 0xA003 at index 19. The
// hot spot uses 8 and 7 so that exchanged coordinates are noticed too.
TEST_F(MouseServices, SetCursorHandsTheHotSpotAndThe32WordsScreenMaskFirst) {
    CursorMask mask;
    for (int row = 0; row < 16; ++row) {
        mask.screen[row] = static_cast<uint16_t>(0x1000 + row);
        mask.cursor[row] = static_cast<uint16_t>(0xA000 + row);
    }
    mouse_set_cursor(8, 7, mask);
    const RecordedCall& call = only_call();
    EXPECT_EQ(call.ax, 9);
    EXPECT_EQ(call.bx, 8);
    EXPECT_EQ(call.cx, 7);
    // Stops the test here if no mask was recorded, since the loop below would have nothing
    // meaningful to compare.
    ASSERT_TRUE(call.has_mask);
    for (int row = 0; row < 16; ++row) {
        EXPECT_EQ(call.mask[row], 0x1000 + row) << "screen mask row " << row;
        EXPECT_EQ(call.mask[16 + row], 0xA000 + row) << "cursor mask row " << row;
    }
}

}  // namespace
