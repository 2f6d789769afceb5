// make_sample_data (installed as encontro-sample-data): writes sample input
// for encontro from the program's own surface functions.
//
// Exit status: 0 when done (or after --help, on standard output), 1 when a
// file cannot be written, 64 (EX_USAGE) for an option that cannot be used,
// named on standard error above the usage text.
//
// The intersection point file lists true points of the curve where F meets G.
// For each sampled u of F's default domain, the roots in v of
//     h(v) = z_F(u, v) - (x_F(u, v)^2 - y_F(u, v)^2) / 15
// are found by bracketing on a fine grid and bisection; each root is a point
// of F that lies on the saddle G, written as "(x y z) (uF vF) (uG vG)" with
// (uG, vG) = (x, y), after the header "(ponto inter)  (uF vF)  (uG vG)".
//
// The subdivision file lists pairs of quadtree cells, one of F's default
// domain and one of G's, that may meet: starting from the two whole domains,
// every pair of cells that may meet is split into its 4 x 4 pairs of
// quarters, down to a fixed depth. A pair may meet when, on a grid of F's
// points over F's cell, some point lies within one grid step of G's cell in
// x and y, and the heights over the saddle of such points reach zero give or
// take the largest height step between neighbouring grid points. Each pair is
// written as "CODE_F CODE_G [SIZE]", the codes made of quadrant digits (1 top
// left, 2 top right, 3 bottom left, 4 bottom right) and SIZE the side of both
// cells as a fraction of their domain's side.
//
// Every point is read back as the program reads it (single precision) and
// checked with the program's own check; a point that fails is not written.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>

#include "datafiles/intersection_points.h"
#include "datafiles/point_check.h"
#include "geometry/surfaces.h"
#include "intersection_roots.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kRootGrid = 1440;     // grid steps in v when bracketing roots
constexpr int kBisections = 80;     // bisection steps for one root
constexpr int kCellSamples = 33;    // grid points per side of one of F's cells

struct Options {
    long points = 4000;             // samples of u
    int depth = 5;                  // levels of the quadtree
    const char* data_file = "dados.txt";
    const char* subdiv_file = "subdiv.txt";
};

struct Range {
    double umin, umax, vmin, vmax;
};

const Range kDomainF{-kPi, kPi, -kPi, kPi};
const Range kDomainG{-6, 6, -6, 6};

constexpr int kExitUsage = 64;      // EX_USAGE: an option that cannot be used

// The usage text, on standard output for --help and on standard error after
// an option that cannot be used.
void print_usage(FILE* stream, const char* name) {
    std::fprintf(stream,
                 "usage: %s [--points N] [--depth D] [--data FILE] [--subdiv FILE]\n"
                 "  --points N     samples of u over F's domain, each giving the roots in v (default 4000)\n"
                 "  --depth D      quadtree levels of the subdivision file, 1 to 12 (default 5)\n"
                 "  --data FILE    intersection point file to write (default dados.txt)\n"
                 "  --subdiv FILE  subdivision file to write (default subdiv.txt)\n"
                 "  -h, --help     print this text and exit\n"
                 "  A file name of \"-\" skips that file.\n",
                 name);
}

// The part of argv[0] after its last '/', for messages.
const char* program_base_name(const char* argv0) {
    if (argv0 == nullptr || *argv0 == '\0') return "encontro-sample-data";
    const char* slash = std::strrchr(argv0, '/');
    return slash != nullptr ? slash + 1 : argv0;
}

// Reads a whole decimal number in [low, high]; false for anything else.
bool parse_count(const char* text, long low, long high, long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && errno == 0 && value >= low && value <= high;
}

enum class ParseResult { run, help, error };

