// Plotting a point of the 3D space: its pixel, or a 2 x 2 block from it.
#include "support/oracles/plotting.h"

#include "base/numbers.h"
#include "geometry/view.h"
#include "platform/machine/graphics.h"

void plot_point(double x, double y, double z, int16_t colour) {
    plot_pixel(point_pixel(view_frame(), x, y, z), colour);
}

void plot_pixel(ScreenPoint pixel, int16_t colour) { gfx::putpixel(pixel.sx, pixel.sy, colour); }

void plot_block(double x, double y, double z, int16_t colour) { plot_block_pixels(block_pixels(x, y, z), colour); }

void plot_block_pixels(const BlockPixels& block, int16_t colour) {
    for (const ScreenPoint& pixel : block.pixels) plot_pixel(pixel, colour);
}
