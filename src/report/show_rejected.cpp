// Failed points in light red at their listed position, kept on top of the
// passing ones through a mask of the pixels they set (one bit a screen pixel,
// so memory does not grow with the file).
#include "report/show_rejected.h"

#include <cmath>
#include <cstdint>

#include "config/settings.h"
#include "geometry/domain_map.h"
#include "geometry/view.h"
#include "platform/machine/graphics.h"
#include "scene/distance_colours.h"
#include "scene/plot.h"

namespace {

constexpr int16_t kRejectedColour = kRejectedPointColour;
constexpr int kMaskWidth = 640;
constexpr int kMaskHeight = 480;

uint8_t marked[kMaskWidth * kMaskHeight / 8] = {};

// Sets a pixel (coordinates of the whole-screen viewport the stage draws in)
// and marks it when it lies on the screen.
void set_and_mark(const ScreenPoint& pixel) {
    draw_observed_pixel(pixel.sx, pixel.sy, kRejectedColour);
    if (pixel.sx < 0 || pixel.sy < 0 || pixel.sx > gfx::getmaxx() || pixel.sy > gfx::getmaxy()) return;
    if (pixel.sx >= kMaskWidth || pixel.sy >= kMaskHeight) return;
    const int bit = pixel.sy * kMaskWidth + pixel.sx;
    marked[bit / 8] = static_cast<uint8_t>(marked[bit / 8] | (1u << (bit % 8)));
}

}  // namespace

void draw_rejected_point(const CheckedPoint& point) {
    if (point.check.passed) return;
    const double x = point.listed->x, y = point.listed->y, z = point.listed->z;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return;
    if (settings.graf_x) {
        for (const ScreenPoint& pixel : block_pixels(x, y, z).pixels) set_and_mark(pixel);
    } else {
        const ViewPoint view = project_view(x, y, z);
        set_and_mark(to_screen(view.h, view.k));
    }
}

void draw_rejected_point_in_domains(const CheckedPoint& point) {
    if (!point.check.passed) draw_failed_point_in_domains(*point.listed);
}

void draw_failed_point_in_domains(const IntersectionPoint& p) {
    // NOTE: a point listed at no finite place is drawn nowhere, as in the 3D
    // view. Only inside the window, as the passing points: a parameter that
    // is not a number has no pixel (domain_to_pixel gives -32768).
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return;
    struct Window {
        DomainBox box;
        DomainRange range;
        double u, v;
    };
    const Window windows[] = {{domain_box_f(), domain_range_f(), p.uF, p.vF},
                              {domain_box_g(), domain_range_g(), p.uG, p.vG}};
    for (const Window& w : windows) {
        const PixelPoint pixel = domain_to_pixel(w.u, w.v, w.box, w.range);
        if (w.box.a <= pixel.px && pixel.px <= w.box.c && w.box.b <= pixel.py && pixel.py <= w.box.d)
            set_and_mark({pixel.px, pixel.py});
    }
}

void redraw_rejected_on_top() {
    for (int bit = 0; bit < kMaskWidth * kMaskHeight; ++bit) {
        if ((marked[bit / 8] >> (bit % 8)) & 1u) {
            gfx::putpixel(bit % kMaskWidth, bit / kMaskWidth, kRejectedColour);
        }
    }
}
