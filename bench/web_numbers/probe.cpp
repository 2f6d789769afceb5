// Prints, one a line, the numbers the picture and the check depend on, for
// inputs drawn from a fixed sequence: sines and cosines (bits), points of F
// (bits), pixels of F and G under random views, and check outcomes of points
// set about 0.1 from F, their distances to 17 digits, and the extended
// arithmetic alone: F from given sines and cosines, G's z. Built once natively and once with Emscripten by
// bench/web_numbers.sh, which compares the two outputs line by line.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/extended.h"
#include "config/settings.h"
#include "datafiles/point_check.h"
#include "geometry/surfaces.h"
#include "geometry/view.h"

namespace {

uint64_t state = 88172645463325252ull;

// The same uniform reals on every machine (xorshift64, 53 bits).
double uniform(double low, double high) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return low + (high - low) * static_cast<double>(state >> 11) * (1.0 / 9007199254740992.0);
}

unsigned long long bits(double value) {
    unsigned long long b = 0;
    std::memcpy(&b, &value, sizeof b);
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    const long count = argc > 1 ? std::atol(argv[1]) : 200000;
    for (long i = 0; i < count; ++i) {
        const double x = uniform(-16, 16);
        std::printf("trig %016llx %016llx\n", bits(std::sin(x)), bits(std::cos(x)));
    }
    for (long i = 0; i < count; ++i) {
        const double u = uniform(-M_PI, M_PI), v = uniform(-M_PI, M_PI);  // in this order
        const SurfacePoint f = surface_f_point(u, v);
        std::printf("surface %016llx %016llx %016llx\n", bits(f.x), bits(f.y), bits(f.z));
    }
    for (int view = 0; view < 100; ++view) {
        settings.fi = uniform(-3, 3);
        settings.teta = uniform(-3, 3);
        settings.tam = static_cast<float>(uniform(10, 60));
        for (long i = 0; i < count / 10; ++i) {
            const double u = uniform(-M_PI, M_PI), v = uniform(-M_PI, M_PI);
            const ViewPoint a = project_view(surface_f_x(u, v), surface_f_y(u, v), surface_f_z(u, v));
            const ScreenPoint p = to_screen(a.h, a.k);
            const double gu = uniform(-6, 6), gv = uniform(-6, 6);
            const ViewPoint b = project_view(surface_g_x(gu, gv), surface_g_y(gu, gv), surface_g_z(gu, gv));
            const ScreenPoint q = to_screen(b.h, b.k);
            std::printf("pixel %d %d %d %d\n", p.sx, p.sy, q.sx, q.sy);
        }
    }
    // Points listed as floats 0.1 (within a millionth of it) off F in one
    // coordinate, G's parameters their own x and y.
    for (long i = 0; i < count * 5; ++i) {
        const auto u = static_cast<float>(uniform(-M_PI, M_PI)), v = static_cast<float>(uniform(-M_PI, M_PI));
        const SurfacePoint f = surface_f_point(u, v);
        auto x = static_cast<float>(f.x), y = static_cast<float>(f.y), z = static_cast<float>(f.z);
        const double offset = 0.1 * (1 + uniform(-1e-6, 1e-6));
        if (i % 3 == 0) x = static_cast<float>(f.x + offset);
        else if (i % 3 == 1) y = static_cast<float>(f.y - offset);
        else z = static_cast<float>(f.z + offset);
        std::printf("check %d\n", check_intersection_point(x, y, z, u, v, x, y));
        const PointCheck check = check_point(x, y, z, f, x, y);
        std::printf("distance %.17Lg %.17Lg %.17Lg\n", printable(check.distance_f), printable(check.distance_g),
                    printable(check.distance_fg));
    }
    // The extended arithmetic alone, on the same inputs: F from sines and
    // cosines given (any reals of their range), G's z.
    for (long i = 0; i < count * 5; ++i) {
        const SurfaceRowTerms row{0, uniform(-1, 1), uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)};
        const SurfaceColumnTerms column{0, uniform(-1, 1), uniform(-1, 1)};
        const SurfacePoint f = surface_f_from_terms(row, column);
        std::printf("terms %016llx %016llx %016llx\n", bits(f.x), bits(f.y), bits(f.z));
        const double gu = uniform(-8, 8), gv = uniform(-8, 8);  // in this order
        std::printf("gz %016llx\n", bits(surface_g_z(gu, gv)));
    }
    return 0;
}
