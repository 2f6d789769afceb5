// Graphics start and the fixed part of the picture: background, axes, wire-frames.
#pragma once
#include <cstdint>

// 1 when the scene has been drawn, 0 when graphics failed to start.
int16_t draw_scene();
// 1 when graphics are on; 0 after a failure, with the message printed.
int16_t start_graphics();
// Moves a box up and left so that the margins below and to its right fit on the screen.
void fit_domain_box(int16_t& a, int16_t& b, int16_t& c, int16_t& d, int16_t bottom_margin,
                    int16_t right_margin);
// The fixed part on the screen as it is: cleared, the axes, both wire-frames.
void draw_fixed_picture();
