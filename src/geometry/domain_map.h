// The maps between a parameter domain and the pixels of its window on the
// screen: (u, v) to a pixel, and a pixel back to (u, v).
#pragma once
#include <cstdint>

#include "base/extended.h"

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

// The pixel of (u, v) in a window; -32768 on an axis whose range is empty.
PixelPoint domain_to_pixel(double u, double v, const DomainBox& box, const DomainRange& range);

// What domain_to_pixel works out from the box and the range alone, worked out
// once for the many points of one window. A scale left as it is made
// ({}, not usable) sends every point to the extended-precision formula,
// which gives the same pixels.
struct DomainScale {
    double x_scale = 0, y_scale = 0;
    bool usable = false;
};
DomainScale domain_scale(const DomainBox& box, const DomainRange& range);
// domain_to_pixel(u, v, box, range), with scale = domain_scale(box, range).
PixelPoint domain_to_pixel(double u, double v, const DomainBox& box, const DomainRange& range,
                           const DomainScale& scale);
// The same pixel, always from the extended-precision formula (domain_to_pixel
// takes a cheaper path where that provably gives the same).
PixelPoint domain_to_pixel_extended(double u, double v, const DomainBox& box, const DomainRange& range);
// (u, v) of a pixel of a window: the inverse of domain_to_pixel, without rounding.
void pixel_to_domain(int16_t x, int16_t y, const DomainBox& box, const DomainRange& range, double& u, double& v);
// n / d, or NaN when d is zero (an empty range has no pixel).
Extended quotient_or_nan(Extended n, Extended d);
