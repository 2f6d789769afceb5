// The coordinate axes of the 3D view.
#pragma once
#include <cstdint>

// Draws the three half-axes of the given length from the origin, labelled "x", "y", "z" at their ends.
void draw_axes(int16_t length, int16_t line_colour, int16_t label_colour);
