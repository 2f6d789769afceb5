// Plotting a point of the 3D space on the screen.
#pragma once
#include <cstdint>

#include "base/numbers.h"
#include "geometry/view.h"

// Sets the one pixel of a 3D point.
void plot_point(double x, double y, double z, int16_t colour);
// Sets a pixel plot_point computed.
void plot_pixel(ScreenPoint pixel, int16_t colour);
// The pixel plot_point sets, for a frame taken before (any thread).
inline ScreenPoint point_pixel(const ViewFrame& frame, double x, double y, double z) {
    const ViewPoint view = project_view(frame, x, y, z);
    return to_screen(frame, view.h, view.k);
}
// The pixels of the 2 x 2 block at a 3D point, in the order plot_block sets them.
struct BlockPixels {
    ScreenPoint pixels[4];
};
// For a frame taken before (any thread).
inline BlockPixels block_pixels(const ViewFrame& frame, double x, double y, double z) {
    const ViewPoint view = project_view(frame, x, y, z);
    // The 1 is added to the real before truncation, so near zero the block
    // can be one pixel narrow.
    const ScreenBlock b = to_screen_block(frame, view.h, view.k);
    return {{b.at, b.after, {b.after.sx, b.at.sy}, {b.at.sx, b.after.sy}}};
}
inline BlockPixels block_pixels(double x, double y, double z) { return block_pixels(view_frame(), x, y, z); }
// Sets a 2 x 2 block of pixels at a 3D point.
void plot_block(double x, double y, double z, int16_t colour);
// Sets the block's pixels, in its order.
void plot_block_pixels(const BlockPixels& block, int16_t colour);
