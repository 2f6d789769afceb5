// The mouse driver's services, answered from the events a backend delivers.
#include <gtest/gtest.h>

#include "platform/machine/console.h"
#include "support/fake_backend.h"
#include "support/headless_screen.h"
#include "platform/machine/mouse_driver.h"
#include "platform/machine/mouse_driver_internal.h"

using platform::MouseButton;
using platform_test::button_event;
using platform_test::FakeBackend;
using GraphicsTest = testing_support::HeadlessScreen;
using platform_test::move_event;

namespace {

class MouseDriverTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        fake = platform_test::install_fake_backend();
    }
    // Calls a service with AX = service and the other registers given.
    static MouseRegs call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0,
                          const uint16_t* es_dx = nullptr) {
        MouseRegs regs;
        regs.ax = ax;
        regs.bx = bx;
        regs.cx = cx;
        regs.dx = dx;
        regs.es_dx = es_dx;
        mouse_interrupt(regs);
        return regs;
    }
    // Delivers events through the console, as a pump would.
    void deliver(std::vector<platform::Event> events) {
        fake->batches.push_back(std::move(events));
        con::kbhit();
    }
    static bool visible() { return platform::mouse_pointer_image().visible; }
    FakeBackend* fake = nullptr;
};

TEST_F(MouseDriverTest, ResetAnswersTheButtonCountWhenThereIsAMouse) {
    struct Case {
        int buttons;
        uint16_t ax, bx;
    } cases[] = {{2, 0xFFFF, 2}, {3, 0xFFFF, 3}, {1, 0xFFFF, 1}, {0xFFFF, 0xFFFF, 0xFFFF}, {0, 0, 0x1234}};
    for (const Case& c : cases) {
        fake->buttons = c.buttons;
        MouseRegs regs = call(0, 0x1234);
        EXPECT_EQ(regs.ax, c.ax) << c.buttons;
        EXPECT_EQ(regs.bx, c.bx) << c.buttons;
    }
}

TEST_F(MouseDriverTest, ResetWithoutGraphicsFindsNoMouse) {
    gfx::closegraph();
    EXPECT_EQ(call(0).ax, 0);
}

TEST_F(MouseDriverTest, ResetHidesCentresAndClearsPresses) {
    fake->is_live = false;  // a display without a pointer of its own, as headless
    call(7, 0, 10, 20);
    deliver({move_event(15, 15), button_event(MouseButton::left, true), button_event(MouseButton::left, false)});
    call(1);
    ASSERT_TRUE(visible());
    call(0);
    EXPECT_FALSE(visible());
    MouseRegs pos = call(3);
    EXPECT_EQ(pos.cx, 320);
    EXPECT_EQ(pos.dx, 240);
    MouseRegs press = call(5, 0);
    EXPECT_EQ(press.bx, 0) << "reset forgets earlier presses";
    EXPECT_EQ(press.cx, 0);
    EXPECT_EQ(press.dx, 0);
    // The ranges are the whole screen again.
    deliver({move_event(639, 479)});
    pos = call(3);
    EXPECT_EQ(pos.cx, 639);
    EXPECT_EQ(pos.dx, 479);
    // And the pointer image is the default arrow with its hot spot on the tip.
    platform::PointerImage image = platform::mouse_pointer_image();
    EXPECT_EQ(image.hot_x, 0);
    EXPECT_EQ(image.hot_y, 0);
    EXPECT_EQ(image.screen_mask[0] & 0x8000, 0);
    EXPECT_EQ(image.screen_mask[15] & 0x0001, 1) << "the arrow leaves the corner far from its tip transparent";
    int white = 0;
    for (uint16_t row : image.cursor_mask) white += __builtin_popcount(row);
    EXPECT_GT(white, 20);
}

TEST_F(MouseDriverTest, ResetOnALiveDisplayKeepsThePointerWhereTheDisplaySaysItIs) {
    call(0);
    EXPECT_EQ(call(3).cx, 320) << "nothing reported yet: centred";
    deliver({move_event(65, 130)});
    call(0);
    MouseRegs pos = call(3);
    EXPECT_EQ(pos.cx, 65);
    EXPECT_EQ(pos.dx, 130);
    // A new start of graphics forgets what the old display reported.
    gfx::closegraph();
    int driver = gfx::DETECT, mode = 0;
    gfx::initgraph(&driver, &mode, "");
    fake = platform_test::install_fake_backend();
    call(0);
    pos = call(3);
    EXPECT_EQ(pos.cx, 320);
    EXPECT_EQ(pos.dx, 240);
}

