// The pixels of a point of the 3D space on the screen: its pixel, or a 2 x 2
// block from it.
#pragma once
#include <cstdint>

#include "base/numbers.h"
#include "geometry/view.h"

// The pixel of a 3D point, for a frame taken before (any thread).
inline ScreenPoint point_pixel(const ViewFrame& frame, double x, double y, double z) {
    const ViewPoint view = project_view(frame, x, y, z);
    return to_screen(frame, view.h, view.k);
}
// The pixels of the 2 x 2 block at a 3D point, in the order they are set.
struct BlockPixels {
    ScreenPoint pixels[4];
};
// For a frame taken before (any thread).
// NOTE: where Extended is the software format, the block is first decided
// in double from the point itself.
inline BlockPixels block_pixels(const ViewFrame& frame, double x, double y, double z) {
    ScreenBlock b{};
    if (!(kSoftwareExtended && screen_block_decided(frame, x, y, z, b))) {
        const ViewPoint view = project_view(frame, x, y, z);
        // The 1 is added to the real before truncation, so near zero the block
        // can be one pixel narrow.
        b = to_screen_block(frame, view.h, view.k);
    }
    return {{b.at, b.after, {b.after.sx, b.at.sy}, {b.at.sx, b.after.sy}}};
}
// For the view in force.
inline BlockPixels block_pixels(double x, double y, double z) { return block_pixels(view_frame(), x, y, z); }
