// The two parameter-domain windows: points plotted with the frame drawn on
// demand, and cell marks.
#pragma once
#include <cstdint>

#include "geometry/domain_map.h"
#include "geometry/view.h"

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
// True when the pixel lies in the box, edges included: where a window's point is drawn.
bool in_domain_box(const PixelPoint& pixel, const DomainBox& box);
void mark_cell_centre(double u, double v, const DomainBox& box, int16_t colour, const DomainRange& range);
// Forgets the framed box and the captions drawn, as at program start (a
// picture drawn again from its start, and tests).
void reset_domain_windows();
