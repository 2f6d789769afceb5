// The 16-colour graphics library over the framebuffer of screen.h. Every
// pixel write goes through a clip rectangle that lies inside the screen, so
// no argument can make an operation write outside the framebuffer.
#include "platform/machine/graphics.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/machine/console_internal.h"
#include "platform/display/display.h"
#include "platform/output/figure.h"
#include "platform/output/screen_files.h"
#include "platform/output/vector_figure.h"
#include "platform/machine/font.h"
#include "platform/machine/mouse_driver_internal.h"
#include "platform/machine/redraw_memory.h"
#include "platform/output/snapshot.h"
#include "platform/machine/screen.h"

namespace gfx {

// The framebuffer, looked up once (platform::screen() is out of line).
// NOTE: bound when the program starts; nothing draws before main.
static platform::Screen& the_screen = platform::screen();
static platform::Screen& screen() { return the_screen; }

// Wide enough for products of two 34-bit distances.
__extension__ typedef __int128 Wide;

// A rectangle of screen pixels, both edges included; empty when inverted.
struct Rect {
    int64_t x0, y0, x1, y1;
    bool empty() const { return x0 > x1 || y0 > y1; }
    bool contains(int64_t x, int64_t y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

static int last_result = grOk;
static uint8_t current_colour = 15;
static unsigned line_pattern = 0xFFFF;
// The viewport as given (screen pixels, possibly off screen or inverted).
static int viewport_left = 0, viewport_top = 0;
static int viewport_right = platform::kScreenWidth - 1, viewport_bottom = platform::kMaxScreenHeight - 1;
static bool viewport_clip = true;

static Rect screen_rect() { return {0, 0, screen().width - 1, screen().height - 1}; }

static Rect intersect(const Rect& a, const Rect& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// The viewport's rectangle as far as it lies on the screen (empty when inverted).
static Rect viewport_on_screen() {
    return intersect({viewport_left, viewport_top, viewport_right, viewport_bottom}, screen_rect());
}

// Where drawing may write: the viewport with clipping on, the screen with it
// off. Kept up to date by initgraph and setviewport, as drawing asks for it
// at every call.
static Rect drawing_area = {0, 0, platform::kScreenWidth - 1, platform::kMaxScreenHeight - 1};
static void update_drawing_area() { drawing_area = viewport_clip ? viewport_on_screen() : screen_rect(); }
static const Rect& draw_rect() { return drawing_area; }

// What a figure being recorded is told of a changed pixel: nothing (no figure),
// that the shape begun last changed it, or (when one is recorded) that a
// putpixel of its own did.
enum class Told { nothing, shape, point };

// Writes one pixel; the caller has checked that it lies in a rectangle on the
// screen. A pixel that already holds the colour is left as it is, unstamped.
// NOTE: the figure hook comes last, so it keeps no values alive.
static inline void write_pixel(platform::Screen& s, int64_t x, int64_t y, uint8_t colour, Told told) {
    uint8_t& pixel = s.pixels[static_cast<size_t>(y) * static_cast<size_t>(s.width) + static_cast<size_t>(x)];
    if (pixel == colour) return;
    pixel = colour;
    platform::stamp_changed_pixel(x, y);
    s.changed = true;
    if (told == Told::shape) platform::figure_pixel_changed(x, y);
    if (told == Told::point && platform::figure_recording) platform::figure_point_changed(x, y, colour);
}

// Fills a rectangle (already inside the screen) with one colour index.
static void fill(const Rect& r, uint8_t colour) {
    if (r.empty()) return;
    platform::Screen& s = screen();
    for (int64_t y = r.y0; y <= r.y1; ++y) {
        auto row = static_cast<size_t>(y) * static_cast<size_t>(s.width);
        std::memset(s.pixels + row + static_cast<size_t>(r.x0), colour, static_cast<size_t>(r.x1 - r.x0 + 1));
    }
    platform::stamp_filled_area(r.x0, r.y0, r.x1, r.y1);
    if (platform::figure_recording) platform::figure_area_cleared(r.x0, r.y0, r.x1, r.y1);
    s.changed = true;
}

// Writes the pixels of a run on the screen as write_pixel does (kept out of
// the caller, which mostly finds the run unchanged); told to a figure being
// recorded when record is true.
template <bool record>
[[gnu::noinline]] static void write_solid_run(bool vertical, int64_t at, int64_t lo, int64_t hi) {
    platform::Screen& s = screen();
    const auto width = static_cast<size_t>(s.width);
    const size_t step = vertical ? width : 1;
    uint8_t* pixel = s.pixels + (vertical ? static_cast<size_t>(lo) * width + static_cast<size_t>(at)
                                          : static_cast<size_t>(at) * width + static_cast<size_t>(lo));
    for (int64_t i = lo; i <= hi; ++i, pixel += step) {
        if (*pixel == current_colour) continue;
        *pixel = current_colour;
        platform::stamp_changed_pixel(vertical ? at : i, vertical ? i : at);
        s.changed = true;
        if (record) platform::figure_pixel_changed(vertical ? at : i, vertical ? i : at);
    }
}

// Draws the run with the given key unless the redraw memory finds it still
// drawn; then remembers it.
[[gnu::noinline]] static void draw_run_unless_unchanged(bool vertical, int64_t at, int64_t lo, int64_t hi,
                                                        uint64_t key) {
    if (platform::run_still_drawn(vertical, at, lo, hi, key)) return;
    if (platform::figure_recording) {
        platform::figure_begin_line(vertical ? at : lo, vertical ? lo : at, vertical ? at : hi, vertical ? hi : at, 0,
                                    hi - lo, 0xFFFFu, current_colour);
        write_solid_run<true>(vertical, at, lo, hi);
    } else {
        write_solid_run<false>(vertical, at, lo, hi);
    }
    platform::remember_run(key);
}

// Draws a solid horizontal (at = row) or vertical (at = column) line from
// from to to, clipped; skipped when the same run was drawn and is unchanged.
static inline void draw_solid_run(bool vertical, int64_t at, int64_t from, int64_t to, const Rect& clip) {
    const int64_t lo = std::max(std::min(from, to), vertical ? clip.y0 : clip.x0);
    const int64_t hi = std::min(std::max(from, to), vertical ? clip.y1 : clip.x1);
    const bool on = vertical ? at >= clip.x0 && at <= clip.x1 : at >= clip.y0 && at <= clip.y1;
    if (!on || lo > hi) return;
    const uint64_t key = platform::run_key(vertical, at, lo, hi, current_colour);
    if (platform::run_drawn_just_now(key)) return;
    draw_run_unless_unchanged(vertical, at, lo, hi, key);
}

// First step i >= 0 of a line with major length da and minor length db
// (0 < db <= da) whose minor offset floor((2*i*db + da) / (2*da)) reaches m;
// capped at da + 1, past the last step.
static int64_t first_step_reaching(int64_t m, int64_t da, int64_t db) {
    if (m <= 0) return 0;
    Wide numerator = static_cast<Wide>(da) * (2 * static_cast<Wide>(m) - 1);
    Wide denominator = 2 * static_cast<Wide>(db);
    Wide step = (numerator + denominator - 1) / denominator;
    return step > da ? da + 1 : static_cast<int64_t>(step);
}

// Draws the line between two screen points into clip, one pixel per step of
// the major axis, both ends included, bit 15 of the pattern first. The minor
// offset at step i is floor((2*i*db + da) / (2*da)), Bresenham's rounding; the
// steps outside clip are skipped arithmetically, so a line costs the pixels it
// can put on the screen, however long it is, with the pattern phase unchanged.
template <bool record>
[[gnu::noinline]] static void draw_stepped_line(int64_t x1, int64_t y1, int64_t x2, int64_t y2, const Rect& clip) {
    if (clip.empty()) return;
    platform::Screen& s = screen();
    int64_t dx = x2 >= x1 ? x2 - x1 : x1 - x2;
    int64_t dy = y2 >= y1 ? y2 - y1 : y1 - y2;
    bool x_major = dx >= dy;
    int64_t a0 = x_major ? x1 : y1;
    int64_t b0 = x_major ? y1 : x1;
    int64_t sa = (x_major ? x2 >= x1 : y2 >= y1) ? 1 : -1;
    int64_t sb = (x_major ? y2 >= y1 : x2 >= x1) ? 1 : -1;
    int64_t da = x_major ? dx : dy;
    int64_t db = x_major ? dy : dx;
    int64_t a_lo = x_major ? clip.x0 : clip.y0, a_hi = x_major ? clip.x1 : clip.y1;
    int64_t b_lo = x_major ? clip.y0 : clip.x0, b_hi = x_major ? clip.y1 : clip.x1;

    // Steps whose major coordinate lies in the clip.
    int64_t first = 0, last = da;
    if (sa > 0) {
        first = std::max(first, a_lo - a0);
        last = std::min(last, a_hi - a0);
    } else {
        first = std::max(first, a0 - a_hi);
        last = std::min(last, a0 - a_lo);
    }
    // Steps whose minor offset lies in the clip (the offset never decreases).
    int64_t m_lo = sb > 0 ? b_lo - b0 : b0 - b_hi;
    int64_t m_hi = sb > 0 ? b_hi - b0 : b0 - b_lo;
    if (db == 0) {
        if (m_lo > 0 || m_hi < 0) return;
    } else {
        first = std::max(first, first_step_reaching(m_lo, da, db));
        last = std::min(last, first_step_reaching(m_hi + 1, da, db) - 1);
    }
    if (first > last) return;
    if (record) platform::figure_begin_line(x1, y1, x2, y2, first, last, line_pattern, current_colour);
    const Told told = record ? Told::shape : Told::nothing;

    int64_t m = 0, remainder = 0;
    if (da > 0) {
        Wide numerator = 2 * static_cast<Wide>(first) * db + da;
        m = static_cast<int64_t>(numerator / (2 * static_cast<Wide>(da)));
        remainder = static_cast<int64_t>(numerator % (2 * static_cast<Wide>(da)));
    }
    for (int64_t i = first; i <= last; ++i) {
        if ((line_pattern >> (15 - (i & 15))) & 1u) {
            int64_t a = a0 + sa * i, b = b0 + sb * m;
            if (x_major) {
                write_pixel(s, a, b, current_colour, told);
            } else {
                write_pixel(s, b, a, current_colour, told);
            }
        }
        remainder += 2 * db;
        if (remainder >= 2 * da) {
            ++m;
            remainder -= 2 * da;
        }
    }
}

// Draws the line between two screen points into clip. A solid line's pixels
// do not depend on its direction or pattern phase, so a solid horizontal or
// vertical one is drawn as a run.
static inline void draw_line(int64_t x1, int64_t y1, int64_t x2, int64_t y2, const Rect& clip) {
    if (line_pattern != 0xFFFFu || (y1 != y2 && x1 != x2)) {
        if (platform::figure_recording) draw_stepped_line<true>(x1, y1, x2, y2, clip);
        else draw_stepped_line<false>(x1, y1, x2, y2, clip);
    } else if (y1 == y2) {
        draw_solid_run(false, y1, x1, x2, clip);
    } else {
        draw_solid_run(true, x1, y1, y2, clip);
    }
}

// Viewport-relative coordinates to screen pixels, exact for every int.
static int64_t to_screen_x(int x) { return static_cast<int64_t>(viewport_left) + x; }
static int64_t to_screen_y(int y) { return static_cast<int64_t>(viewport_top) + y; }

void initgraph(int* driver, int* mode, const char* /*path*/) {
    // Graphics started twice: the first display is closed without a snapshot.
    if (platform::Backend* old = platform::backend()) {
        old->close();
        platform::set_backend(nullptr);
    }
    int height = 0;
    int chosen_driver = VGA, chosen_mode = VGAHI;
    if (driver == nullptr || mode == nullptr) {
        last_result = grNotDetected;
    } else if (*driver == DETECT) {
        height = platform::mode_height_from_environment();
        if (height == 350) {
            chosen_driver = EGA;
            chosen_mode = EGAHI;
        }
        last_result = height == 0 ? grInvalidMode : grOk;
    } else if ((*driver == VGA && *mode == VGAHI) || (*driver == EGA && *mode == EGAHI)) {
        chosen_driver = *driver;
        chosen_mode = *mode;
        height = *driver == VGA ? 480 : 350;
        last_result = grOk;
    } else {
        last_result = grInvalidMode;
    }
    if (last_result == grOk) {
        std::unique_ptr<platform::Backend> display = platform::open_display(platform::kScreenWidth, height);
        if (display) {
            platform::Screen& s = screen();
            s.width = platform::kScreenWidth;
            s.height = height;
            std::memset(s.pixels, 0, sizeof s.pixels);
            platform::forget_drawn_lines();
            platform::figure_start(s.width, s.height);
            platform::advance_change_clock();
            s.background = 0;
            s.changed = true;
            current_colour = 15;
            line_pattern = 0xFFFF;
            viewport_left = 0;
            viewport_top = 0;
            viewport_right = s.width - 1;
            viewport_bottom = s.height - 1;
            viewport_clip = true;
            update_drawing_area();
            platform::console_reset();
            platform::set_backend(std::move(display));
            platform::mouse_driver_start();
        } else {
            last_result = grNotDetected;
        }
    }
    if (driver != nullptr && mode != nullptr) {
        if (last_result == grOk) {
            *driver = chosen_driver;
            *mode = chosen_mode;
        } else {
            *driver = last_result;
        }
    }
}

int graphresult() { return last_result; }

void closegraph() {
    platform::Backend* display = platform::backend();
    if (display == nullptr) return;
    display->close();
    platform::set_backend(nullptr);
    // The framebuffer outlives the display, so the screen files are written
    // after the window has gone: the snapshot, and the requested file as a PNG
    // or a vector figure. Both are tried; a failure ends the program with status 1.
    bool written = true;
    const char* file = std::getenv("ENCONTRO_SNAPSHOT");
    if (file != nullptr && *file != '\0') written = platform::snapshot_or_report(file);
    if (const char* requested = platform::requested_screen_file()) {
        const platform::ScreenFileFormat* format = platform::screen_file_format(requested);
        written = (format != nullptr ? format->write(requested) : platform::snapshot_or_report(requested)) && written;
    }
    if (!written) throw platform::EndProgram{1};
}

void setbkcolor(int colour) {
    screen().background = colour & 15;
    screen().changed = true;
}

int getbkcolor() { return screen().background; }

void cleardevice() {
    fill(screen_rect(), 0);
    platform::drawing_tick();
}

int getmaxx() { return screen().width - 1; }

int getmaxy() { return screen().height - 1; }

void setcolor(int colour) { current_colour = static_cast<uint8_t>(colour & 15); }

int getcolor() { return current_colour; }

// Only the solid style and the user pattern are distinguished; every line is
// 1 pixel wide, whatever thickness asks for (the program only asks for 1).
void setlinestyle(int style, unsigned pattern, int /*thickness*/) {
    line_pattern = style == USERBIT_LINE ? (pattern & 0xFFFFu) : 0xFFFFu;
    platform::advance_change_clock();
}

void line(int x1, int y1, int x2, int y2) {
    draw_line(to_screen_x(x1), to_screen_y(y1), to_screen_x(x2), to_screen_y(y2), draw_rect());
    platform::drawing_tick();
}

// Four lines, clockwise from the top-left corner: the top edge left to right,
// the right edge down, the bottom edge right to left, the left edge up.
void rectangle(int left, int top, int right, int bottom) {
    Rect clip = draw_rect();
    int64_t l = to_screen_x(left), t = to_screen_y(top), r = to_screen_x(right), b = to_screen_y(bottom);
    draw_line(l, t, r, t, clip);
    draw_line(r, t, r, b, clip);
    draw_line(r, b, l, b, clip);
    draw_line(l, b, l, t, clip);
    platform::drawing_tick();
}

void putpixel(int x, int y, int colour) {
    int64_t sx = to_screen_x(x), sy = to_screen_y(y);
    if (draw_rect().contains(sx, sy)) write_pixel(screen(), sx, sy, static_cast<uint8_t>(colour & 15), Told::point);
    platform::drawing_tick();
}

unsigned getpixel(int x, int y) {
    int64_t sx = to_screen_x(x), sy = to_screen_y(y);
    if (!screen_rect().contains(sx, sy)) return 0;
    return screen().pixels[static_cast<size_t>(sy) * static_cast<size_t>(screen().width) + static_cast<size_t>(sx)];
}

// A byte without a glyph (outside 32-126) draws nothing but still takes its
// 8 columns, so the characters after it stay where they belong.
void outtextxy(int x, int y, const char* text) {
    Rect clip = draw_rect();
    if (text == nullptr || clip.empty()) return;
    platform::Screen& s = screen();
    int64_t top = to_screen_y(y);
    if (top > clip.y1 || top + platform::kGlyphSize - 1 < clip.y0) return;
    int64_t left = to_screen_x(x);
    const Told told = platform::figure_recording ? Told::shape : Told::nothing;
    if (told == Told::shape)
        platform::figure_begin_text(left, top, text, clip.x0, clip.y0, clip.x1, clip.y1, current_colour);
    for (const char* c = text; *c != '\0' && left <= clip.x1; ++c, left += platform::kGlyphSize) {
        const uint8_t* rows = platform::glyph(static_cast<unsigned char>(*c));
        if (rows == nullptr || left + platform::kGlyphSize - 1 < clip.x0) continue;
        for (int r = 0; r < platform::kGlyphSize; ++r) {
            for (int col = 0; col < platform::kGlyphSize; ++col) {
                if (((rows[r] >> (7 - col)) & 1u) && clip.contains(left + col, top + r)) {
                    write_pixel(s, left + col, top + r, current_colour, told);
                }
            }
        }
    }
    platform::drawing_tick();
}

// The viewport is kept as given: one partly off the screen draws only on its
// part on the screen, and an inverted one has no pixels, so with clipping on
// nothing is drawn in it; coordinates stay relative to its top-left corner.
void setviewport(int left, int top, int right, int bottom, int clip) {
    viewport_left = left;
    viewport_top = top;
    viewport_right = right;
    viewport_bottom = bottom;
    viewport_clip = clip != 0;
    update_drawing_area();
    platform::advance_change_clock();
}

ViewportSettings getviewsettings() {
    return {viewport_left, viewport_top, viewport_right, viewport_bottom, viewport_clip ? 1 : 0};
}

void clearviewport() {
    fill(viewport_on_screen(), 0);
    platform::drawing_tick();
}

uint64_t drawing_stamp() { return platform::drawing_stamp(); }

PixelTarget pixel_target() {
    const Rect& r = draw_rect();
    return {viewport_left,         viewport_top,          static_cast<int>(r.x0), static_cast<int>(r.y0),
            static_cast<int>(r.x1), static_cast<int>(r.y1), screen().width};
}

void put_pixel_writes(const PixelWrite* writes, size_t count) {
    platform::Screen& s = screen();
    const auto width = static_cast<uint32_t>(s.width);
    // NOTE: most writes find the pixel holding their colour already; only a
    // change costs more than the comparison.
    for (size_t i = 0; i < count; ++i) {
        const PixelWrite w = writes[i];
        const uint32_t index = w >> kPixelWriteColourBits;
        const auto colour = static_cast<uint8_t>(w & 15u);
        if (s.pixels[index] == colour) continue;
        write_pixel(s, index % width, index / width, colour, Told::point);
    }
    // The ticks of the putpixels, after their writes, so that a present they
    // lead to shows the screen between two points.
    platform::drawing_ticks(count);
}

}  // namespace gfx
