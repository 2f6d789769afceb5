// The interactive loop: one pass reads the mouse (buttons, position, wheel)
// and the Shift state, turns, moves or zooms the view, explores the domain
// windows when no drag is under way, keeps the status line in step with the
// pointer, then looks at the keys. Every change of the view draws the whole
// screen again from the kept points.
#include "interactive/interactive.h"

#include <cstdio>
#include <string>
#include <vector>

#include "config/settings.h"
#include "explore/explore.h"
#include "explore/marker.h"
#include "explore/mouse_services.h"
#include "interactive/inspector.h"
#include "interactive/kept_points.h"
#include "interactive/redraw.h"
#include "interactive/view_controls.h"
#include "platform/machine/console.h"
#include "platform/machine/graphics.h"
#include "platform/machine/waiting.h"

namespace {

constexpr int kEscape = 27;
constexpr int kHomeScan = 71;
constexpr int kStatusRows = 10;     // the status line's band at the bottom of the screen
constexpr int kStatusTextLeft = 4;
constexpr int16_t kStatusColour = 15;
constexpr int kGlyphWidth = 8;

ColourToggle colour_toggle = nullptr;

void whole_screen_viewport() { gfx::setviewport(0, 0, gfx::getmaxx(), gfx::getmaxy(), 1); }

// The status line: the band's pixels are saved before it is drawn and put
// back when it is emptied, so that an empty status line leaves the picture
// as it was drawn.
class StatusLine {
public:
    void show(const std::string& text) {
        whole_screen_viewport();
        if (!shown_) save();
        const int top = gfx::getmaxy() + 1 - kStatusRows;
        for (int y = top; y <= gfx::getmaxy(); ++y)
            for (int x = 0; x <= gfx::getmaxx(); ++x) gfx::putpixel(x, y, 0);
        const size_t fits = static_cast<size_t>((gfx::getmaxx() + 1 - kStatusTextLeft) / kGlyphWidth);
        gfx::setcolor(kStatusColour);
        gfx::outtextxy(kStatusTextLeft, top + 1, text.substr(0, fits).c_str());
        shown_ = true;
    }
    void clear() {
        if (!shown_) return;
        whole_screen_viewport();
        const int top = gfx::getmaxy() + 1 - kStatusRows;
        size_t i = 0;
        for (int y = top; y <= gfx::getmaxy(); ++y)
            for (int x = 0; x <= gfx::getmaxx(); ++x) gfx::putpixel(x, y, saved_[i++]);
        shown_ = false;
    }
    // The screen was drawn again without it.
    void forget() { shown_ = false; }

private:
    void save() {
        saved_.clear();
        const int top = gfx::getmaxy() + 1 - kStatusRows;
        for (int y = top; y <= gfx::getmaxy(); ++y)
            for (int x = 0; x <= gfx::getmaxx(); ++x) saved_.push_back(static_cast<uint8_t>(gfx::getpixel(x, y)));
    }
    std::vector<uint8_t> saved_;
    bool shown_ = false;
};

enum class Drag { none, turn, move, click };

struct Session {
    InteractiveOptions options;
    ViewSettings configured{};
    StatusLine status;
    int64_t status_point = -1;  // the point the status line shows
    int64_t pinned = -1;        // the point the markers show
    Drag drag = Drag::none;
    bool dragged = false;       // the pointer moved while the button was down
    int16_t press_x = 0, press_y = 0;
    int16_t drag_button = 0;    // the button of the drag: 0 left, 1 right
    size_t kept_drawn = 0;      // passing and failed points kept when the screen was last drawn
    ViewSettings drag_start{};
};

void draw_marker_at(int x, int y) {
    for (const MarkerOffset& offset : marker_pattern) gfx::putpixel(x + offset.dx, y + offset.dy, settings.corx3d);
}

// The markers of the pinned point in the three views.
void draw_pin(const Session& s) {
    if (s.pinned < 0) return;
    whole_screen_viewport();
    const KeptPointPlaces places = kept_point_places(kept_passing_points()[static_cast<size_t>(s.pinned)]);
    draw_marker_at(places.view_x, places.view_y);
    if (places.in_f) draw_marker_at(places.f_x, places.f_y);
    if (places.in_g) draw_marker_at(places.g_x, places.g_y);
}

size_t kept_now() { return kept_passing_points().size() + kept_failed_points().size(); }

void redraw_all(Session& s) {
    redraw_screen(s.options.threads);
    s.kept_drawn = kept_now();
    s.status.forget();
    s.status_point = -1;
    forget_exploration_marker();
    draw_pin(s);
}

void change_view(Session& s, const ViewSettings& view) {
    if (same_view(view, view_in_force())) return;
    put_view_in_force(view);
    redraw_all(s);
}

void pin(Session& s, int64_t point) {
    if (point < 0) return;
    s.pinned = point;
    redraw_all(s);
    std::printf("%s\n", point_record(kept_passing_points()[static_cast<size_t>(point)]).c_str());
    std::fflush(stdout);
}

void update_status(Session& s, int x, int y) {
    const int64_t point = point_near(x, y);
    if (point == s.status_point) return;
    s.status_point = point;
    if (point < 0) s.status.clear();
    else s.status.show(point_status_text(kept_passing_points()[static_cast<size_t>(point)]));
}

bool in_a_domain_window() {
    return mouse_in_box(settings.a_domf, settings.b_domf, settings.c_domf, settings.d_domf) != 0 ||
           mouse_in_box(settings.a_domg, settings.b_domg, settings.c_domg, settings.d_domg) != 0;
}

// The drag under way follows the pointer to (x, y).
void follow_drag(Session& s, int16_t x, int16_t y) {
    if (x != s.press_x || y != s.press_y) s.dragged = true;
    if (s.drag == Drag::turn) change_view(s, turned_view(s.drag_start, x - s.press_x, y - s.press_y));
    if (s.drag == Drag::move) change_view(s, moved_view(s.drag_start, x - s.press_x, y - s.press_y));
}

// The drag under way ends where its button was released (the pointer at
// (x, y), when the driver saw no release). NOTE: a window delivers the last
// moves, the release and the moves after it in one go when they come fast.
void end_drag(Session& s, int16_t x, int16_t y) {
    int16_t release_x = x, release_y = y;
    mouse_releases(s.drag_button, release_x, release_y);
    follow_drag(s, release_x, release_y);
    // A press that did not move is a click, which pins the point under it.
    if (!s.dragged) pin(s, point_near(s.press_x, s.press_y));
    s.drag = Drag::none;
}

// Notches of the wheel zoom about the place where it was turned, in their
// order with a drag, however many events one reading takes in: turned while
// the drag's button was held, they zoom the view the drag has reached, and
// the drag goes on from there; turned after its release, the drag ends first.
void wheel_pass(Session& s, int16_t notches, int16_t x, int16_t y) {
    int16_t at_x = x, at_y = y, held = 0;
    mouse_wheel_place(at_x, at_y, held);
    if (s.drag != Drag::none) {
        if (((held >> s.drag_button) & 1) == 0) end_drag(s, x, y);
        else follow_drag(s, at_x, at_y);
    }
    change_view(s, zoomed_view(view_in_force(), notches, at_x, at_y));
    if (s.drag != Drag::none) {
        s.drag_start = view_in_force();
        s.press_x = at_x;
        s.press_y = at_y;
    }
}

// One reading of the mouse: the wheel, then a drag begun, under way or ended.
void mouse_pass(Session& s) {
    int16_t x = 0, y = 0, notches = 0;
    const int16_t button = mouse_read_with_wheel(x, y, notches);
    if (notches != 0) wheel_pass(s, notches, x, y);
    const bool down = button == 0 || button == 1;
    if (s.drag == Drag::none && down) {
        s.press_x = x;
        s.press_y = y;
        s.drag_button = button;
        int16_t ignored_x = 0, ignored_y = 0;
        mouse_releases(button, ignored_x, ignored_y);  // releases before this press do not end it
        s.dragged = false;
        s.drag_start = view_in_force();
        if (in_a_domain_window()) s.drag = Drag::click;
        else s.drag = (button == 1 || con::shift_held() != 0) ? Drag::move : Drag::turn;
    } else if (s.drag != Drag::none && down) {
        follow_drag(s, x, y);
    } else if (s.drag != Drag::none) {
        end_drag(s, x, y);
    }
    if (s.drag == Drag::none || s.drag == Drag::click) exploration_pass();
    update_status(s, x, y);
}

// One key; false when it ends the run.
bool key_pass(Session& s, bool live) {
    const int key = con::getch();
    if (key == 'q' || key == kEscape) return false;
    if (key == 'v') {
        std::fputs(view_configuration_lines(view_in_force()).c_str(), stdout);
        std::fflush(stdout);
        return true;
    }
    if (key == 'c') {
        if (colour_toggle == nullptr) return true;
        colour_toggle();
        redraw_all(s);
        return true;
    }
    if (key == 'w') {
        pin(s, worst_point());
        return true;
    }
    if (key == 0) {
        // A key without a character: its scan code follows.
        const int scan = con::getch();
        if (scan == kHomeScan) {
            change_view(s, s.configured);
            return true;
        }
        return live;
    }
    // NOTE: any other key does nothing in a window; headless it ends the run,
    // as the used-up input script's key does, so that every headless run ends.
    return live;
}

}  // namespace

void set_colour_toggle(ColourToggle toggle) { colour_toggle = toggle; }

void run_interactive(const InteractiveOptions& options) {
    Session s;
    s.options = options;
    s.configured = view_in_force();
    const bool live = platform::display_is_live();
    const bool mouse = options.buttons != 0;
    // The screen as the run drew it, from the kept points: which pixel shows
    // which point is known from here on.
    redraw_screen(options.threads);
    if (mouse) {
        begin_exploration();
        mouse_wheel_on();
    }
    s.kept_drawn = kept_now();
    for (;;) {
        if (mouse) mouse_pass(s);
        if (con::kbhit() && !key_pass(s, live)) return;
        // NOTE: following a growing file, the point stage draws the new points
        // in the view it started with; drawing the screen again puts them in
        // the view in force, where the inspector finds them too.
        if (kept_now() != s.kept_drawn) redraw_all(s);
    }
}
