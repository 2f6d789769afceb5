// The maps between a parameter domain and its window's pixels. Both keep the
// fixed order of evaluation with long double intermediates.
#include "geometry/domain_map.h"

#include <cmath>
#include <limits>

#include "base/numbers.h"
#include "config/settings.h"

namespace {

// A quotient of the inverse map. A box one column wide (c = a) or one row high
// (d = b) would divide by zero: there the pixels on that column (row), the
// only ones inside the box, get offset 0 (umin, or vmax) as at the left (top)
// edge of any box, instead of 0/0 = NaN, which would make every pass of the
// exploration loop redraw; pixels off it get the infinity that the division gives.
long double quotient_or_edge(long double numerator, long double denominator) {
    if (denominator != 0) return numerator / denominator;
    if (numerator > 0) return HUGE_VALL;
    if (numerator < 0) return -HUGE_VALL;
    if (numerator == 0) return 0;
    return numerator;  // NaN from a range that holds one stays NaN
}

}  // namespace

// NOTE: a range with min == max leaves nothing to divide by. IEEE division
// would give an infinity or NaN there; we give NaN outright, so the result
// does not rest on division by zero. In the mapping truncate_to_int turns it
// into -32768, a position off every screen, so such a point is not seen.
long double quotient_or_nan(long double n, long double d) {
    if (d == 0) return std::numeric_limits<long double>::quiet_NaN();
    return n / d;
}

DomainBox domain_box_f() { return {settings.a_domf, settings.b_domf, settings.c_domf, settings.d_domf}; }
DomainBox domain_box_g() { return {settings.a_domg, settings.b_domg, settings.c_domg, settings.d_domg}; }
DomainRange domain_range_f() { return {settings.uminf, settings.umaxf, settings.vminf, settings.vmaxf}; }
DomainRange domain_range_g() { return {settings.uming, settings.umaxg, settings.vming, settings.vmaxg}; }

PixelPoint domain_to_pixel(double u, double v, const DomainBox& box, const DomainRange& range) {
    const long double width = wrap16(box.c - box.a);
    const long double height = wrap16(box.d - box.b);
    const long double x =
        box.a + quotient_or_nan(static_cast<long double>(u) - range.umin,
                                static_cast<long double>(range.umax) - range.umin) *
                    width;
    const long double y =
        box.b + quotient_or_nan((static_cast<long double>(range.vmax) - v) * height,
                                static_cast<long double>(range.vmax) - range.vmin);
    return {truncate_to_int(x), truncate_to_int(y)};
}

void pixel_to_domain(int16_t x, int16_t y, const DomainBox& box, const DomainRange& range, double& u,
                     double& v) {
    const long double width = wrap16(box.c - box.a);
    const long double height = wrap16(box.d - box.b);
    const long double dx = wrap16(x - box.a);
    const long double dy = wrap16(y - box.b);
    u = static_cast<double>(range.umin +
                            quotient_or_edge(dx * (static_cast<long double>(range.umax) - range.umin), width));
    v = static_cast<double>(range.vmax -
                            quotient_or_edge(dy * (static_cast<long double>(range.vmax) - range.vmin), height));
}
