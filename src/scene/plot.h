// Plotting a point of the 3D space on the screen.
#pragma once
#include <cstdint>

// Sets the one pixel of a 3D point.
void plot_point(double x, double y, double z, int16_t colour);
// Sets a 2 x 2 block of pixels at a 3D point.
void plot_block(double x, double y, double z, int16_t colour);
