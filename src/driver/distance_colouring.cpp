// The distance colours wired into the interactive run's redraw and keys.
#include "driver/distance_colouring.h"

#include "config/run_options.h"
#include "coverage/coverage.h"
#include "datafiles/point_check.h"
#include "interactive/interactive.h"
#include "interactive/kept_points.h"
#include "interactive/redraw.h"
#include "platform/output/figure.h"
#include "report/show_rejected.h"
#include "scene/distance_colours.h"

namespace {

bool failed_shown = false;  // --show-rejected
bool paper = false;         // --figure paper
bool missed_shown = false;  // --show-missed

// A kept point's colour in all three views, from the check's distances, as the point stage finds it.
PointColours colours_by_distance(const KeptPoint& point, const SurfacePoint& f) {
    const IntersectionPoint& p = point.listed;
    const PointCheck check = check_point(p.x, p.y, p.z, f, p.uG, p.vG);
    const int16_t colour = distance_colour(check.distance_f, check.distance_g);
    return {colour, colour, colour};
}

// Over the points, as a run with the colours draws it after its point stage.
void draw_over_points() {
    if (failed_shown) {
        const KeptPoints& failed = kept_failed_points();
        for (size_t i = 0; i < failed.size(); ++i) draw_failed_point_in_domains(failed[i].listed);
    }
    if (missed_shown) draw_missed_samples();
    draw_screen_legend(paper);
}

void use_colours(bool on) {
    use_distance_colours(on);
    set_point_colour_hook(on ? colours_by_distance : nullptr);
    // Without the colours, the missed samples alone are drawn over the points.
    set_screen_overlay(on ? draw_over_points : missed_shown ? draw_missed_samples : nullptr);
}

bool switch_colours() {
    use_colours(!distance_colours_in_use());
    return distance_colours_in_use();
}

}  // namespace

void draw_screen_legend(bool paper_figure) {
    platform::pause_figure(paper_figure);
    draw_distance_legend();
    platform::pause_figure(false);
}

void start_interactive_distance_colours(const RunOptions& options) {
    failed_shown = options.show_rejected;
    paper = options.paper_figure;
    missed_shown = options.show_missed;
    use_colours(options.colour_by_distance);
    set_colour_toggle(switch_colours);
}
