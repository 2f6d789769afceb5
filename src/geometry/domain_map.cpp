// The maps between a parameter domain and its window's pixels. Both keep the
// fixed order of evaluation with Extended intermediates.
#include "geometry/domain_map.h"

#include <cmath>
#include <limits>

#include "base/extended.h"
#include "base/numbers.h"
#include "config/settings.h"

namespace {

// A quotient of the inverse map. A box one column wide (c = a) or one row high
// (d = b) would divide by zero: there the pixels on that column (row), the
// only ones inside the box, get offset 0 (umin, or vmax) as at the left (top)
// edge of any box, instead of 0/0 = NaN, which would make every pass of the
// exploration loop redraw; pixels off it get the infinity that the division gives.
Extended quotient_or_edge(Extended numerator, Extended denominator) {
    if (denominator != 0) return numerator / denominator;
    if (numerator > 0) return extended_infinity();
    if (numerator < 0) return -extended_infinity();
    if (numerator == 0) return 0;
    return numerator;  // NaN from a range that holds one stays NaN
}

}  // namespace

// NOTE: a range with min == max leaves nothing to divide by. IEEE division
// would give an infinity or NaN there; we give NaN outright, so the result
// does not rest on division by zero. In the mapping truncate_to_int turns it
// into -32768, a position off every screen, so such a point is not seen.
Extended quotient_or_nan(Extended n, Extended d) {
    if (d == 0) return extended_quiet_nan();
    return n / d;
}

DomainBox domain_box_f() { return {settings.a_domf, settings.b_domf, settings.c_domf, settings.d_domf}; }
DomainBox domain_box_g() { return {settings.a_domg, settings.b_domg, settings.c_domg, settings.d_domg}; }
DomainRange domain_range_f() { return {settings.uminf, settings.umaxf, settings.vminf, settings.vmaxf}; }
DomainRange domain_range_g() { return {settings.uming, settings.umaxg, settings.vming, settings.vmaxg}; }

namespace {

// NOTE: the fast path of domain_to_pixel. Each coordinate is computed in
// double as an estimate of the extended-precision formula:
// x = a + (u - umin) * (width / (umax - umin)), y = b + (vmax - v) * (height / (vmax - vmin)),
// the scale (a quotient of the box size, an exact integer) taken first so
// that no division waits for u or v. Four roundings (relative error at most
// e = 2^-53 each: the difference of the range, the scale, the offset, the
// product) give the scaled part s = m (1 + d), |d| <= 4e / (1 - 4e), of the
// exact m; and the sum x = (a + s)(1 + d'), |d'| <= e. So the estimate lies
// within 4.01 e |s| + 1.01 e |x| of the exact value; the extended formula,
// with the same four roundings but e = 2^-64, within 2^-11 of that again; the
// two within (4.02 |s| + 1.02 |x|) e of each other. The bound used,
// (5 |s| + 3 |x| + 1) e, also covers the roundings of x -/+ bound. Truncation
// is monotone, so when both ends of that interval truncate alike, every real
// in it does, the extended result included. When they differ (an integer lies
// within the bound), or a value is not finite (an empty range divides by
// zero), the extended formula decides; so it does when the scale is not a
// normal number (a range too wide for a double makes it 0, a subnormal one
// has lost relative precision) unless the box size is 0 (then x = a exactly
// in both). A product that underflows breaks the relative bound, but then
// |s| < 2^-1000 and x lies within e of the integer a (or b), which the
// absolute term e reaches, so the ends truncate differently.
bool usable_scale(int16_t size, double scale) { return size == 0 || std::fabs(scale) >= 0x1p-1022; }

bool decided_by_estimate(double estimate, double scaled, int16_t& pixel) {
    return truncation_if_decided(estimate, (5 * std::fabs(scaled) + 3 * std::fabs(estimate) + 1) * 0x1p-53, pixel);
}

}  // namespace

DomainScale domain_scale(const DomainBox& box, const DomainRange& range) {
    const int16_t width = wrap16(box.c - box.a);
    const int16_t height = wrap16(box.d - box.b);
    DomainScale scale;
    scale.x_scale = static_cast<double>(width) / (range.umax - range.umin);
    scale.y_scale = static_cast<double>(height) / (range.vmax - range.vmin);
    scale.usable = usable_scale(width, scale.x_scale) && usable_scale(height, scale.y_scale);
    return scale;
}

PixelPoint domain_to_pixel(double u, double v, const DomainBox& box, const DomainRange& range,
                           const DomainScale& scale) {
    const double x_scaled = (u - range.umin) * scale.x_scale;
    const double y_scaled = (range.vmax - v) * scale.y_scale;
    PixelPoint fast{};
    if (scale.usable && decided_by_estimate(box.a + x_scaled, x_scaled, fast.px) &&
        decided_by_estimate(box.b + y_scaled, y_scaled, fast.py))
        return fast;
    return domain_to_pixel_extended(u, v, box, range);
}

PixelPoint domain_to_pixel(double u, double v, const DomainBox& box, const DomainRange& range) {
    return domain_to_pixel(u, v, box, range, domain_scale(box, range));
}

PixelPoint domain_to_pixel_extended(double u, double v, const DomainBox& box, const DomainRange& range) {
    const Extended width = wrap16(box.c - box.a);
    const Extended height = wrap16(box.d - box.b);
    const Extended x =
        box.a + quotient_or_nan(static_cast<Extended>(u) - range.umin,
                                static_cast<Extended>(range.umax) - range.umin) *
                    width;
    const Extended y =
        box.b + quotient_or_nan((static_cast<Extended>(range.vmax) - v) * height,
                                static_cast<Extended>(range.vmax) - range.vmin);
    return {truncate_to_int(x), truncate_to_int(y)};
}

void pixel_to_domain(int16_t x, int16_t y, const DomainBox& box, const DomainRange& range, double& u,
                     double& v) {
    const Extended width = wrap16(box.c - box.a);
    const Extended height = wrap16(box.d - box.b);
    const Extended dx = wrap16(x - box.a);
    const Extended dy = wrap16(y - box.b);
    u = static_cast<double>(range.umin +
                            quotient_or_edge(dx * (static_cast<Extended>(range.umax) - range.umin), width));
    v = static_cast<double>(range.vmax -
                            quotient_or_edge(dy * (static_cast<Extended>(range.vmax) - range.vmin), height));
}
