// Writes a file of real intersection points of F and G, for the whole-process
// benchmark: for evenly spaced uF over F's domain, every vF at which F(uF, vF)
// lies on the saddle, found by bisection, written with its G parameters
// (uG, vG) = (x, y) in the data line format, after a header line.
// Usage: make_points COUNT FILE
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "geometry/surfaces.h"

namespace {

// How far F(u, v) lies above the saddle.
double gap(double u, double v) {
    const double x = surface_f_x(u, v), y = surface_f_y(u, v);
    return surface_f_z(u, v) - (x * x - y * y) / 15;
}

// Writes the intersections on the line uF = u; returns how many.
long write_line_of_u(std::FILE* out, double u, long wanted) {
    constexpr int kSamples = 64;
    const double pi = std::numbers::pi;
    long written = 0;
    double lo = -pi, g_lo = gap(u, lo);
    for (int i = 1; i <= kSamples && written < wanted; ++i) {
        const double hi = -pi + 2 * pi * i / kSamples;
        const double g_hi = gap(u, hi);
        if ((g_lo < 0) != (g_hi < 0)) {
            double a = lo, b = hi;
            const bool a_below = g_lo < 0;
            for (int k = 0; k < 44; ++k) {
                const double mid = (a + b) / 2;
                if ((gap(u, mid) < 0) != a_below) b = mid;
                else a = mid;
            }
            const double x = surface_f_x(u, a), y = surface_f_y(u, a), z = surface_f_z(u, a);
            std::fprintf(out, "(%f %f %f) (%f %f) (%f %f)\r\n", x, y, z, u, a, x, y);
            ++written;
        }
        lo = hi;
        g_lo = g_hi;
    }
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s COUNT FILE\n", argv[0]);
        return 2;
    }
    const long count = std::atol(argv[1]);
    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) {
        std::perror(argv[2]);
        return 1;
    }
    std::fprintf(out, "(ponto intersecao x y z) (uF vF) (uG vG)\r\n");
    // About four intersections a line of u: sweep u until enough are written,
    // going round F's domain again (shifted) if need be.
    const double pi = std::numbers::pi;
    const long lines = count / 4 + 1;
    long written = 0;
    for (long pass = 0; written < count; ++pass) {
        for (long i = 0; i < lines && written < count; ++i) {
            const double u = -pi + 2 * pi * (static_cast<double>(i) + 0.5 / static_cast<double>(pass + 1)) /
                                       static_cast<double>(lines);
            written += write_line_of_u(out, u, count - written);
        }
    }
    std::fclose(out);
    return 0;
}
