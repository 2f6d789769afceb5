// The mouse services the program uses, each one call of the mouse driver.
#pragma once
#include <cstdint>

// 16 x 16 pointer image: screen (AND) mask rows 0-15, then cursor (XOR) mask rows 0-15.
struct CursorMask {
    uint16_t screen[16];
    uint16_t cursor[16];
};

// Resets the driver: the button count it reports (not 0 means a mouse), or 0 for none.
int16_t mouse_reset();
void mouse_show();  // pointer image on
void mouse_hide();  // pointer image off
// Pointer position; returns 0 left, else 1 right, else 2 middle button down, else 3.
int16_t mouse_read(int16_t& x, int16_t& y);
void mouse_set_x_range(int16_t min, int16_t max);  // limits the pointer's column, both ends included
void mouse_set_y_range(int16_t min, int16_t max);  // limits the pointer's row
// Where the left button was last pressed; returns 1 when any button is down now.
int16_t mouse_press_info(int16_t& x, int16_t& y);
// 1 when the pointer lies in the rectangle, all four edges included.
int16_t mouse_in_box(int16_t left, int16_t top, int16_t right, int16_t bottom);
// Turns the wheel's reports on; 1 when the driver has a wheel.
int16_t mouse_wheel_on();
// As mouse_read, with the wheel's notches since the last read (positive away
// from the user) in notches; 0 until mouse_wheel_on.
int16_t mouse_read_with_wheel(int16_t& x, int16_t& y, int16_t& notches);
// Where the notches of the last mouse_read_with_wheel were turned (the first
// of them), and the buttons held then (bit 0 left, 1 right, 2 middle).
void mouse_wheel_place(int16_t& x, int16_t& y, int16_t& buttons);
// Releases of button (0 left, 1 right, 2 middle) since the last ask, and
// where the last one was, in (x, y) (left alone when there was none).
int16_t mouse_releases(int16_t button, int16_t& x, int16_t& y);
// New pointer image with its hot spot (column, row) inside the image.
void mouse_set_cursor(int16_t hot_x, int16_t hot_y, const CursorMask& mask);
