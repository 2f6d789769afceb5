// The mouse services: each one call of the mouse driver (mouse_interrupt)
// with the function number and arguments in its registers, the answer read
// back from the registers it returns. No state is kept here.
#include "explore/mouse_services.h"

#include "platform/machine/mouse_driver.h"

namespace {

// A 16-bit register value as the signed number it holds.
int16_t as_signed(uint16_t reg) { return static_cast<int16_t>(reg); }
uint16_t as_register(int16_t value) { return static_cast<uint16_t>(value); }

}  // namespace

// Resets the driver; the button count when it answers 0xFFFF, else 0.
int16_t mouse_reset() {
    MouseRegs regs;
    regs.ax = 0;
    mouse_interrupt(regs);
    if (regs.ax == 0xFFFF) return as_signed(regs.bx);
    return 0;
}

void mouse_show() {
    MouseRegs regs;
    regs.ax = 1;
    mouse_interrupt(regs);
}

void mouse_hide() {
    MouseRegs regs;
    regs.ax = 2;
    mouse_interrupt(regs);
}

// The pointer position; the code of the button that wins (left, right, middle), 3 for none.
int16_t mouse_read(int16_t& x, int16_t& y) {
    MouseRegs regs;
    regs.ax = 3;
    mouse_interrupt(regs);
    x = as_signed(regs.cx);
    y = as_signed(regs.dx);
    if (regs.bx & 1) return 0;
    if (regs.bx & 2) return 1;
    if (regs.bx & 4) return 2;
    return 3;
}

int16_t mouse_wheel_on() {
    MouseRegs regs;
    regs.ax = 0x11;
    mouse_interrupt(regs);
    return regs.ax == 0x574D && (regs.cx & 1) != 0 ? 1 : 0;
}

int16_t mouse_read_with_wheel(int16_t& x, int16_t& y, int16_t& notches) {
    MouseRegs regs;
    regs.ax = 3;
    mouse_interrupt(regs);
    x = as_signed(regs.cx);
    y = as_signed(regs.dx);
    // BH counts towards the user; the answer counts away from the user.
    notches = static_cast<int16_t>(-static_cast<int8_t>(regs.bx >> 8));
    if (regs.bx & 1) return 0;
    if (regs.bx & 2) return 1;
    if (regs.bx & 4) return 2;
    return 3;
}

void mouse_wheel_place(int16_t& x, int16_t& y, int16_t& buttons) {
    MouseRegs regs;
    regs.ax = 0x12;
    mouse_interrupt(regs);
    x = as_signed(regs.cx);
    y = as_signed(regs.dx);
    buttons = as_signed(regs.bx);
}

int16_t mouse_releases(int16_t button, int16_t& x, int16_t& y) {
    MouseRegs regs;
    regs.ax = 6;
    regs.bx = as_register(button);
    mouse_interrupt(regs);
    if (regs.bx == 0) return 0;
    x = as_signed(regs.cx);
    y = as_signed(regs.dx);
    return static_cast<int16_t>(regs.bx);
}

void mouse_set_x_range(int16_t min, int16_t max) {
    MouseRegs regs;
    regs.ax = 7;
    regs.cx = as_register(min);
    regs.dx = as_register(max);
    mouse_interrupt(regs);
}

void mouse_set_y_range(int16_t min, int16_t max) {
    MouseRegs regs;
    regs.ax = 8;
    regs.cx = as_register(min);
    regs.dx = as_register(max);
    mouse_interrupt(regs);
}

// Where the left button was last pressed; 1 when any button is down now.
int16_t mouse_press_info(int16_t& x, int16_t& y) {
    MouseRegs regs;
    regs.ax = 5;
    regs.bx = 0;
    mouse_interrupt(regs);
    x = as_signed(regs.cx);
    y = as_signed(regs.dx);
    return regs.ax != 0 ? 1 : 0;
}

// 1 when the pointer lies in the rectangle, all four edges included.
int16_t mouse_in_box(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    MouseRegs regs;
    regs.ax = 3;
    mouse_interrupt(regs);
    const int16_t column = as_signed(regs.cx);
    const int16_t row = as_signed(regs.dx);
    if (left > column) return 0;
    if (column > right) return 0;
    if (top > row) return 0;
    if (row > bottom) return 0;
    return 1;
}

// Hands the driver a new pointer image and its hot spot.
void mouse_set_cursor(int16_t hot_x, int16_t hot_y, const CursorMask& mask) {
    // The driver takes one block of 32 words: screen mask rows 0-15, then
    // cursor mask rows 0-15. It copies the image during the call.
    uint16_t words[32];
    for (int row = 0; row < 16; ++row) {
        words[row] = mask.screen[row];
        words[16 + row] = mask.cursor[row];
    }
    MouseRegs regs;
    regs.ax = 9;
    regs.bx = as_register(hot_x);
    regs.cx = as_register(hot_y);
    regs.es_dx = words;
    mouse_interrupt(regs);
}
