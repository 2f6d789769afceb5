// The pixels an intersection point that passed is drawn at: in the 3D view
// (its pixel, or its 2 x 2 block) and in F's and G's domain windows.
//
// Computing them is kept apart from drawing them, so that the computation can
// run on any thread ahead of the drawing, while the drawing (frames and
// captions on demand, the pixels, in file order) stays on the drawing thread.
// Both the computation and the drawing are the ones plot_point, plot_block
// and plot_in_domain_window use, so the two ways cannot give different pixels.
#pragma once
#include <cstdint>

#include "geometry/domain_map.h"
#include "geometry/surfaces.h"
#include "geometry/view.h"
#include "scene/plot.h"

// What the pixels depend on, taken once from the settings before a stage
// draws its points (the settings do not change while it does).
struct PointPixelPlan {
    ViewFrame view;
    bool blocks;  // graf_x: a 2 x 2 block, else one pixel
    DomainBox box_f, box_g;
    DomainRange range_f, range_g;
    bool distance_colours;  // each point in the colour of its distance (distance_colours.h)
    // Its passing points are also handed to what measures them (the
    // coverage, which marks each file's apart); false keeps a stage's out.
    bool measured = true;
    // Of box_f with range_f, and of box_g with range_g (point_pixel_plan sets them).
    DomainScale scale_f{}, scale_g{};
};
PointPixelPlan point_pixel_plan();  // one thread only (the view's cache)

struct PointPixels {
    BlockPixels view;  // a block's four pixels; one pixel: the first only
    PixelPoint domain_f;
    PixelPoint domain_g;
    // The colour of all three views' pixels: 0 for the settings' colours
    // (cor_inter, cor_domf, cor_domg); else the point's distance colour, found
    // with its pixels on the thread that checked it.
    uint8_t colour;
};
// Any thread. f = F(uF, vF).
PointPixels point_pixels(const PointPixelPlan& plan, const SurfacePoint& f, double uF, double vF, double uG,
                         double vG);
// Draws them as plot_block or plot_point, then plot_in_domain_window for F and
// G, would: in the colours and with the captions of the settings (the points
// in their own colour when they have one). Drawing thread.
void draw_point_pixels(const PointPixelPlan& plan, const PointPixels& pixels);
