// The pixel writes of intersection points (see point_writes.h for why doing
// them in order, the last point plotted in full, gives the plotted picture).
#include "scene/point_writes.h"

#include <cstring>

#include "config/settings.h"
#include "scene/domain_window.h"

PointWritePlan point_write_plan() {
    return {gfx::pixel_target(), settings.cor_inter, settings.cor_domf, settings.cor_domg};
}

void append_point_writes(const PointPixelPlan& plan, const PointWritePlan& writes_plan, const PointPixels& pixels,
                         std::vector<gfx::PixelWrite>& writes) {
    // A point with a colour of its own (its distance's) has it in all three views.
    const bool own = pixels.colour != 0;
    const int view_colour = own ? pixels.colour : writes_plan.view_colour;
    const int view_pixels = plan.blocks ? 4 : 1;
    // NOTE: the writes are gathered here first and appended at once, so that
    // the list's end is not loaded and stored again for each of them.
    gfx::PixelWrite gathered[6];
    size_t count = 0;
    for (int i = 0; i < view_pixels; ++i) {
        const ScreenPoint& p = pixels.view.pixels[i];
        count += gfx::target_write(writes_plan.target, p.sx, p.sy, view_colour, &gathered[count]) ? 1 : 0;
    }
    if (in_domain_box(pixels.domain_f, plan.box_f))
        count += gfx::target_write(writes_plan.target, pixels.domain_f.px, pixels.domain_f.py,
                                   own ? pixels.colour : writes_plan.f_colour, &gathered[count])
                     ? 1
                     : 0;
    if (in_domain_box(pixels.domain_g, plan.box_g))
        count += gfx::target_write(writes_plan.target, pixels.domain_g.px, pixels.domain_g.py,
                                   own ? pixels.colour : writes_plan.g_colour, &gathered[count])
                     ? 1
                     : 0;
    writes.insert(writes.end(), gathered, gathered + count);
}

bool point_writes_allowed(const PointPixelPlan& plan) { return domain_windows_steady(plan.box_f, plan.box_g); }

void put_point_writes(const std::vector<gfx::PixelWrite>& writes, size_t from, size_t to) {
    if (from < to) gfx::put_pixel_writes(writes.data() + from, to - from);
}
