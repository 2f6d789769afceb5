// The intersection point file: an optional header line, then one point a line,
// "(x y z) (uF vF) (uG vG)". Each point that lies on both surfaces within the
// tolerance is drawn at F(uF, vF) in the 3D view and in both domain windows.
// Depends on the surfaces, the view, the domain windows and the text operations.
#include "datafiles/intersection_points.h"

#include <cmath>
#include <limits>

#include "base/text_ops.h"
#include "config/settings.h"
#include "datafiles/line_reader.h"
#include "datafiles/line_scanner.h"
#include "datafiles/point_check.h"
#include "geometry/surfaces.h"
#include "geometry/view.h"
#include "scene/domain_window.h"
#include "scene/plot.h"

namespace {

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
}
