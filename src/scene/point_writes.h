// The pixel writes of intersection points, prepared on any thread and done
// later on the drawing thread, in file order.
//
// Plotting a point that passed sets its pixels in the 3D view and the two
// domain windows and, around its window pixels, draws the windows' frames
// again (draw_point_pixels). Once the windows are steady (see
// domain_windows_steady), the frames drawn for one point are drawn again, the
// same, for every later point, so they cover whatever the earlier points set
// on them. A run of points can then be drawn as the plain pixel writes of all
// but its last point, in order, followed by the last point plotted in full:
// the screen ends up exactly as after plotting each point in turn. The writes
// are a list (a point's pixels with their colours), so any point drawn as
// coloured pixels can go through the same list.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/machine/graphics.h"
#include "scene/point_pixels.h"

// What the writes depend on, taken on the drawing thread before the points are
// drawn (the viewport and the settings do not change while they are).
struct PointWritePlan {
    gfx::PixelTarget target;
    int view_colour, f_colour, g_colour;  // the 3D view's, F's window's and G's window's point colours
};
PointWritePlan point_write_plan();

// Appends the write of putpixel(x, y, colour) under the plan's viewport, when
// it writes anything. Any thread. Every point drawn as coloured pixels (a
// point that passed, one that failed, a point coloured by its distance) goes
// through this.
inline void append_pixel_write(const PointWritePlan& writes_plan, int x, int y, int colour,
                               std::vector<gfx::PixelWrite>& writes) {
    gfx::PixelWrite write = 0;
    if (gfx::target_write(writes_plan.target, x, y, colour, &write)) writes.push_back(write);
}

// Appends the writes draw_point_pixels makes for the point's own pixels (its
// 3D pixel or block, then F's and G's window pixels when inside their boxes),
// without the frames and captions. Any thread.
void append_point_writes(const PointPixelPlan& plan, const PointWritePlan& writes_plan, const PointPixels& pixels,
                         std::vector<gfx::PixelWrite>& writes);

// True when the points that follow may be drawn as writes (see above).
// Drawing thread.
bool point_writes_allowed(const PointPixelPlan& plan);

// Does writes [from, to) of the list. Drawing thread.
void put_point_writes(const std::vector<gfx::PixelWrite>& writes, size_t from, size_t to);
