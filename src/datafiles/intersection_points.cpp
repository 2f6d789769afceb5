// The intersection point file: an optional header line, then one point a line,
// "(x y z) (uF vF) (uG vG)". Each point that lies on both surfaces within the
// tolerance is drawn at F(uF, vF) in the 3D view and in both domain windows.
// Depends on the surfaces, the view, the domain windows and the text operations.
#include "datafiles/intersection_points.h"

#include <cmath>
#include <limits>

#include "config/text_ops.h"
#include "datafiles/line_reader.h"
#include "datafiles/line_scanner.h"
#include "driver/settings.h"
#include "geometry/surfaces.h"
#include "geometry/view.h"
#include "platform/input_file.h"
#include "scene/domain_window.h"

namespace {

constexpr long double kTolerance = 0.1;  // the double 0.1, per coordinate
// True when |listed - surface| < 0.1, in extended precision. Written so that a
// NaN difference fails too (a NaN field gives one; an infinite field fails anyway).
inline bool within_tolerance(double listed, double surface) {
    return std::fabs(static_cast<long double>(listed) - static_cast<long double>(surface)) < kTolerance;
}

// Checks and draws the point that the record holds now.
void check_and_plot(const IntersectionPoint& point, const DomainBox& box_f, const DomainRange& range_f,
                    const DomainBox& box_g, const DomainRange& range_g) {
    const double uF = point.uF, vF = point.vF, uG = point.uG, vG = point.vG;
    const SurfacePoint f = surface_f_point(uF, vF);
    if (!check_against_surfaces(point.x, point.y, point.z, f, uG, vG)) return;
    if (settings.graf_x) plot_block(f.x, f.y, f.z, settings.cor_inter);
    else plot_point(f.x, f.y, f.z, settings.cor_inter);
    plot_in_domain_window(uF, vF, box_f, settings.cor_domf, settings.cor_moldf, range_f, settings.mens_dom_f);
    plot_in_domain_window(uG, vG, box_g, settings.cor_domg, settings.cor_moldg, range_g, settings.mens_dom_g);
}

// The main loop over the remaining pieces of the file.
void plot_lines(LineReader& reader) {
    // NOTE: before a line supplies them the fields are NaN, so a first data line
    // that does not supply all seven fails the check instead of using leftovers.
    constexpr float kUnset = std::numeric_limits<float>::quiet_NaN();
    IntersectionPoint point{kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset};
    // Neither box nor range changes while the points are drawn.
    const DomainBox box_f = domain_box_f();
    const DomainBox box_g = domain_box_g();
    const DomainRange range_f = domain_range_f();
    const DomainRange range_g = domain_range_g();
    for (const char* line = next_line_piece(reader); line != nullptr; line = next_line_piece(reader)) {
        scan_point_line(line, point);
        check_and_plot(point, box_f, range_f, box_g, range_g);
    }
}

}  // namespace

SurfacePoint surface_f_point(double u, double v) {
    // The same operations in the same order as surface_f_x, _y and _z, with the
    // sines and cosines they share evaluated once.
    const double five_u = static_cast<double>(5.0L * static_cast<long double>(u));
    const long double sin_v = std::sin(v);
    const long double cos_v = std::cos(v);
    const long double sin_5u = std::sin(five_u);
    const long double cos_5u = std::cos(five_u);
    const long double s = sin_v * sin_5u;
    const long double c = (cos_v + 2.0L) * cos_5u;
    const long double r = (c + 4.0L) - s;
    const long double a = sin_v * cos_5u;
    const long double b = (cos_v + 2.0L) * sin_5u;
    return SurfacePoint{static_cast<double>(r * static_cast<long double>(std::cos(u))),
                        static_cast<double>(r * static_cast<long double>(std::sin(u))), static_cast<double>(b + a)};
}

int16_t check_against_surfaces(double x, double y, double z, const SurfacePoint& f, double uG, double vG) {
    if (!within_tolerance(x, f.x)) return 0;
    if (!within_tolerance(x, surface_g_x(uG, vG))) return 0;
    if (!within_tolerance(y, f.y)) return 0;
    if (!within_tolerance(y, surface_g_y(uG, vG))) return 0;
    if (!within_tolerance(z, f.z)) return 0;
    if (!within_tolerance(z, surface_g_z(uG, vG))) return 0;
    return 1;
}

int16_t check_intersection_point(double x, double y, double z, double uF, double vF, double uG, double vG) {
    // F's three coordinates are pure functions, so evaluating them together
    // before the first comparison gives the same answer as one at a time.
    return check_against_surfaces(x, y, z, surface_f_point(uF, vF), uG, vG);
}

void plot_intersection_points(FILE* file, const char* file_name) {
    // The reader lives only while the stage runs (64 KiB of stack).
    LineReader reader;
    start_line_reader(reader, file);
    const char* first = next_line_piece(reader);
    // An empty file: the main loop would end at once.
    const bool header = first != nullptr && compare_prefix_nocase(first, "(ponto inter", 12) == -1;
    if (first == nullptr || header) {
        if (header) plot_lines(reader);
        std::fclose(file);
        // NOTE: the points read before a read error are drawn; then it ends the run.
        if (reader.error != 0) platform::end_on_read_error(file_name, reader.error);
        return;
    }
    std::fclose(file);
    // The first line is data: read the file again from its start, by name.
    // NOTE: when it cannot be opened again, nothing more is drawn; the first
    // file has been closed and nothing else is open, so nothing is closed twice.
    FILE* again = std::fopen(file_name, "rb");
    if (again == nullptr) return;
    start_line_reader(reader, again);
    plot_lines(reader);
    std::fclose(again);
    if (reader.error != 0) platform::end_on_read_error(file_name, reader.error);
}
