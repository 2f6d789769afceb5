// The two parameter-domain windows: points plotted with the frame drawn on
// demand, and cell marks.
#pragma once
#include <cstdint>

#include "geometry/domain_map.h"
#include "geometry/view.h"

// A point's pixel is drawn only inside its window's box, edges included.
inline bool in_domain_box(const PixelPoint& p, const DomainBox& box) {
    return box.a <= p.px && p.px <= box.c && box.b <= p.py && p.py <= box.d;
}

void plot_in_domain_window(double u, double v, const DomainBox& box, int16_t point_colour,
                           int16_t frame_colour, const DomainRange& range, char* caption);
// The same, with the point's pixel given: domain_to_pixel(u, v, box, range),
// the caption (drawn with the frame, at most twice a run) in caption_colour.
void plot_in_domain_window_captioned(PixelPoint pixel, const DomainBox& box, int16_t point_colour,
                                     int16_t caption_colour, int16_t frame_colour, const DomainRange& range,
                                     char* caption);
// The same, the caption in the point's colour.
inline void plot_in_domain_window_at(PixelPoint pixel, const DomainBox& box, int16_t point_colour,
                                     int16_t frame_colour, const DomainRange& range, char* caption) {
    plot_in_domain_window_captioned(pixel, box, point_colour, point_colour, frame_colour, range, caption);
}
// Sets pixels drawn between the windows' points (the 3D view's), in their
// order, keeping account of the frames they land on: a frame they leave alone
// need not be drawn again for the next point.
void plot_pixels_noting_frames(const ScreenPoint* pixels, int count, int16_t colour);
// True when plotting points in the windows of f and g, alternately, draws no
// frame or caption but ones every later point draws again: the two boxes
// differ (both frames are drawn for every point) and both captions have been
// drawn, or the boxes are the same one and it is framed already (no frame is
// drawn). Then a run of points may have its pixels set first and only its last
// point plotted in full: the frames that point draws cover what the others'
// frames would have.
bool domain_windows_steady(const DomainBox& box_f, const DomainBox& box_g);
void mark_cell_centre(double u, double v, const DomainBox& box, int16_t colour, const DomainRange& range);
// Forgets the framed box and the captions drawn, as at program start (a
// picture drawn again from its start, and tests).
void reset_domain_windows();
