// The whole screen drawn again from the kept points, for the view in force:
// the fixed picture, the subdivision marks, every passing point in file
// order (3D view and both domain windows, frames and captions as they come),
// then the failed points on top when they are kept. The result is the screen
// a run with these settings draws, pixel for pixel.
//
// The points' pixels are found and set by several threads at once: each takes
// a run of consecutive points and writes them into its own layer; the layers
// are merged pixel by pixel, the later run winning, which is exactly the last
// write of the points in file order. The writes that are not the points' own
// (a frame drawn again before each point, the captions) are put in order
// around the merge (see redraw.cpp).
#pragma once
#include <cstdint>

#include "geometry/surfaces.h"
#include "interactive/kept_points.h"

// The colours a passing point is drawn in, in each view.
struct PointColours {
    int16_t view, domain_f, domain_g;
};
// Colours of a point by its record (f = F(uF, vF)); called on any thread.
using PointColourHook = PointColours (*)(const KeptPoint& point, const SurfacePoint& f);
// The colours of the passing points from now on; nullptr: those of the settings.
void set_point_colour_hook(PointColourHook hook);
// Drawn after everything else on every redraw (a legend); nullptr for none.
using ScreenOverlay = void (*)();
void set_screen_overlay(ScreenOverlay overlay);

// The whole screen again, with up to threads threads (0: the machine's cores).
void redraw_screen(int threads = 0);
// The same, drawing one point after the other through the drawing functions
// of a run: the reference the threaded redraw is held to.
void redraw_screen_in_order();

// The passing point drawn on top at screen pixel (x, y) by the last redraw
// (an index into kept_passing_points), or -1 where the pixel shows none.
int64_t point_shown_at(int x, int y);

// The pixels a kept point is drawn at, for the view in force: the 3D view's
// (its pixel, or its block's first) and both domain windows', and whether
// each domain pixel lies in its window.
struct KeptPointPlaces {
    int16_t view_x, view_y;
    int16_t f_x, f_y, g_x, g_y;
    bool in_f, in_g;
};
KeptPointPlaces kept_point_places(const KeptPoint& point);
