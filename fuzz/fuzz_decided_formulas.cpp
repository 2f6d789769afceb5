// Differential fuzzing of the formulas decided in double arithmetic against
// the same formulas in the x87's own long double (this build's Extended):
// F's point, G's z, 5u, the view's projection, a point's block of pixels and
// the check, each wherever it is decided, bit for bit. The inputs are doubles
// of any bits, or near the data's sizes, as the first byte of each chooses.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "datafiles/point_check.h"
#include "fuzz_support.h"
#include "geometry/surfaces.h"
#include "geometry/view.h"

namespace {

// The input's bytes, and doubles made of them.
class Bytes : public fuzz::InputBytes {
public:
    using InputBytes::InputBytes;
    // A double: any bits, or one of the data's sizes (up to 8 in size, at
    // most six decimals), or a float, as the kind says.
    double number(uint8_t kind) {
        const uint64_t bits = word();
        switch (kind % 4) {
            case 0: return std::bit_cast<double>(bits);
            case 1: return static_cast<double>(static_cast<int64_t>(bits % 16000001) - 8000000) / 1e6;
            case 2: return static_cast<float>(static_cast<double>(static_cast<int64_t>(bits % 16000001) - 8000000) / 1e6);
            default: return std::ldexp(static_cast<double>(bits >> 11), -53 - static_cast<int>(bits % 7));
        }
    }
};

bool same(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }
bool same(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in(data, size);
    while (!in.done()) {
        const uint8_t kinds = in.next();
        const double u = in.number(kinds), v = in.number(kinds >> 2);
        const SurfaceRowTerms row = surface_f_row_terms(u);
        const SurfaceColumnTerms column = surface_f_column_terms(v);
        SurfacePoint f{};
        if (surface_f_decided(row, column, f)) {
            const SurfacePoint full = surface_f_from_terms(row, column);
            FUZZ_CHECK(same(f.x, full.x) && same(f.y, full.y) && same(f.z, full.z), "F's point");
        }
        double z = 0;
        if (surface_g_z_decided(u, v, z)) FUZZ_CHECK(same(z, surface_g_z(u, v)), "G's z");
        double w = 0;
        if (five_u_decided(u, w)) FUZZ_CHECK(same(w, static_cast<double>(5.0L * u)), "5u");
        const double fi = in.number(kinds >> 4), teta = in.number(kinds >> 6);
        const ViewFrame frame{std::sin(fi), std::cos(fi), std::sin(teta), std::cos(teta),
                              static_cast<int16_t>(in.next() % 64 - 8), 320, 240};
        const double x = in.number(kinds), y = in.number(kinds >> 3), zz = in.number(kinds >> 5);
        const ViewPoint full_view = project_view(frame, x, y, zz);
        ViewPoint view{};
        if (project_view_decided(frame, x, y, zz, view))
            FUZZ_CHECK(same(view.h, full_view.h) && same(view.k, full_view.k), "the view's projection");
        ScreenBlock block{};
        if (screen_block_decided(frame, x, y, zz, block)) {
            const ScreenBlock full = to_screen_block(frame, full_view.h, full_view.k);
            FUZZ_CHECK(block.at.sx == full.at.sx && block.at.sy == full.at.sy && block.after.sx == full.after.sx &&
                           block.after.sy == full.after.sy,
                       "a point's block");
        }
        // The check: a point near F(u, v) and near G(uG, vG).
        const SurfacePoint at = surface_f_point(u, v);
        const double uG = at.x + in.number(kinds) * 1e-3, vG = at.y + in.number(kinds >> 1) * 1e-3;
        const double px = at.x + in.number(kinds >> 2) * 1e-2, py = at.y, pz = at.z + in.number(kinds >> 3) * 1e-2;
        PointCheck fast{};
        if (check_point_in_double(px, py, pz, at, surface_g_x(uG, vG), surface_g_y(uG, vG), surface_g_z(uG, vG),
                                  fast)) {
            const PointCheck full = check_point(px, py, pz, at, uG, vG);
            FUZZ_CHECK(fast.passed == full.passed && same(fast.distance_f, full.distance_f) &&
                           same(fast.distance_g, full.distance_g) && same(fast.distance_fg, full.distance_fg) &&
                           same(fast.nearest_f, full.nearest_f) && same(fast.nearest_g, full.nearest_g) &&
                           same(fast.nearest_fg, full.nearest_fg),
                       "the check");
        }
    }
    return 0;
}