// Reads the options. On an error, *error tells what was wrong with which option.
ParseResult parse_options(int argc, char** argv, Options& options, std::string& error) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return ParseResult::help;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool takes_value = arg == "--points" || arg == "--depth" || arg == "--data" || arg == "--subdiv";
        if (!takes_value) {
            error = "unknown option '" + arg + "'";
            return ParseResult::error;
        }
        if (i + 1 >= argc) {
            error = "option '" + arg + "' needs a value";
            return ParseResult::error;
        }
        const char* value = argv[++i];
        long number = 0;
        if (arg == "--points") {
            if (!parse_count(value, 1, 10000000, number)) {
                error = "option '--points' takes a whole number from 1 to 10000000, not '" + std::string(value) + "'";
                return ParseResult::error;
            }
            options.points = number;
        } else if (arg == "--depth") {
            if (!parse_count(value, 1, 12, number)) {
                error = "option '--depth' takes a whole number from 1 to 12, not '" + std::string(value) + "'";
                return ParseResult::error;
            }
            options.depth = static_cast<int>(number);
        } else if (arg == "--data") {
            options.data_file = value;
        } else {
            options.subdiv_file = value;
        }
    }
    return ParseResult::run;
}

// Writes one point when, read back in single precision, it passes the
// program's check. Returns 1 when written.
int write_point(FILE* out, double u, double v) {
    const double x = surface_f_x(u, v), y = surface_f_y(u, v), z = surface_f_z(u, v);
    char line[200];
    std::snprintf(line, sizeof line, "(%.6f %.6f %.6f) (%.6f %.6f) (%.6f %.6f)\n", x, y, z, u, v, x, y);
    float f[7];
    if (std::sscanf(line, "(%f %f %f) (%f %f) (%f %f)", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6]) != 7)
        return 0;
    if (!check_intersection_point(f[0], f[1], f[2], f[3], f[4], f[5], f[6])) return 0;
    std::fputs(line, out);
    return 1;
}

// Finds the roots in v at each sampled u and writes them. Returns the count
// written, and the count found in *found.
long write_points(FILE* out, long samples, long* found) {
    std::fputs("(ponto inter)  (uF vF)  (uG vG)\n", out);
    const Range& d = kDomainF;
    long written = 0;
    *found = 0;
    for (long i = 0; i < samples; ++i) {
        // Sample midpoints, so that u = -pi and u = pi (the same curve) are not both taken.
        const double u = d.umin + (d.umax - d.umin) * (static_cast<double>(i) + 0.5) / static_cast<double>(samples);
        for_each_root_in_v(u, RootSearch{d.vmin, d.vmax, kRootGrid, kBisections}, [&](const RootBracket& root) {
            ++*found;
            written += write_point(out, u, (root.lo + root.hi) / 2);
            return true;
        });
    }
    return written;
}

Range quarter(const Range& r, int digit) {
    const double mu = (r.umin + r.umax) / 2, mv = (r.vmin + r.vmax) / 2;
    switch (digit) {
        case 1: return {r.umin, mu, mv, r.vmax};
        case 2: return {mu, r.umax, mv, r.vmax};
        case 3: return {r.umin, mu, r.vmin, mv};
        default: return {mu, r.umax, r.vmin, mv};
    }
}

// A grid of F's points over one of its cells: each point's x and y, its
// height over the saddle, and the largest steps between neighbouring points
// in space and in height, which bound how far the surface between grid
// points strays from them.
struct CellGrid {
    double x[kCellSamples][kCellSamples];
    double y[kCellSamples][kCellSamples];
    double h[kCellSamples][kCellSamples];
    double step;
    double height_step;
};

void sample_cell(const Range& r, CellGrid& g) {
    double z[kCellSamples][kCellSamples];
    for (int i = 0; i < kCellSamples; ++i)
        for (int j = 0; j < kCellSamples; ++j) {
            const double u = r.umin + (r.umax - r.umin) * i / (kCellSamples - 1);
            const double v = r.vmin + (r.vmax - r.vmin) * j / (kCellSamples - 1);
            g.x[i][j] = surface_f_x(u, v);
            g.y[i][j] = surface_f_y(u, v);
            z[i][j] = surface_f_z(u, v);
            g.h[i][j] = z[i][j] - (g.x[i][j] * g.x[i][j] - g.y[i][j] * g.y[i][j]) / 15;
        }
    g.step = 0;
    g.height_step = 0;
    for (int i = 0; i < kCellSamples; ++i)
        for (int j = 0; j < kCellSamples; ++j)
            for (int n = 0; n < 2; ++n) {
                const int i2 = i + (n == 0), j2 = j + (n == 1);
                if (i2 >= kCellSamples || j2 >= kCellSamples) continue;
                g.step = std::fmax(g.step, std::hypot(g.x[i2][j2] - g.x[i][j], g.y[i2][j2] - g.y[i][j],
                                                      z[i2][j2] - z[i][j]));
                g.height_step = std::fmax(g.height_step, std::fabs(g.h[i2][j2] - g.h[i][j]));
            }
}

