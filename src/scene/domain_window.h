// The two parameter-domain windows: the mapping from (u, v) to a pixel of a
// window, points plotted with the frame drawn on demand, and cell marks.
#pragma once
#include <cstdint>

struct DomainBox {
    int16_t a;  // left x
    int16_t b;  // top y
    int16_t c;  // right x
    int16_t d;  // bottom y
};

struct DomainRange {
    double umin, umax, vmin, vmax;
};

struct PixelPoint {
    int16_t px;
    int16_t py;
};

DomainBox domain_box_f();      // F's box from the settings
DomainBox domain_box_g();
DomainRange domain_range_f();  // F's range from the settings
DomainRange domain_range_g();

PixelPoint domain_to_pixel(double u, double v, const DomainBox& box, const DomainRange& range);
void plot_in_domain_window(double u, double v, const DomainBox& box, int16_t point_colour,
                           int16_t frame_colour, const DomainRange& range, char* caption);
void mark_cell_centre(double u, double v, const DomainBox& box, int16_t colour, const DomainRange& range);
// For tests only: forgets the framed box and the captions drawn, as at program start.
void reset_domain_windows();
