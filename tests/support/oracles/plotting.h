// Test oracles of the point pixels: plotting a point of the 3D space in the
// view in force, one putpixel at a time.
#pragma once
#include <cstdint>

#include "geometry/view.h"
#include "scene/plot.h"

// Sets the one pixel of a 3D point.
void plot_point(double x, double y, double z, int16_t colour);
// Sets a pixel plot_point computed.
void plot_pixel(ScreenPoint pixel, int16_t colour);
// Sets a 2 x 2 block of pixels at a 3D point.
void plot_block(double x, double y, double z, int16_t colour);
// Sets the block's pixels, in its order.
void plot_block_pixels(const BlockPixels& block, int16_t colour);
