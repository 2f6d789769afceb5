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
#include "intersection_roots.h"

namespace {

// Writes the intersections on the line uF = u, at most wanted (at least 1); returns how many.
long write_line_of_u(std::FILE* out, double u, long wanted) {
    const double pi = std::numbers::pi;
    long written = 0;
    for_each_root_in_v(u, RootSearch{-pi, pi, 64, 44}, [&](const RootBracket& root) {
        const double v = root.lo;
        const double x = surface_f_x(u, v), y = surface_f_y(u, v), z = surface_f_z(u, v);
        std::fprintf(out, "(%f %f %f) (%f %f) (%f %f)\r\n", x, y, z, u, v, x, y);
        ++written;
        return written < wanted;
    });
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
