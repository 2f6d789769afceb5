// The pixels of an intersection point, computed apart from drawing them.
#include "scene/point_pixels.h"

#include "config/settings.h"
#include "scene/distance_colours.h"
#include "scene/domain_window.h"

PointPixelPlan point_pixel_plan() {
    PointPixelPlan plan{view_frame(),     settings.graf_x != 0, domain_box_f(),
                        domain_box_g(),   domain_range_f(),     domain_range_g(),
                        distance_colours_in_use()};
    plan.scale_f = domain_scale(plan.box_f, plan.range_f);
    plan.scale_g = domain_scale(plan.box_g, plan.range_g);
    return plan;
}

PointPixels point_pixels(const PointPixelPlan& plan, const SurfacePoint& f, double uF, double vF, double uG,
                         double vG) {
    PointPixels pixels{};
    if (plan.blocks) pixels.view = block_pixels(plan.view, f.x, f.y, f.z);
    else pixels.view.pixels[0] = point_pixel(plan.view, f.x, f.y, f.z);
    pixels.domain_f = domain_to_pixel(uF, vF, plan.box_f, plan.range_f, plan.scale_f);
    pixels.domain_g = domain_to_pixel(uG, vG, plan.box_g, plan.range_g, plan.scale_g);
    return pixels;
}

void draw_point_pixels(const PointPixelPlan& plan, const PointPixels& pixels) {
    // NOTE: the 3D view's pixels are told to the domain windows, so that their
    // frames are drawn again only when one of these pixels changed a frame's.
    // A block's pixels in the order plot_block_pixels sets them; one pixel: the first.
    if (pixels.colour == 0) {
        plot_pixels_noting_frames(pixels.view.pixels, plan.blocks ? 4 : 1, settings.cor_inter);
        plot_in_domain_window_at(pixels.domain_f, plan.box_f, settings.cor_domf, settings.cor_moldf, plan.range_f,
                                 settings.mens_dom_f);
        plot_in_domain_window_at(pixels.domain_g, plan.box_g, settings.cor_domg, settings.cor_moldg, plan.range_g,
                                 settings.mens_dom_g);
        return;
    }
    // A colour of its own: the captions keep the windows' colours.
    plot_pixels_noting_frames(pixels.view.pixels, plan.blocks ? 4 : 1, pixels.colour);
    plot_in_domain_window_captioned(pixels.domain_f, plan.box_f, pixels.colour, settings.cor_domf, settings.cor_moldf,
                                    plan.range_f, settings.mens_dom_f);
    plot_in_domain_window_captioned(pixels.domain_g, plan.box_g, pixels.colour, settings.cor_domg, settings.cor_moldg,
                                    plan.range_g, settings.mens_dom_g);
}
