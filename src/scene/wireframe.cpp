// Wire-frame drawing: a grid of quadrilateral cells over a rectangle of the
// parameter domain, each cell's four corners projected and joined by lines.
//
// Depends on the view (project_view, to_screen) and the graphics library
// (setlinestyle, setcolor, line). Keeps no grid in memory.
#include "scene/wireframe.h"

#include <cmath>

#include "config/settings.h"
#include "geometry/view.h"
#include "platform/graphics.h"

namespace {

constexpr unsigned kDottedPattern = 0x5555;
constexpr unsigned kSolidPattern = 0xFFFF;

// The step (max - min) / n, formed in extended precision and stored as a double.
double step_of(double min, double max, int16_t n) {
    return static_cast<double>((static_cast<long double>(max) - min) / static_cast<long double>(n));
}

// A step that lets the loop run: a positive count and a finite, non-zero step.
// NOTE: a count below 1 would divide by zero or run backwards, and a zero,
// infinite or NaN step (an empty range, a non-finite bound, or a difference
// too large for a double) would never end the loop or never start it
// sensibly; such a surface draws no line at all.
bool usable_step(int16_t n, double step) { return n >= 1 && std::isfinite(step) && step != 0.0; }

// The bound max + step/2 of a loop, formed anew at each test.
long double bound_of(double max, double step) {
    return static_cast<long double>(max) + static_cast<long double>(step) / 2;
}

double sum(double a, double b) { return static_cast<double>(static_cast<long double>(a) + b); }
double difference(double a, double b) { return static_cast<double>(static_cast<long double>(a) - b); }

struct Corner {
    double x, y, z;
};

Corner corner(SurfaceFn x_fn, SurfaceFn y_fn, SurfaceFn z_fn, double u, double v) {
    const double x = x_fn(u, v);
    const double y = y_fn(u, v);
    const double z = z_fn(u, v);
    return {x, y, z};
}

ScreenPoint pixel_of(const Corner& p) {
    const ViewPoint view = project_view(p.x, p.y, p.z);
    return to_screen(view.h, view.k);
}

}  // namespace

void draw_wireframe(SurfaceFn x_fn, SurfaceFn y_fn, SurfaceFn z_fn, double umin, double umax, int16_t nu,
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
        double u = sum(umin, du);
        while (bound_of(umax, du) >= u) {
            double v = sum(vmin, dv);
            while (bound_of(vmax, dv) >= v) {
                const double u_before = difference(u, du);
                const double v_before = difference(v, dv);
                const Corner p1 = corner(x_fn, y_fn, z_fn, u, v);
                const Corner p2 = corner(x_fn, y_fn, z_fn, u_before, v);
                const Corner p3 = corner(x_fn, y_fn, z_fn, u, v_before);
                const Corner p4 = corner(x_fn, y_fn, z_fn, u_before, v_before);
                const ScreenPoint s1 = pixel_of(p1);
                const ScreenPoint s2 = pixel_of(p2);
                const ScreenPoint s3 = pixel_of(p3);
                const ScreenPoint s4 = pixel_of(p4);
                gfx::line(s1.sx, s1.sy, s2.sx, s2.sy);
                gfx::line(s4.sx, s4.sy, s2.sx, s2.sy);
                gfx::line(s3.sx, s3.sy, s4.sx, s4.sy);
                gfx::line(s3.sx, s3.sy, s1.sx, s1.sy);
                // NOTE: far from zero a step smaller than half the spacing of
                // doubles there is lost in the addition, and the running value
                // would stay put for ever. The loop then ends after this pass.
                // Whenever the value does advance it moves by at least half a
                // step, so the number of passes stays bounded; for ordinary
                // values this test never fires and the passes are exactly nv.
                const double next_v = sum(v, dv);
                if (next_v == v) break;
                v = next_v;
            }
            const double next_u = sum(u, du);
            if (next_u == u) break;  // the same guard for u
            u = next_u;
        }
    }

    if (dotted) gfx::setlinestyle(gfx::SOLID_LINE, kSolidPattern, 1);
}
