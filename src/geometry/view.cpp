// The orthographic 3D view and its mapping to screen pixels.
//
// Without a frame, reads fi, teta, tam, xcentro and ycentro from the settings
// at every call; with one, reads nothing else (any thread).
// Each formula keeps its fixed order of evaluation with Extended
// intermediates; h and k are rounded to double on return.
#include "geometry/view.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "base/decided_double.h"
#include "base/extended.h"
#include "base/numbers.h"
#include "config/settings.h"

namespace {

// Sines and cosines of the view angles, for the angles they were computed
// from. NOTE: fi and teta only change while the configuration is read, so
// the four values are computed again only when the angles differ (compared
// bit for bit, so that a NaN or a signed zero is its own key). std::sin and
// std::cos are pure, so the cached values are exactly the ones a fresh call
// would give.
struct AngleCache {
    uint64_t fi_bits = 0;
    uint64_t teta_bits = 0;
    bool valid = false;
    double sin_fi = 0, cos_fi = 0, sin_teta = 0, cos_teta = 0;
};

AngleCache angle_cache;

const AngleCache& view_angles() {
    const uint64_t fi_bits = std::bit_cast<uint64_t>(settings.fi);
    const uint64_t teta_bits = std::bit_cast<uint64_t>(settings.teta);
    if (!angle_cache.valid || angle_cache.fi_bits != fi_bits || angle_cache.teta_bits != teta_bits) {
        angle_cache.sin_fi = std::sin(settings.fi);
        angle_cache.cos_fi = std::cos(settings.fi);
        angle_cache.sin_teta = std::sin(settings.teta);
        angle_cache.cos_teta = std::cos(settings.teta);
        angle_cache.fi_bits = fi_bits;
        angle_cache.teta_bits = teta_bits;
        angle_cache.valid = true;
    }
    return angle_cache;
}

}  // namespace

ViewFrame view_frame() {
    const AngleCache& a = view_angles();
    return {a.sin_fi, a.cos_fi, a.sin_teta, a.cos_teta, settings.tam, settings.xcentro, settings.ycentro};
}

ViewPoint project_view(double x, double y, double z) { return project_view(view_frame(), x, y, z); }

ViewPoint project_view(const ViewFrame& a, double x, double y, double z) {
    if constexpr (kSoftwareExtended) {
        ViewPoint point;
        if (project_view_decided(a, x, y, z, point)) return point;
    }
    const Extended p = static_cast<Extended>(a.cos_teta) * y;
    const Extended q = static_cast<Extended>(a.sin_teta) * x;
    const Extended h = q + p;
    Extended t = (static_cast<Extended>(a.cos_teta) * x) * a.sin_fi;
    t = t + static_cast<Extended>(a.cos_fi) * z;
    const Extended w = (static_cast<Extended>(a.sin_fi) * y) * a.sin_teta;
    const Extended k = t - w;
    return {static_cast<double>(h), static_cast<double>(k)};
}

// NOTE: the steps of project_view, each x87 rounding bounded (see
// base/decided_double.h): h = q + p within u (|h| + |p| + |q|); t1 =
// (cos teta x) sin fi within u (|t1| + |sin fi| |cos teta x|), w likewise,
// t = t1 + cos fi z and k = t - w within u (|k| + |t| + |t2|) plus theirs.
bool project_view_decided(const ViewFrame& a, double x, double y, double z, ViewPoint& point) {
    using decided_double::Pair;
    if (!(decided_double::in_range(x) && decided_double::in_range(y) && decided_double::in_range(z) && decided_double::in_range(a.cos_teta) &&
          decided_double::in_range(a.sin_teta) && decided_double::in_range(a.sin_fi) && decided_double::in_range(a.cos_fi)))
        return false;
    const Pair split_x = decided_double::split(x), split_y = decided_double::split(y);
    const Pair split_cos_teta = decided_double::split(a.cos_teta), split_sin_teta = decided_double::split(a.sin_teta);
    const Pair split_sin_fi = decided_double::split(a.sin_fi);
    const Pair p = decided_double::two_product(a.cos_teta, split_cos_teta, y, split_y);
    const Pair q = decided_double::two_product(a.sin_teta, split_sin_teta, x, split_x);
    const Pair h = decided_double::plus(q, p);
    const Pair m1 = decided_double::two_product(a.cos_teta, split_cos_teta, x, split_x);
    const Pair t1 = decided_double::times(m1, a.sin_fi, split_sin_fi);
    const Pair t2 = decided_double::two_product(a.cos_fi, z);
    const Pair t = decided_double::plus(t1, t2);
    const Pair m2 = decided_double::two_product(a.sin_fi, split_sin_fi, y, split_y);
    const Pair w = decided_double::times(m2, a.sin_teta, split_sin_teta);
    const Pair k = decided_double::plus(t, {-w.hi, -w.lo});
    const double h_bound = decided_double::kStep * (std::fabs(h.hi) + std::fabs(p.hi) + std::fabs(q.hi));
    const double k_bound =
        decided_double::kStep * (std::fabs(k.hi) + std::fabs(t.hi) + std::fabs(t1.hi) + std::fabs(a.sin_fi) * std::fabs(m1.hi) +
                          std::fabs(t2.hi) + std::fabs(w.hi) + std::fabs(a.sin_teta) * std::fabs(m2.hi));
    return decided_double::rounding_if_decided(h, h_bound, point.h) && decided_double::rounding_if_decided(k, k_bound, point.k);
}

