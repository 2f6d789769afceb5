// Plotting a point of the 3D space: its pixel, or a 2 x 2 block from it.
#include "scene/plot.h"

#include "base/numbers.h"
#include "geometry/view.h"
#include "platform/graphics.h"

void plot_point(double x, double y, double z, int16_t colour) {
    const ViewPoint view = project_view(x, y, z);
    const ScreenPoint pixel = to_screen(view.h, view.k);
    gfx::putpixel(pixel.sx, pixel.sy, colour);
}

void plot_block(double x, double y, double z, int16_t colour) {
    const BlockPixels block = block_pixels(x, y, z);
    for (const ScreenPoint& pixel : block.pixels) gfx::putpixel(pixel.sx, pixel.sy, colour);
}
