// The register-based mouse driver: services 0, 1, 2, 3, 5, 6, 7, 8 and 9 over the
// pointer position and buttons that the backend's events report, and the
// wheel (service 0x11 turns its reports on; service 3 then gives its notches,
// service 0x12 where they were turned). The pointer
// is never drawn into the framebuffer; present hands its image to the backend.
#include "platform/machine/mouse_driver.h"

#include <algorithm>

#include "platform/machine/mouse_driver_internal.h"
#include "platform/machine/screen.h"

namespace platform {

constexpr int kButtonCount = 3;  // left, right, middle

// Rows of a pointer image: '.' leaves the screen as it is, '#' is black
// (colour 0), 'o' is white (colour 15).
using PointerRows = const char* [16];

// The default pointer: an arrow with its hot spot on its tip, (0, 0).
constexpr PointerRows kDefaultArrow = {
    "#...............",
    "##..............",
    "#o#.............",
    "#oo#............",
    "#ooo#...........",
    "#oooo#..........",
    "#ooooo#.........",
    "#oooooo#........",
    "#ooooooo#.......",
    "#oooooooo#......",
    "#ooooo#####.....",
    "#oo#oo#.........",
    "#o#.#oo#........",
    "##..#oo#........",
    "#....#oo#.......",
    ".....####.......",
};

struct Driver {
    int hide_counter = -1;  // the pointer is drawn when it is 0
    int x = 0, y = 0;       // hot spot position, screen pixels
    int min_x = 0, max_x = 0, min_y = 0, max_y = 0;
    int hot_x = 0, hot_y = 0;
    uint16_t screen_mask[16] = {};
    uint16_t cursor_mask[16] = {};
    unsigned buttons_down = 0;  // bit 0 left, bit 1 right, bit 2 middle
    // Buttons pressed since the status was last read in an earlier batch of
    // events: a press and its release in one batch still read as "down" once.
    unsigned pressed_unread = 0;
    bool pressed_read = false;  // a status read has reported pressed_unread
    uint16_t presses[kButtonCount] = {};  // presses since service 5 last asked about the button
    int press_x[kButtonCount] = {}, press_y[kButtonCount] = {};  // where it was last pressed
    uint16_t releases[kButtonCount] = {};  // releases since service 6 last asked about the button
    int release_x[kButtonCount] = {}, release_y[kButtonCount] = {};  // where it was last released
    // NOTE: the wheel is reported only once the program asked for it (service
    // 0x11), so a program that knows nothing of it reads service 3 as before.
    bool wheel_reports = false;
    int wheel_notches = 0;  // turned since service 3 last reported them, positive towards the user
    // Where the first of those notches was turned, and the buttons held then.
    int wheel_x = 0, wheel_y = 0;
    unsigned wheel_buttons = 0;
};

static Driver driver;
static MouseInterruptHandler handler = nullptr;
// The last position the display reported, for a reset on a live display.
static bool pointer_reported = false;
static int reported_x = 0, reported_y = 0;
// Far below any count of hides a program makes; keeps the counter from overflowing.
constexpr int kLowestHideCounter = -30000;

static void set_default_image() {
    for (int row = 0; row < 16; ++row) {
        uint16_t screen_bits = 0, cursor_bits = 0;
        for (int col = 0; col < 16; ++col) {
            auto bit = static_cast<uint16_t>(0x8000u >> col);
            char c = kDefaultArrow[row][col];
            if (c == '.') screen_bits |= bit;
            if (c == 'o') cursor_bits |= bit;
        }
        driver.screen_mask[row] = screen_bits;
        driver.cursor_mask[row] = cursor_bits;
    }
    driver.hot_x = 0;
    driver.hot_y = 0;
}

// Keeps the position within the ranges, and within the screen whatever the ranges.
static void clamp_position() {
    driver.x = std::clamp(std::clamp(driver.x, driver.min_x, driver.max_x), 0, screen().width - 1);
    driver.y = std::clamp(std::clamp(driver.y, driver.min_y, driver.max_y), 0, screen().height - 1);
}

// Puts (min, max) in order, as the old driver did for reversed ranges.
static void set_range(uint16_t cx, uint16_t dx, int& low, int& high) {
    int a = static_cast<int16_t>(cx), b = static_cast<int16_t>(dx);
    low = std::min(a, b);
    high = std::max(a, b);
    int old_x = driver.x, old_y = driver.y;
    clamp_position();
    if (driver.x != old_x || driver.y != old_y) pointer_changed();
}

void mouse_driver_start() {
    int buttons = driver.buttons_down;  // what is held stays held
    driver = Driver{};
    driver.buttons_down = static_cast<unsigned>(buttons);
    driver.min_x = 0;
    driver.max_x = screen().width - 1;
    driver.min_y = 0;
    driver.max_y = screen().height - 1;
    driver.x = screen().width / 2;
    driver.y = screen().height / 2;
    set_default_image();
    pointer_reported = false;
    pointer_changed();
}

void mouse_pointer_moved(int x, int y) {
    pointer_reported = true;
    reported_x = x;
    reported_y = y;
    int old_x = driver.x, old_y = driver.y;
    driver.x = x;
    driver.y = y;
    clamp_position();
    if (driver.x != old_x || driver.y != old_y) pointer_changed();
}

void mouse_button_changed(MouseButton button, bool down) {
    int index = static_cast<int>(button);
    if (index < 0 || index >= kButtonCount) return;
    unsigned bit = 1u << index;
    if (down && !(driver.buttons_down & bit)) {
        driver.pressed_unread |= bit;
        if (driver.presses[index] < 0xFFFF) ++driver.presses[index];
        driver.press_x[index] = driver.x;
        driver.press_y[index] = driver.y;
    }
    if (!down && (driver.buttons_down & bit)) {
        if (driver.releases[index] < 0xFFFF) ++driver.releases[index];
        driver.release_x[index] = driver.x;
        driver.release_y[index] = driver.y;
    }
    driver.buttons_down = down ? (driver.buttons_down | bit) : (driver.buttons_down & ~bit);
}

void mouse_wheel_turned(int notches) {
    if (driver.wheel_notches == 0) {
        driver.wheel_x = driver.x;
        driver.wheel_y = driver.y;
        driver.wheel_buttons = driver.buttons_down;
    }
    // Kept within what one report can hold, so no count can overflow.
    driver.wheel_notches = std::clamp(driver.wheel_notches - notches, -127, 127);
}

void mouse_events_begin() {
    if (!driver.pressed_read) return;
    driver.pressed_unread = 0;
    driver.pressed_read = false;
}

// The button bits a status read reports: those down now and those pressed
// since the last batch whose press no read has seen yet.
// NOTE: a quick click (a tap, or a press and release that reach the display
// between two polls) would otherwise never be seen as "down"; the press stays
// in the bits until the batch after the first read that reported it.
static uint16_t status_buttons() {
    if (driver.pressed_unread != 0) driver.pressed_read = true;
    return static_cast<uint16_t>(driver.buttons_down | driver.pressed_unread);
}

PointerImage mouse_pointer_image() {
    PointerImage image;
    image.visible = driver.hide_counter == 0;
    image.x = driver.x;
    image.y = driver.y;
    image.hot_x = driver.hot_x;
    image.hot_y = driver.hot_y;
    std::copy(std::begin(driver.screen_mask), std::end(driver.screen_mask), image.screen_mask);
    std::copy(std::begin(driver.cursor_mask), std::end(driver.cursor_mask), image.cursor_mask);
    return image;
}

// Services 5 and 6: the buttons' status, and of button BX how many presses
// (releases) came since the service last asked, and where the last one was;
// the count starts again. Before the first since reset the place is (0, 0);
// a button number the driver does not have has none, at (0, 0).
static void report_button_events(MouseRegs& regs, uint16_t counts[], const int xs[], const int ys[]) {
    regs.ax = status_buttons();
    if (regs.bx >= kButtonCount) {
        regs.bx = 0;
        regs.cx = 0;
        regs.dx = 0;
        return;
    }
    const int index = regs.bx;
    regs.bx = counts[index];
    regs.cx = static_cast<uint16_t>(xs[index]);
    regs.dx = static_cast<uint16_t>(ys[index]);
    counts[index] = 0;
}

// The driver itself: answers one service in the registers.
static void driver_interrupt(MouseRegs& regs) {
    switch (regs.ax) {
    case 0: {  // Reset: is there a mouse, and with how many buttons
        Backend* display = backend();
        int buttons = display != nullptr ? display->mouse_buttons() : 0;
        // NOTE: reset centres the pointer, as the old driver did with a mouse
        // it moved itself. On a live display the pointer is the desktop's and
        // may already lie elsewhere in the window: it stays where the display
        // last reported it, so the pointer drawn is the one under the user's hand.
        const bool keep = pointer_reported && display != nullptr && display->live();
        const int keep_x = reported_x, keep_y = reported_y;
        mouse_driver_start();
        if (keep) mouse_pointer_moved(keep_x, keep_y);
        if (buttons > 0) {
            regs.ax = 0xFFFF;
            regs.bx = static_cast<uint16_t>(buttons);
        } else {
            regs.ax = 0;
        }
        break;
    }
    case 1:  // Show: one step towards drawn, never above 0
        if (driver.hide_counter < 0 && ++driver.hide_counter == 0) pointer_changed();
        break;
    case 2:  // Hide
        if (driver.hide_counter == 0) pointer_changed();
        if (driver.hide_counter > kLowestHideCounter) --driver.hide_counter;
        break;
    case 3:  // Position and buttons; with wheel reports on, BH the notches since the last report
        regs.bx = status_buttons();
        if (driver.wheel_reports) {
            regs.bx = static_cast<uint16_t>(regs.bx | (static_cast<uint8_t>(driver.wheel_notches) << 8));
            driver.wheel_notches = 0;
        }
        regs.cx = static_cast<uint16_t>(driver.x);
        regs.dx = static_cast<uint16_t>(driver.y);
        break;
    case 5:  // Press information of button BX
        report_button_events(regs, driver.presses, driver.press_x, driver.press_y);
        break;
    case 6:  // Release information of button BX, as service 5 tells of presses
        report_button_events(regs, driver.releases, driver.release_x, driver.release_y);
        break;
    case 7:  // Column range CX..DX
        set_range(regs.cx, regs.dx, driver.min_x, driver.max_x);
        break;
    case 8:  // Row range CX..DX
        set_range(regs.cx, regs.dx, driver.min_y, driver.max_y);
        break;
    case 9:  // Pointer image at ES:DX, hot spot (BX, CX); no image, no change
        if (regs.es_dx == nullptr) break;
        driver.hot_x = static_cast<int16_t>(regs.bx);
        driver.hot_y = static_cast<int16_t>(regs.cx);
        std::copy(regs.es_dx, regs.es_dx + 16, driver.screen_mask);
        std::copy(regs.es_dx + 16, regs.es_dx + 32, driver.cursor_mask);
        pointer_changed();
        break;
    case 0x11:  // Wheel reports on: AX 0x574D when there is a wheel, CX bit 0 set
        driver.wheel_reports = true;
        driver.wheel_notches = 0;
        regs.ax = 0x574D;
        regs.cx = 1;
        break;
    case 0x12:  // Where the notches service 3 last reported were turned: CX, DX; BX the buttons held then
        regs.bx = static_cast<uint16_t>(driver.wheel_buttons);
        regs.cx = static_cast<uint16_t>(driver.wheel_x);
        regs.dx = static_cast<uint16_t>(driver.wheel_y);
        break;
    default:  // Services the driver does not offer leave the registers as they are
        break;
    }
}

}  // namespace platform

void mouse_interrupt(MouseRegs& regs) {
    if (platform::handler != nullptr) {
        platform::handler(regs);
    } else {
        platform::driver_interrupt(regs);
    }
}

void set_mouse_interrupt_handler(MouseInterruptHandler new_handler) { platform::handler = new_handler; }