namespace {

// The frame's screen part alone, for the maps that do not project (the angles
// are left 0: no caller of it reads them).
ViewFrame screen_frame() {
    ViewFrame frame{};
    frame.tam = settings.tam;
    frame.xcentro = settings.xcentro;
    frame.ycentro = settings.ycentro;
    return frame;
}

}  // namespace

ScreenReal to_screen_real(double h, double k) { return to_screen_real(screen_frame(), h, k); }

ScreenReal to_screen_real(const ViewFrame& frame, double h, double k) {
    const Extended scale = frame.tam;
    return {static_cast<Extended>(frame.xcentro) + scale * h,
            static_cast<Extended>(frame.ycentro) - scale * k};
}

namespace {

// NOTE: the fast path of the screen pixels. xcentro + tam*h takes two
// roundings in double (relative error at most e = 2^-53 each; a product by
// the integer tam cannot underflow, and a subnormal sum is exact): the
// estimate lies within e |tam*h| + 1.01 e |x| of the exact value, and
// to_screen_real (e = 2^-64) within 2^-11 of that again. The block's reals
// one greater take one more rounding each: e (|x| + 1) for the estimate,
// less for to_screen_real. The bound (2 |tam*h| + 4 |x| + 4) e covers both
// and the roundings of the ends; when all the reals within it truncate alike
// (truncation_if_decided), the pixel is decided, else to_screen_real decides.
// NOTE: away from (-1, 0) the block's second pixel follows from the first:
// when every real within the bound truncates to n and lies at or above 0
// (at or below -1), the extended real plus 1, rounded, truncates to n + 1:
// the rounding cannot reach n + 2 (or n), since the bound's ends are doubles
// at least a double's unit away from them, far more than an Extended's
// half unit. Between -1 and 0 the real plus 1 is decided on its own.
// extra: how far the real the formula would take in place of the h (or k)
// that gave scaled may lie from it (0 for a given h); added to the bound.
[[gnu::always_inline]] inline bool decided(double scaled, double sum, double extra, int16_t& at, int16_t& after) {
    const double bound = (2 * std::fabs(scaled) + 4 * std::fabs(sum) + 4) * 0x1p-53 + extra;
    if (!truncation_if_decided(sum, bound, at)) return false;
    if (sum - bound >= 0 || sum + bound <= -1) {
        after = wrap16(at + 1);
        return true;
    }
    return truncation_if_decided(sum + 1, bound, after);
}

}  // namespace

ScreenBlock to_screen_block(double h, double k) { return to_screen_block(screen_frame(), h, k); }

ScreenBlock to_screen_block(const ViewFrame& frame, double h, double k) {
    const double scale = frame.tam;
    const double x_scaled = scale * h;
    const double y_scaled = scale * k;
    ScreenBlock block{};
    if (decided(x_scaled, frame.xcentro + x_scaled, 0, block.at.sx, block.after.sx) &&
        decided(y_scaled, frame.ycentro - y_scaled, 0, block.at.sy, block.after.sy))
        return block;
    // The 1 is added to the real before truncation, so near zero the block
    // can be one pixel narrow.
    const ScreenReal r = to_screen_real(frame, h, k);
    return {{truncate_to_int(r.x), truncate_to_int(r.y)}, {truncate_to_int(r.x + 1), truncate_to_int(r.y + 1)}};
}

// NOTE: h and k in plain double, the steps of project_view: each product and
// sum rounded once (2^-53), as the x87's are (2^-64), so h lies within
// 2^-53 (|h| + |p| + |q|) of the exact real, the x87's h as near, and
// project_view's double, rounded from it, within 2^-53 |h| more; 2^-51 times
// the sizes covers the three (k likewise, with the terms of its steps), and
// 2^-1000 what an underflow would lose. tam times that is how far the real
// that to_screen_block would take may lie from the estimate's: added to its
// bound, the pixels decided are those of project_view and to_screen_block.
bool screen_block_decided(const ViewFrame& a, double x, double y, double z, ScreenBlock& block) {
    constexpr double kLargest = 0x1p500;  // no product of these by sines and tam overflows
    if (!(std::fabs(x) <= kLargest && std::fabs(y) <= kLargest && std::fabs(z) <= kLargest)) return false;
    const double p = a.cos_teta * y, q = a.sin_teta * x, h = q + p;
    const double m1 = a.cos_teta * x, t1 = m1 * a.sin_fi, t2 = a.cos_fi * z, t = t1 + t2;
    const double m2 = a.sin_fi * y, w = m2 * a.sin_teta, k = t - w;
    const double h_error = 0x1p-51 * (std::fabs(h) + std::fabs(p) + std::fabs(q)) + 0x1p-1000;
    const double k_error = 0x1p-51 * (std::fabs(k) + std::fabs(t) + std::fabs(t1) + std::fabs(a.sin_fi) * std::fabs(m1) +
                                      std::fabs(t2) + std::fabs(w) + std::fabs(a.sin_teta) * std::fabs(m2)) +
                           0x1p-1000;
    const double scale = a.tam;
    const double x_scaled = scale * h, y_scaled = scale * k;
    return decided(x_scaled, a.xcentro + x_scaled, std::fabs(scale) * h_error * (1 + 0x1p-20), block.at.sx,
                   block.after.sx) &&
           decided(y_scaled, a.ycentro - y_scaled, std::fabs(scale) * k_error * (1 + 0x1p-20), block.at.sy,
                   block.after.sy);
}

ScreenPoint to_screen(double h, double k) { return to_screen(screen_frame(), h, k); }

ScreenPoint to_screen(const ViewFrame& frame, double h, double k) {
    const ScreenReal r = to_screen_real(frame, h, k);
    return {truncate_to_int(r.x), truncate_to_int(r.y)};
}
