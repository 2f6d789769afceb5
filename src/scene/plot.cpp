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
    const ViewPoint view = project_view(x, y, z);
    const ScreenReal r = to_screen_real(view.h, view.k);
    // The 1 is added to the real before truncation, so near zero the block
    // can be one pixel narrow.
    gfx::putpixel(truncate_to_int(r.x), truncate_to_int(r.y), colour);
    gfx::putpixel(truncate_to_int(r.x + 1), truncate_to_int(r.y + 1), colour);
    gfx::putpixel(truncate_to_int(r.x + 1), truncate_to_int(r.y), colour);
    gfx::putpixel(truncate_to_int(r.x), truncate_to_int(r.y + 1), colour);
}