TEST_F(MouseDriverTest, HideCounterShowsOnlyAtZeroAndNeverRisesAboveIt) {
    call(0);
    EXPECT_FALSE(visible());  // -1 after reset
    call(1);
    EXPECT_TRUE(visible());
    call(1);
    call(1);
    call(2);
    EXPECT_FALSE(visible()) << "show stops at 0, so one hide hides again";
    call(2);
    call(1);
    EXPECT_FALSE(visible());
    call(1);
    EXPECT_TRUE(visible());
}

TEST_F(MouseDriverTest, ButtonBitsAndPosition) {
    struct Case {
        std::vector<MouseButton> down;
        uint16_t bits;
    } cases[] = {{{}, 0}, {{MouseButton::left}, 1}, {{MouseButton::right}, 2}, {{MouseButton::middle}, 4},
                 {{MouseButton::left, MouseButton::right}, 3}, {{MouseButton::right, MouseButton::middle}, 6}};
    for (const Case& c : cases) {
        std::vector<platform::Event> events{move_event(100, 50)};
        for (MouseButton b : c.down) events.push_back(button_event(b, true));
        deliver(events);
        MouseRegs regs = call(3);
        EXPECT_EQ(regs.bx, c.bits);
        EXPECT_EQ(regs.cx, 100);
        EXPECT_EQ(regs.dx, 50);
        std::vector<platform::Event> ups;
        for (MouseButton b : c.down) ups.push_back(button_event(b, false));
        deliver(ups);
        EXPECT_EQ(call(3).bx, 0);
    }
}

TEST_F(MouseDriverTest, RangesClampThePositionAndAreSwappedWhenReversed) {
    deliver({move_event(5, 400)});
    call(7, 0, 200, 100);  // reversed: 100..200
    call(8, 0, 10, 300);
    MouseRegs regs = call(3);
    EXPECT_EQ(regs.cx, 100) << "setting a range moves the pointer into it";
    EXPECT_EQ(regs.dx, 300);
    deliver({move_event(639, 0)});
    regs = call(3);
    EXPECT_EQ(regs.cx, 200);
    EXPECT_EQ(regs.dx, 10);
    deliver({move_event(150, 150)});
    regs = call(3);
    EXPECT_EQ(regs.cx, 150);
    EXPECT_EQ(regs.dx, 150);
    // Ranges that reach past the screen still keep the pointer on it.
    call(7, 0, static_cast<uint16_t>(-1000), 2000);
    call(8, 0, static_cast<uint16_t>(-32768), 32767);
    deliver({move_event(-500, 5000)});
    regs = call(3);
    EXPECT_EQ(regs.cx, 0);
    EXPECT_EQ(regs.dx, 479);
}

TEST_F(MouseDriverTest, PressInfoCountsPressesAndKeepsWhereTheLastWas) {
    MouseRegs none = call(5, 0);
    EXPECT_EQ(none.ax, 0);
    EXPECT_EQ(none.bx, 0);
    EXPECT_EQ(none.cx, 0) << "before any press the position is (0, 0)";
    EXPECT_EQ(none.dx, 0);
    deliver({move_event(10, 20), button_event(MouseButton::left, true), button_event(MouseButton::left, false),
             move_event(30, 40), button_event(MouseButton::left, true), button_event(MouseButton::left, false),
             move_event(300, 200)});
    MouseRegs left = call(5, 0);
    EXPECT_EQ(left.ax, 1) << "clicks in one batch still read as down once";
    EXPECT_EQ(left.bx, 2);
    EXPECT_EQ(left.cx, 30);
    EXPECT_EQ(left.dx, 40);
    left = call(5, 0);
    EXPECT_EQ(left.bx, 0) << "the count starts again after each call";
    EXPECT_EQ(left.cx, 30);
    deliver({});
    EXPECT_EQ(call(5, 0).ax, 0) << "released, and reported: up from the next batch on";
    // Only the right button held: some button is down, the left press stays where it was.
    deliver({move_event(50, 60), button_event(MouseButton::right, true), move_event(70, 80)});
    left = call(5, 0);
    EXPECT_EQ(left.ax, 2);
    EXPECT_EQ(left.bx, 0);
    EXPECT_EQ(left.cx, 30);
    EXPECT_EQ(left.dx, 40);
    MouseRegs right = call(5, 1);
    EXPECT_EQ(right.bx, 1);
    EXPECT_EQ(right.cx, 50);
    EXPECT_EQ(right.dx, 60);
    // A held button pressed "again" without a release is one press.
    deliver({button_event(MouseButton::middle, true), button_event(MouseButton::middle, true)});
    EXPECT_EQ(call(5, 2).bx, 1);
    // A button the driver does not have.
    MouseRegs other = call(5, 9);
    EXPECT_EQ(other.ax, 6);
    EXPECT_EQ(other.bx, 0);
    EXPECT_EQ(other.cx, 0);
}

