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
#include "platform/input_file.h"
#include "scene/domain_window.h"
#include "scene/plot.h"

namespace {

// The observer of the checked points; nullptr when none is set.
PointObserver point_observer = nullptr;

// Physical line numbers of the pieces: a piece that ends in a line end closes
// its line; any other piece (of a long line, or the last one) leaves it open.
struct LineCount {
    int64_t current = 1;   // the line of the next piece
    bool started = false;  // a piece of the current line has been read
};

// The line of a piece of length bytes; counts it.
inline int64_t count_piece(LineCount& count, const char* piece, size_t length) {
    const int64_t line = count.current;
    const bool ends_line = length > 0 && piece[length - 1] == '\n';
    count.current += ends_line ? 1 : 0;
    count.started = !ends_line;
    return line;
}

int64_t lines_counted(const LineCount& count) { return count.current - 1 + (count.started ? 1 : 0); }

// Where a piece came from, for the observer.
struct Piece {
    int64_t line;
    const char* text;
    size_t length;
    int fields;
};

// Checks and draws the point that the record holds now. Observed, the check's
// outcome goes to the observer first; otherwise only its verdict is computed.
template <bool kObserved>
void check_and_plot(const IntersectionPoint& point, const Piece& piece, const DomainBox& box_f,
                    const DomainRange& range_f, const DomainBox& box_g, const DomainRange& range_g) {
    const double uF = point.uF, vF = point.vF, uG = point.uG, vG = point.vG;
    const SurfacePoint f = surface_f_point(uF, vF);
    if constexpr (kObserved) {
        // NOTE: the outcome is made in its place in the record, not copied there.
        const CheckedPoint checked{piece.line, piece.text, piece.length, piece.fields, &point,
                                   check_point(point.x, point.y, point.z, f, uG, vG)};
        point_observer(checked);
        if (!checked.check.passed) return;
    } else {
        if (!check_against_surfaces(point.x, point.y, point.z, f, uG, vG)) return;
    }
    if (settings.graf_x) plot_block(f.x, f.y, f.z, settings.cor_inter);
    else plot_point(f.x, f.y, f.z, settings.cor_inter);
    plot_in_domain_window(uF, vF, box_f, settings.cor_domf, settings.cor_moldf, range_f, settings.mens_dom_f);
    plot_in_domain_window(uG, vG, box_g, settings.cor_domg, settings.cor_moldg, range_g, settings.mens_dom_g);
}

// The main loop over the remaining pieces of the file.
template <bool kObserved>
void plot_lines(LineReader& reader, LineCount& lines) {
    // NOTE: before a line supplies them the fields are NaN, so a first data line
    // that does not supply all seven fails the check instead of using leftovers.
    constexpr float kUnset = std::numeric_limits<float>::quiet_NaN();
    IntersectionPoint point{kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset};
    // Neither box nor range changes while the points are drawn.
    const DomainBox box_f = domain_box_f();
    const DomainBox box_g = domain_box_g();
    const DomainRange range_f = domain_range_f();
    const DomainRange range_g = domain_range_g();
    size_t length = 0;
    for (const char* line = next_line_piece(reader, &length); line != nullptr;
         line = next_line_piece(reader, &length)) {
        const int fields = scan_point_line(line, point);
        const Piece piece{count_piece(lines, line, length), line, length, fields < 0 ? 0 : fields};
        check_and_plot<kObserved>(point, piece, box_f, range_f, box_g, range_g);
    }
}

// The loop, observed or not: chosen once for the file.
void plot_remaining_lines(LineReader& reader, LineCount& lines) {
    if (point_observer != nullptr) plot_lines<true>(reader, lines);
    else plot_lines<false>(reader, lines);
}

}  // namespace

void set_point_observer(PointObserver observer) { point_observer = observer; }

PointFileSummary plot_intersection_points(FILE* file, const char* file_name) {
    // The reader lives only while the stage runs (64 KiB of stack).
    LineReader reader;
    start_line_reader(reader, file);
    LineCount lines;
    size_t length = 0;
    const char* first = next_line_piece(reader, &length);
    // An empty file: the main loop would end at once.
    const bool header = first != nullptr && compare_prefix_nocase(first, "(ponto inter", 12) == -1;
    if (first == nullptr || header) {
        if (header) {
            count_piece(lines, first, length);
            plot_remaining_lines(reader, lines);
        }
        std::fclose(file);
        // NOTE: the points read before a read error are drawn; then it ends the run.
        if (reader.error != 0) platform::end_on_read_error(file_name, reader.error);
        return {header, lines_counted(lines)};
    }
    std::fclose(file);
    // The first line is data: read the file again from its start, by name.
    // NOTE: when it cannot be opened again, nothing more is drawn (and no line
    // is counted); the first file has been closed and nothing else is open, so
    // nothing is closed twice.
    FILE* again = std::fopen(file_name, "rb");
    if (again == nullptr) return {false, 0};
    start_line_reader(reader, again);
    plot_remaining_lines(reader, lines);
    std::fclose(again);
    if (reader.error != 0) platform::end_on_read_error(file_name, reader.error);
    return {false, lines_counted(lines)};
}
