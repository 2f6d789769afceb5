// The exploration loop: while the pointer lies in a domain window, the (u, v)
// under it and the surface point there are shown in a panel below the window;
// a click marks that point in the 3D view. Returns when a key is waiting.
#include "explore/explore.h"

#include <cmath>
#include <cstdio>

#include "base/numbers.h"
#include "config/settings.h"
#include "explore/marker.h"
#include "explore/mouse_services.h"
#include "geometry/domain_map.h"
#include "geometry/surfaces.h"
#include "platform/machine/console.h"
#include "platform/machine/graphics.h"

// Pointer images, screen mask then cursor mask; each screen mask is the
// complement of its cursor mask, so the image either leaves a pixel alone or
// draws it in colour 15.
const CursorMask arrow_cursor = {
    {0xFFFF, 0xBFFF, 0x9FFF, 0x8FFF, 0x87FF, 0x83FF, 0x81FF, 0x80FF,
     0x807F, 0x83FF, 0xB3FF, 0xF3FF, 0xF9FF, 0xF9FF, 0xF9FF, 0xFFFF},
    {0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00,
     0x7F80, 0x7C00, 0x4C00, 0x0C00, 0x0600, 0x0600, 0x0600, 0x0000},
};

const CursorMask crosshair_cursor = {
    {0xFFFF, 0xF80F, 0xF777, 0xEF7B, 0xDF7D, 0xBF7E, 0xBF7E, 0xBFFE,
     0x81C0, 0xBFFE, 0xBF7E, 0xBF7E, 0xDF7D, 0xEF7B, 0xF777, 0xF80F},
    {0x0000, 0x07F0, 0x0888, 0x1084, 0x2082, 0x4081, 0x4081, 0x4001,
     0x7E3F, 0x4001, 0x4081, 0x4081, 0x2082, 0x1084, 0x0888, 0x07F0},
};