// A quick drag's moves, release and the moves after it can come in one batch:
// the release keeps where it happened.
TEST_F(MouseDriverTest, ReleaseInfoCountsReleasesAndKeepsWhereTheLastWas) {
    EXPECT_EQ(call(6, 0).bx, 0);
    deliver({move_event(10, 20), button_event(MouseButton::left, true), move_event(30, 40),
             button_event(MouseButton::left, false), move_event(300, 200)});
    MouseRegs left = call(6, 0);
    EXPECT_EQ(left.bx, 1);
    EXPECT_EQ(left.cx, 30);
    EXPECT_EQ(left.dx, 40);
    EXPECT_EQ(call(6, 0).bx, 0) << "the count starts again after each call";
    deliver({move_event(50, 60), button_event(MouseButton::right, true), button_event(MouseButton::right, false)});
    MouseRegs right = call(6, 1);
    EXPECT_EQ(right.bx, 1);
    EXPECT_EQ(right.cx, 50);
    EXPECT_EQ(call(6, 0).bx, 0) << "the right button's release is not the left's";
    EXPECT_EQ(call(6, 9).bx, 0) << "a button the driver does not have";
}

// A press and its release in one batch (a quick click, a tap) read as "down"
// in every status read until the next batch after the first read that saw it;
// a press no read has seen yet stays down through empty batches.
TEST_F(MouseDriverTest, QuickClickReadsAsDownUntilABatchAfterItWasSeen) {
    const platform::Event click[] = {button_event(MouseButton::left, true), button_event(MouseButton::left, false)};
    struct Case {
        const char* name;
        uint16_t service;  // 3 reads BX, 5 reads AX
    } cases[] = {{"position and buttons", 3}, {"press information", 5}};
    // Buttons held since an earlier test stay held through a reset: let them go.
    deliver({button_event(MouseButton::left, false), button_event(MouseButton::right, false),
             button_event(MouseButton::middle, false)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bits = [&] {
            MouseRegs regs = call(c.service, 0);
            return c.service == 3 ? regs.bx : regs.ax;
        };
        deliver({move_event(10, 20), click[0], click[1]});
        deliver({});
        deliver({});  // no read yet: the click waits for one
        EXPECT_EQ(bits(), 1);
        EXPECT_EQ(bits(), 1) << "every read before the next batch sees it";
        deliver({});
        EXPECT_EQ(bits(), 0);
        // A press and release in separate batches with a read between: as before.
        deliver({click[0]});
        EXPECT_EQ(bits(), 1);
        deliver({click[1]});
        EXPECT_EQ(bits(), 0);
        call(5, 0);  // empties the press count
    }
    // Two quick clicks in one batch: down once, and both presses counted.
    deliver({click[0], click[1], move_event(30, 40), click[0], click[1]});
    MouseRegs regs = call(5, 0);
    EXPECT_EQ(regs.ax, 1);
    EXPECT_EQ(regs.bx, 2);
    EXPECT_EQ(regs.cx, 30);
    EXPECT_EQ(regs.dx, 40);
    // Only the button that was clicked reads as down.
    deliver({click[1], button_event(MouseButton::right, true), button_event(MouseButton::right, false)});
    EXPECT_EQ(call(3).bx, 2);
    // A reset forgets a click no read has seen.
    deliver({click[0], click[1]});
    call(0);
    EXPECT_EQ(call(3).bx, 0);
}

TEST_F(MouseDriverTest, SetCursorInstallsTheMaskAndHotSpot) {
    uint16_t mask[32];
    for (int i = 0; i < 32; ++i) mask[i] = static_cast<uint16_t>(0x1111 * (i % 7) + i);
    call(9, 7, 3, 0, mask);
    platform::PointerImage image = platform::mouse_pointer_image();
    EXPECT_EQ(image.hot_x, 7);
    EXPECT_EQ(image.hot_y, 3);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(image.screen_mask[i], mask[i]) << i;
        EXPECT_EQ(image.cursor_mask[i], mask[16 + i]) << i;
    }
    call(9, 1, 1, 0, nullptr);  // no image: nothing changes
    image = platform::mouse_pointer_image();
    EXPECT_EQ(image.hot_x, 7);
    EXPECT_EQ(image.screen_mask[5], mask[5]);
    // Reset brings the arrow back.
    call(0);
    EXPECT_EQ(platform::mouse_pointer_image().hot_x, 0);
}

platform::Event wheel_event(int notches) {
    platform::Event e;
    e.type = platform::Event::Type::wheel;
    e.notches = notches;
    return e;
}

