// Wire-frame drawing: a grid of quadrilateral cells over a rectangle of the
// parameter domain, each cell's four corners projected and joined by lines.
//
// Depends on the surfaces' row and column terms, the view (project_view,
// to_screen) and the graphics library (setlinestyle, setcolor, line). Keeps
// two rows of corner pixels in memory, and the loop values.
#include "scene/wireframe.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/extended.h"
#include "config/settings.h"
#include "geometry/view.h"
#include "platform/machine/graphics.h"

namespace {

constexpr unsigned kDottedPattern = 0x5555;
constexpr unsigned kSolidPattern = 0xFFFF;

// The step (max - min) / n, formed in extended precision and stored as a double.
double step_of(double min, double max, int16_t n) {
    return static_cast<double>((static_cast<Extended>(max) - min) / static_cast<Extended>(n));
}

// A step that lets the loop run: a positive count and a finite, non-zero step.
// NOTE: a count below 1 would divide by zero or run backwards, and a zero,
// infinite or NaN step (an empty range, a non-finite bound, or a difference
// too large for a double) would never end the loop or never start it
// sensibly; such a surface draws no line at all.
bool usable_step(int16_t n, double step) { return n >= 1 && std::isfinite(step) && step != 0.0; }

// The bound max + step/2 of a loop, formed anew at each test.
Extended bound_of(double max, double step) {
    return static_cast<Extended>(max) + static_cast<Extended>(step) / 2;
}

double sum(double a, double b) { return static_cast<double>(static_cast<Extended>(a) + b); }
double difference(double a, double b) { return static_cast<double>(static_cast<Extended>(a) - b); }

// The running values of one grid loop, as the loop forms them: the value of
// each pass and the value one step before it. NOTE: the loop over v is the
// same for every u, and the loop over u the same for every v, so both are
// formed once; the guard against a lost step ends them as in a nested loop.
struct LoopValue {
    double value;
    double before;  // value - step, formed anew (not always the previous value)
};

std::vector<LoopValue> loop_values(double min, double max, double step) {
    std::vector<LoopValue> values;
    double value = sum(min, step);
    while (bound_of(max, step) >= value) {
        values.push_back({value, difference(value, step)});
        const double next = sum(value, step);
        // NOTE: far from zero a step smaller than half the spacing of doubles
        // there is lost in the addition, and the running value would stay put
        // for ever. The loop then ends after this pass. Whenever the value does
        // advance it moves by at least half a step, so the number of passes
        // stays bounded; for ordinary values this test never fires and the
        // passes are exactly n.
        if (next == value) break;
        value = next;
    }
    return values;
}

bool same_bits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

// The parameter values a row of cells needs along v, each once: for every
// pass j the index of v_j and of v_j - dv among them. v_j - dv is the previous
// pass's v_{j-1} only when it has the same bits, and only then is it shared.
struct Columns {
    std::vector<SurfaceColumnTerms> terms;
    std::vector<size_t> at_value, at_before;
};

Columns columns_of(const GridSurface& surface, const std::vector<LoopValue>& passes) {
    Columns columns;
    columns.at_value.reserve(passes.size());
    columns.at_before.reserve(passes.size());
    for (size_t j = 0; j < passes.size(); ++j) {
        if (j > 0 && same_bits(passes[j].before, passes[j - 1].value)) {
            columns.at_before.push_back(columns.at_value[j - 1]);
        } else {
            columns.at_before.push_back(columns.terms.size());
            columns.terms.push_back(surface.column_terms(passes[j].before));
        }
        columns.at_value.push_back(columns.terms.size());
        columns.terms.push_back(surface.column_terms(passes[j].value));
    }
    return columns;
}

// The pixels of the surface's points at u and every column value.
void fill_row(const GridSurface& surface, double u, const Columns& columns, std::vector<ScreenPoint>& row) {
    const SurfaceRowTerms row_terms = surface.row_terms(u);
    row.resize(columns.terms.size());
    for (size_t i = 0; i < columns.terms.size(); ++i) {
        const SurfacePoint p = surface.point(row_terms, columns.terms[i]);
        const ViewPoint view = project_view(p.x, p.y, p.z);
        row[i] = to_screen(view.h, view.k);
    }
}

}  // namespace

void draw_wireframe(const GridSurface& surface, double umin, double umax, int16_t nu,
                    double vmin, double vmax, int16_t nv, int16_t colour) {
    // The steps are only formed for positive counts, so nothing divides by zero.
    const double du = nu >= 1 ? step_of(umin, umax, nu) : 0.0;
    const double dv = nv >= 1 ? step_of(vmin, vmax, nv) : 0.0;
    const bool dotted = settings.pontilhado != 0;

    // The style and colour are set even when nothing is drawn, so that the
    // graphics state after the call is the same whatever the values.
    if (dotted) gfx::setlinestyle(gfx::USERBIT_LINE, kDottedPattern, 1);
    gfx::setcolor(colour);

    if (usable_step(nu, du) && usable_step(nv, dv)) {
        // NOTE: each cell joins the pixels of its corners (u, v), (u - du, v),
        // (u, v - dv) and (u - du, v - dv). A point's pixel is a pure function
        // of its (u, v), so each is computed once for the row of u and kept for
        // the next row when that row's u - du has the same bits as this u; the
        // lines are drawn in the order and directions of a cell-by-cell loop.
        const std::vector<LoopValue> rows = loop_values(umin, umax, du);
        const std::vector<LoopValue> passes = loop_values(vmin, vmax, dv);
        const Columns columns = columns_of(surface, passes);
        std::vector<ScreenPoint> at_u, at_u_before;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (i > 0 && same_bits(rows[i].before, rows[i - 1].value)) {
                std::swap(at_u_before, at_u);
            } else {
                fill_row(surface, rows[i].before, columns, at_u_before);
            }
            fill_row(surface, rows[i].value, columns, at_u);
            for (size_t j = 0; j < passes.size(); ++j) {
                const ScreenPoint s1 = at_u[columns.at_value[j]];
                const ScreenPoint s2 = at_u_before[columns.at_value[j]];
                const ScreenPoint s3 = at_u[columns.at_before[j]];
                const ScreenPoint s4 = at_u_before[columns.at_before[j]];
                gfx::line(s1.sx, s1.sy, s2.sx, s2.sy);
                gfx::line(s4.sx, s4.sy, s2.sx, s2.sy);
                gfx::line(s3.sx, s3.sy, s4.sx, s4.sy);
                gfx::line(s3.sx, s3.sy, s1.sx, s1.sy);
            }
        }
    }

    if (dotted) gfx::setlinestyle(gfx::SOLID_LINE, kSolidPattern, 1);
}
