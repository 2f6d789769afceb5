// The coordinate axes: three lines from the projected origin, each label's
// top-left corner at its axis's end. Lines use the line style in force.
#include "scene/axes.h"

#include "geometry/view.h"
#include "platform/machine/graphics.h"

namespace {

ScreenPoint screen_of(double x, double y, double z) {
    const ViewPoint view = project_view(x, y, z);
    return to_screen(view.h, view.k);
}

}  // namespace

void draw_axes(int16_t length, int16_t line_colour, int16_t label_colour) {
    gfx::setcolor(line_colour);
    const ScreenPoint o = screen_of(0, 0, 0);
    const double l = length;
    const ScreenPoint x = screen_of(l, 0, 0);
    gfx::line(o.sx, o.sy, x.sx, x.sy);
    const ScreenPoint y = screen_of(0, l, 0);
    gfx::line(o.sx, o.sy, y.sx, y.sy);
    const ScreenPoint z = screen_of(0, 0, l);
    gfx::line(o.sx, o.sy, z.sx, z.sy);
    gfx::setcolor(label_colour);
    gfx::outtextxy(x.sx, x.sy, "x");
    gfx::outtextxy(y.sx, y.sy, "y");
    gfx::outtextxy(z.sx, z.sy, "z");
}