namespace {

constexpr int kTextBuffer = 100;  // each panel line is formatted into this many bytes
constexpr int kShownChars = 20;   // and cut after this many characters

// One domain window as the loop sees it.
struct Window {
    DomainBox box;
    DomainRange range;
    int16_t text_colour;
    const char* parameter_format;
    SurfaceFn fx, fy, fz;
};

Window window_f() {
    return {{settings.a_domf, settings.b_domf, settings.c_domf, settings.d_domf},
            {settings.uminf, settings.umaxf, settings.vminf, settings.vmaxf},
            settings.cor_domf, "F(%4.4f, %4.4f) =", surface_f_x, surface_f_y, surface_f_z};
}

Window window_g() {
    return {{settings.a_domg, settings.b_domg, settings.c_domg, settings.d_domg},
            {settings.uming, settings.umaxg, settings.vming, settings.vmaxg},
            settings.cor_domg, "G(%4.4f, %4.4f) =", surface_g_x, surface_g_y, surface_g_z};
}

// The panel below a window: 10 rows under its bottom edge, 26 rows high,
// 10 columns wider to the right.
void clear_panel_of(const DomainBox& box) {
    clear_panel(box.a, wrap16(box.d + 10), wrap16(box.c + 10), wrap16(box.d + 35));
}

bool mouse_in_window(const Window& window) {
    return mouse_in_box(window.box.a, window.box.b, window.box.c, window.box.d) != 0;
}

// True when a value equals the last one drawn. NOTE: a NaN counts as equal to
// a NaN: a range with an infinite bound gives NaN parameters, and with plain
// inequality every pass would redraw the panels, flickering under a pointer
// at rest.
bool same_value(double value, double last) { return value == last || (std::isnan(value) && std::isnan(last)); }

// Formats one panel line whole, bounded by its buffer, and cuts it after 20
// characters. NOTE: values of about 10^27 (point) or 10^40 (parameters) and
// more give texts longer than 99 characters; snprintf stops at the buffer's
// end, and only the first 20 characters are ever shown.
void format_parameters(char (&text)[kTextBuffer], const char* format, double u, double v) {
    std::snprintf(text, sizeof text, format, u, v);
    text[kShownChars] = '\0';
}

void format_point(char (&text)[kTextBuffer], double x, double y, double z) {
    std::snprintf(text, sizeof text, "(%3.3f %3.3f %3.3f)", x, y, z);
    text[kShownChars] = '\0';
}

// The loop's state, alive for one run of explore_domains.
struct LoopState {
    int16_t was_inside = 1;    // the pointer was in a window on the last pass
    int16_t marker_shown = 0;  // a marker placed by this loop is on the screen
    double last_u = 1e38;      // the (u, v) whose texts were drawn last
    double last_v = 1e38;
    char parameter_text[kTextBuffer] = {};
    char point_text[kTextBuffer] = {};
};

void take_marker_away(LoopState& state) {
    if (state.marker_shown == 1) {
        state.marker_shown = 0;
        restore_marker();
    }
}

// The pointer is in self's window: show (u, v) and the surface point under
// it when they changed, and mark the point of a press.
void window_pass(LoopState& state, const Window& self, const Window& other) {
    state.was_inside = 1;
    int16_t x = 0;
    int16_t y = 0;
    mouse_read(x, y);
    double u = 0;
    double v = 0;
    pixel_to_domain(x, y, self.box, self.range, u, v);
    format_parameters(state.parameter_text, self.parameter_format, u, v);
    format_point(state.point_text, self.fx(u, v), self.fy(u, v), self.fz(u, v));
    // A pointer at rest draws nothing, so nothing flickers.
    if (!same_value(u, state.last_u) || !same_value(v, state.last_v)) {
        take_marker_away(state);
        mouse_set_cursor(8, 8, crosshair_cursor);
        gfx::setcolor(self.text_colour);
        clear_panel_of(other.box);
        clear_panel_of(self.box);  // leaves the viewport on this panel
        gfx::outtextxy(0, 0, state.parameter_text);
        gfx::outtextxy(0, 15, state.point_text);
        state.last_u = u;
        state.last_v = v;
    }
    // Some button is down: mark the point where the left button was last pressed.
    if (mouse_press_info(x, y) == 1) {
        pixel_to_domain(x, y, self.box, self.range, u, v);
        place_marker(self.fx(u, v), self.fy(u, v), self.fz(u, v), settings.corx3d);
        con::delay(500);
        state.marker_shown = 1;
    }
}

// The pointer has left both windows: empty the panels, the arrow back, the marker away.
void leaving_step(LoopState& state, const Window& f, const Window& g) {
    state.was_inside = 0;
    clear_panel_of(f.box);
    clear_panel_of(g.box);
    mouse_set_cursor(2, 2, arrow_cursor);
    take_marker_away(state);
}

}  // namespace

// Empties a panel with the pointer hidden; the viewport stays on the panel.
void clear_panel(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    mouse_hide();
    gfx::setviewport(left, top, right, bottom, 0);
    gfx::clearviewport();
    mouse_show();
}

namespace {

// The state of the exploration under way.
LoopState loop_state;

}  // namespace

void begin_exploration() {
    mouse_set_y_range(0, static_cast<int16_t>(gfx::getmaxy()));
    mouse_set_x_range(0, static_cast<int16_t>(gfx::getmaxx()));
    mouse_show();
    loop_state = LoopState{};
}

void exploration_pass() {
    const Window f = window_f();
    const Window g = window_g();
    // F is tested first: where the boxes overlap, the pointer is in F.
    if (mouse_in_window(f)) window_pass(loop_state, f, g);
    else if (mouse_in_window(g)) window_pass(loop_state, g, f);
    else if (loop_state.was_inside == 1) leaving_step(loop_state, f, g);
}

void forget_exploration_marker() {
    loop_state.marker_shown = 0;
    // The panels were drawn over too: their texts are drawn again on the next pass.
    loop_state.last_u = 1e38;
    loop_state.last_v = 1e38;
}

void explore_domains() {
    begin_exploration();
    for (;;) {
        exploration_pass();
        if (con::kbhit()) return;
    }
}
