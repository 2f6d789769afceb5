// Plotting a point of the 3D space on the screen.
#pragma once
#include <cstdint>

#include "base/numbers.h"
#include "geometry/view.h"

// Sets the one pixel of a 3D point.
void plot_point(double x, double y, double z, int16_t colour);
// The pixels of the 2 x 2 block at a 3D point, in the order plot_block sets them.
struct BlockPixels {
    ScreenPoint pixels[4];
};
inline BlockPixels block_pixels(double x, double y, double z) {
    const ViewPoint view = project_view(x, y, z);
    const ScreenReal r = to_screen_real(view.h, view.k);
    // The 1 is added to the real before truncation, so near zero the block
    // can be one pixel narrow.
    return {{{truncate_to_int(r.x), truncate_to_int(r.y)},
             {truncate_to_int(r.x + 1), truncate_to_int(r.y + 1)},
             {truncate_to_int(r.x + 1), truncate_to_int(r.y)},
             {truncate_to_int(r.x), truncate_to_int(r.y + 1)}}};
}
// Sets a 2 x 2 block of pixels at a 3D point.
void plot_block(double x, double y, double z, int16_t colour);
