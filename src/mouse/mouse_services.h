// The mouse services the program uses, each one call of the mouse driver.
#pragma once
#include <cstdint>

// 16 x 16 pointer image: screen (AND) mask rows 0-15, then cursor (XOR) mask rows 0-15.
struct CursorMask {
    uint16_t screen[16];
    uint16_t cursor[16];
};

int16_t mouse_reset();
void mouse_show();
void mouse_hide();
int16_t mouse_read(int16_t& x, int16_t& y);
void mouse_set_x_range(int16_t min, int16_t max);
void mouse_set_y_range(int16_t min, int16_t max);
int16_t mouse_press_info(int16_t& x, int16_t& y);
int16_t mouse_in_box(int16_t left, int16_t top, int16_t right, int16_t bottom);
void mouse_set_cursor(int16_t hot_x, int16_t hot_y, const CursorMask& mask);