TEST_F(MouseDriverTest, WheelIsReportedOnlyOnceAskedFor) {
    call(0);
    // Before service 0x11 the wheel changes nothing a program reads.
    deliver({move_event(10, 20), wheel_event(2)});
    EXPECT_EQ(call(3).bx, 0);
    MouseRegs on = call(0x11);
    EXPECT_EQ(on.ax, 0x574D);
    EXPECT_EQ(on.cx & 1, 1);
    EXPECT_EQ(call(3).bx, 0) << "notches turned before reports were on are not reported";
    struct Case {
        std::vector<int> turns;  // in one batch, positive away from the user
        int8_t reported;         // BH: towards the user positive
    } cases[] = {{{1}, -1}, {{-1}, 1}, {{3, -1}, -2}, {{}, 0}, {{200}, -127}, {{-90, -90}, 127}};
    for (const Case& c : cases) {
        std::vector<platform::Event> events{button_event(MouseButton::left, true)};
        for (int notches : c.turns) events.push_back(wheel_event(notches));
        deliver(events);
        const MouseRegs regs = call(3);
        EXPECT_EQ(static_cast<int8_t>(regs.bx >> 8), c.reported);
        EXPECT_EQ(regs.bx & 0xFF, 1) << "the buttons stay in BL";
        EXPECT_EQ(static_cast<int8_t>(call(3).bx >> 8), 0) << "a report empties the count";
        deliver({button_event(MouseButton::left, false)});
        call(3);
    }
    // A reset turns the reports off again.
    call(0);
    deliver({wheel_event(1)});
    EXPECT_EQ(call(3).bx, 0);
}

// Notches that come in one batch with moves and a release: service 0x12 tells
// where the first of those service 3 last reported was turned, and the
// buttons held then.
TEST_F(MouseDriverTest, WheelPlaceIsWhereTheReportedNotchesBegan) {
    call(0);
    call(0x11);
    deliver({move_event(10, 20), button_event(MouseButton::left, true), wheel_event(1), move_event(30, 40),
             wheel_event(1), button_event(MouseButton::left, false), move_event(300, 200)});
    EXPECT_EQ(static_cast<int8_t>(call(3).bx >> 8), -2);
    MouseRegs place = call(0x12);
    EXPECT_EQ(place.cx, 10);
    EXPECT_EQ(place.dx, 20);
    EXPECT_EQ(place.bx, 1) << "the left button was held";
    EXPECT_EQ(call(0x12).cx, 10) << "the place stays until the wheel turns again";
    // Turned after the release, then back and on again: where the count last left 0.
    deliver({move_event(50, 60), wheel_event(-1), wheel_event(1), move_event(70, 80), wheel_event(1),
             move_event(90, 100)});
    EXPECT_EQ(static_cast<int8_t>(call(3).bx >> 8), -1);
    place = call(0x12);
    EXPECT_EQ(place.cx, 70);
    EXPECT_EQ(place.dx, 80);
    EXPECT_EQ(place.bx, 0) << "no button was held";
}

TEST_F(MouseDriverTest, UnknownServicesLeaveTheRegisters) {
    MouseRegs regs = call(4, 11, 22, 33);
    EXPECT_EQ(regs.ax, 4);
    EXPECT_EQ(regs.bx, 11);
    EXPECT_EQ(regs.cx, 22);
    EXPECT_EQ(regs.dx, 33);
}

TEST_F(MouseDriverTest, PointerChangesReachThePresentedFrame) {
    call(1);
    con::kbhit();
    size_t presents = fake->presents.size();
    uint16_t mask[32] = {};
    call(9, 2, 2, 0, mask);
    con::kbhit();
    EXPECT_EQ(fake->presents.size(), presents + 1);
    EXPECT_EQ(fake->presents.back().pointer.hot_x, 2);
    call(2);
    con::kbhit();
    EXPECT_EQ(fake->presents.size(), presents + 2);
    EXPECT_FALSE(fake->presents.back().pointer.visible);
    // The pointer is never in the framebuffer.
    for (uint8_t p : testing_support::framebuffer()) ASSERT_EQ(p, 0);
}

int handler_calls = 0;
void counting_handler(MouseRegs& regs) {
    ++handler_calls;
    regs.ax = 0xFFFF;
    regs.bx = 7;
}

TEST_F(MouseDriverTest, HandlerSeamReplacesTheDriverUntilRestored) {
    set_mouse_interrupt_handler(counting_handler);
    MouseRegs regs = call(0);
    EXPECT_EQ(handler_calls, 1);
    EXPECT_EQ(regs.bx, 7);
    set_mouse_interrupt_handler(nullptr);
    fake->buttons = 3;
    EXPECT_EQ(call(0).bx, 3);
    EXPECT_EQ(handler_calls, 1);
}

}  // namespace