// Whether F's cell may meet G over G's cell: some grid point of F lies within
// one step of the cell's square in x and y, and the heights over the saddle
// of those points reach zero, give or take one height step.
bool may_meet(const CellGrid& g, const Range& cell_g) {
    double lowest = HUGE_VAL, highest = -HUGE_VAL;
    for (int i = 0; i < kCellSamples; ++i)
        for (int j = 0; j < kCellSamples; ++j) {
            const double dx = std::fmax(0.0, std::fmax(cell_g.umin - g.x[i][j], g.x[i][j] - cell_g.umax));
            const double dy = std::fmax(0.0, std::fmax(cell_g.vmin - g.y[i][j], g.y[i][j] - cell_g.vmax));
            if (std::hypot(dx, dy) > g.step) continue;
            lowest = std::fmin(lowest, g.h[i][j]);
            highest = std::fmax(highest, g.h[i][j]);
        }
    return lowest <= g.height_step && highest >= -g.height_step;
}

struct Subdivision {
    FILE* out;
    int depth;
    long pairs;
};

// Splits a pair of cells that may meet, or writes it at the last level.
void subdivide(Subdivision& s, const std::string& code_f, const Range& cell_f, const std::string& code_g,
               const Range& cell_g) {
    const int level = static_cast<int>(code_f.size());
    if (level == s.depth) {
        std::fprintf(s.out, "%s %s [%.6f]\n", code_f.c_str(), code_g.c_str(), std::ldexp(1.0, -level));
        ++s.pairs;
        return;
    }
    for (int i = 1; i <= 4; ++i) {
        const Range qf = quarter(cell_f, i);
        CellGrid grid;
        sample_cell(qf, grid);
        for (int k = 1; k <= 4; ++k) {
            const Range qg = quarter(cell_g, k);
            if (may_meet(grid, qg))
                subdivide(s, code_f + static_cast<char>('0' + i), qf, code_g + static_cast<char>('0' + k), qg);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const char* name = program_base_name(argc >= 1 ? argv[0] : nullptr);
    Options options;
    std::string error;
    switch (parse_options(argc, argv, options, error)) {
        case ParseResult::help:
            print_usage(stdout, name);
            return 0;
        case ParseResult::error:
            std::fprintf(stderr, "%s: %s\n", name, error.c_str());
            print_usage(stderr, name);
            return kExitUsage;
        case ParseResult::run:
            break;
    }
    if (std::strcmp(options.data_file, "-") != 0) {
        FILE* out = std::fopen(options.data_file, "w");
        if (out == nullptr) {
            std::perror(options.data_file);
            return 1;
        }
        long found = 0;
        const long written = write_points(out, options.points, &found);
        if (std::fclose(out) != 0) {
            std::perror(options.data_file);
            return 1;
        }
        std::printf("%s: %ld points (%ld roots found, %ld failed the check)\n", options.data_file, written, found,
                    found - written);
    }
    if (std::strcmp(options.subdiv_file, "-") != 0) {
        FILE* out = std::fopen(options.subdiv_file, "w");
        if (out == nullptr) {
            std::perror(options.subdiv_file);
            return 1;
        }
        Subdivision s{out, options.depth, 0};
        subdivide(s, "", kDomainF, "", kDomainG);
        if (std::fclose(out) != 0) {
            std::perror(options.subdiv_file);
            return 1;
        }
        std::printf("%s: %ld cell pairs at depth %d\n", options.subdiv_file, s.pairs, options.depth);
    }
    return 0;
}
