// The orthographic 3D view and its mapping to screen pixels.
//
// Reads fi, teta, tam, xcentro and ycentro from the settings at every call.
// Each formula keeps its fixed order of evaluation with long double
// intermediates; h and k are rounded to double on return.
#include "geometry/view.h"

#include <bit>
#include <cmath>
#include <cstdint>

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

ViewPoint project_view(double x, double y, double z) {
    const AngleCache& a = view_angles();
    const long double p = static_cast<long double>(a.cos_teta) * y;
    const long double q = static_cast<long double>(a.sin_teta) * x;
    const long double h = q + p;
    long double t = (static_cast<long double>(a.cos_teta) * x) * a.sin_fi;
    t = t + static_cast<long double>(a.cos_fi) * z;
    const long double w = (static_cast<long double>(a.sin_fi) * y) * a.sin_teta;
    const long double k = t - w;
    return {static_cast<double>(h), static_cast<double>(k)};
}

ScreenReal to_screen_real(double h, double k) {
    const long double scale = settings.tam;
    return {static_cast<long double>(settings.xcentro) + scale * h,
            static_cast<long double>(settings.ycentro) - scale * k};
}

ScreenPoint to_screen(double h, double k) {
    const ScreenReal r = to_screen_real(h, k);
    return {truncate_to_int(r.x), truncate_to_int(r.y)};
}
