// The two parameter-domain windows: points plotted with the frame, zero lines
// and caption drawn when the box differs from the one framed last, and
// cell-centre marks.
//
// Module state: the box framed last, the number of captions drawn (at most
// two in a run), the last two frames drawn (zero lines, colour, whether they
// are intact) and the drawing stamp after this module's last write.
#include "scene/domain_window.h"

#include <cmath>
#include <cstring>

#include "base/extended.h"
#include "base/numbers.h"
#include "config/settings.h"
#include "geometry/domain_map.h"
#include "platform/machine/graphics.h"

namespace {

constexpr int kMaxCaptions = 2;
constexpr int16_t kCaptionRise = 10;  // the caption's top row lies this far above the frame

DomainBox last_frame_box = {0, 0, 0, 0};
int16_t captions_drawn = 0;

Extended box_width(const DomainBox& box) { return wrap16(box.c - box.a); }
Extended box_height(const DomainBox& box) { return wrap16(box.d - box.b); }

bool inside(const PixelPoint& p, const DomainBox& box) { return in_domain_box(p, box); }

bool same_box(const DomainBox& x, const DomainBox& y) {
    return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d;
}

// Makes a caption text showable, in place: underscores become blanks, and the
// first control character (code 13 or less: line ends and the like) ends it.
// NOTE: bytes 128-255 are compared as unsigned, so they do not end the
// caption; they are kept, and the font draws nothing for them.
void prepare_caption(char* text) {
    for (char* p = text; *p != '\0'; ++p) {
        if (*p == '_') {
            *p = ' ';
        } else if (static_cast<unsigned char>(*p) <= 13) {
            *p = '\0';
            break;
        }
    }
}

// Where a box's zero lines lie: the row of v = 0 and the column of u = 0.
// NOTE: when a range is empty or not finite, the position of its zero line is
// not a number. Such a zero line is not drawn: its -32768 added to the box edge
// would wrap onto the screen for a box whose edge lies near -32768.
struct ZeroLines {
    bool has_row, has_column;
    int16_t row, column;
};

ZeroLines find_zero_lines(const DomainBox& box, const DomainRange& range) {
    const Extended width = box_width(box);
    const Extended height = box_height(box);
    const Extended row = quotient_or_nan(height * range.vmax, static_cast<Extended>(range.vmax) - range.vmin);
    const Extended column = quotient_or_nan(width * range.umin, static_cast<Extended>(range.umin) - range.umax);
    ZeroLines lines{extended_isfinite(row), extended_isfinite(column), 0, 0};
    if (lines.has_row) lines.row = wrap16(box.b + truncate_to_int(row));
    if (lines.has_column) lines.column = wrap16(box.a + truncate_to_int(column));
    return lines;
}

// A frame is drawn again for nearly every point, as the two windows take
// turns. Its zero lines are a pure function of box and range, so the last two
// are kept, keyed on the exact bits of box and range.
//
// NOTE: drawing a frame again in the colour it was drawn in changes no pixel
// while every pixel it covers still holds what that drawing left there. Such
// a frame is "intact". This module knows every pixel it writes between two
// of its calls: a frame's lines (which can only touch another frame whose
// bounds meet them) and one point (which touches a frame only when it lands
// on one of the frame's rows or columns; the 3D view's pixels drawn between
// them are told here too). Any other change on the screen, by
// any other drawing, or a new viewport or line style, moves the drawing stamp
// away from the one taken after this module's last write; then no frame is
// taken as intact. So a frame is drawn again only when a point landed on it,
// another frame was drawn over it, or something else was drawn meanwhile.
struct FrameBounds {
    int16_t left, top, right, bottom;
};

struct KnownFrame {
    DomainBox box;
    DomainRange range;
    ZeroLines lines;
    FrameBounds bounds;  // every pixel the frame's lines can touch lies inside
    bool known;
    bool intact;         // drawn in colour, and none of its pixels changed since
    int16_t colour;
};
KnownFrame known_frames[2] = {};
int16_t next_known = 0;
uint64_t accounted_stamp = 0;  // the drawing stamp after this module's last write

int16_t smaller(int16_t x, int16_t y) { return x < y ? x : y; }
int16_t larger(int16_t x, int16_t y) { return x > y ? x : y; }

FrameBounds bounds_of(const DomainBox& box, const ZeroLines& lines) {
    FrameBounds b = {smaller(box.a, box.c), smaller(box.b, box.d), larger(box.a, box.c), larger(box.b, box.d)};
    if (lines.has_row) {
        b.top = smaller(b.top, lines.row);
        b.bottom = larger(b.bottom, lines.row);
    }
    if (lines.has_column) {
        b.left = smaller(b.left, lines.column);
        b.right = larger(b.right, lines.column);
    }
    return b;
}

bool bounds_meet(const FrameBounds& x, const FrameBounds& y) {
    return x.left <= y.right && y.left <= x.right && x.top <= y.bottom && y.top <= x.bottom;
}

// True when (px, py) is a pixel the frame's lines pass over: an edge of the
// box or a zero line, each from end to end.
bool on_frame(const KnownFrame& k, int16_t px, int16_t py) {
    const DomainBox& box = k.box;
    const bool across = smaller(box.a, box.c) <= px && px <= larger(box.a, box.c);
    const bool down = smaller(box.b, box.d) <= py && py <= larger(box.b, box.d);
    if (across && (py == box.b || py == box.d)) return true;
    if (down && (px == box.a || px == box.c)) return true;
    if (k.lines.has_row && across && py == k.lines.row) return true;
    return k.lines.has_column && down && px == k.lines.column;
}

// Takes no frame as intact when anything else was drawn since this module's last write.
void catch_up_with_the_screen() {
    if (gfx::drawing_stamp() == accounted_stamp) return;
    for (KnownFrame& k : known_frames) k.intact = false;
}

KnownFrame& known_frame(const DomainBox& box, const DomainRange& range) {
    for (KnownFrame& k : known_frames) {
        if (k.known && std::memcmp(&k.box, &box, sizeof box) == 0 && std::memcmp(&k.range, &range, sizeof range) == 0)
            return k;
    }
    KnownFrame& slot = known_frames[next_known];
    next_known = static_cast<int16_t>(1 - next_known);
    const ZeroLines lines = find_zero_lines(box, range);
    slot = {box, range, lines, bounds_of(box, lines), true, false, 0};
    return slot;
}

// In the colour already set (colour): both zero lines, then the frame.
void draw_frame(const DomainBox& box, const DomainRange& range, int16_t colour) {
    catch_up_with_the_screen();
    KnownFrame& frame = known_frame(box, range);
    if (frame.intact && frame.colour == colour) return;
    if (frame.lines.has_row) gfx::line(box.a, frame.lines.row, box.c, frame.lines.row);
    if (frame.lines.has_column) gfx::line(frame.lines.column, box.b, frame.lines.column, box.d);
    gfx::rectangle(box.a, box.b, box.c, box.d);
    for (KnownFrame& k : known_frames)
        if (&k != &frame && bounds_meet(k.bounds, frame.bounds)) k.intact = false;
    frame.intact = true;
    frame.colour = colour;
    accounted_stamp = gfx::drawing_stamp();
}

// Puts pixels (a point's, or the 3D view's), keeping account of the frames
// they land on.
// NOTE: a pixel that already held the colour changes nothing, and the drawing
// stamp then stays as it was (it moves with every changed pixel, and with
// every call when redraws are not skipped): when none changed, the frames
// under them stay intact.
void put_pixels(const ScreenPoint* pixels, int count, int16_t colour) {
    catch_up_with_the_screen();
    for (int i = 0; i < count; ++i) gfx::putpixel(pixels[i].sx, pixels[i].sy, colour);
    const uint64_t stamp = gfx::drawing_stamp();
    if (stamp == accounted_stamp) return;
    for (int i = 0; i < count; ++i)
        for (KnownFrame& k : known_frames)
            if (k.known && on_frame(k, pixels[i].sx, pixels[i].sy)) k.intact = false;
    accounted_stamp = stamp;
}

void put_point(const PixelPoint& p, int16_t colour) {
    const ScreenPoint pixel{p.px, p.py};
    put_pixels(&pixel, 1, colour);
}

}  // namespace

void plot_in_domain_window(double u, double v, const DomainBox& box, int16_t point_colour,
                           int16_t frame_colour, const DomainRange& range, char* caption) {
    // NOTE: the pixel is a pure function of its arguments, so computing it
    // before the frame is drawn changes nothing.
    plot_in_domain_window_at(domain_to_pixel(u, v, box, range), box, point_colour, frame_colour, range, caption);
}

void plot_in_domain_window_captioned(PixelPoint p, const DomainBox& box, int16_t point_colour,
                                     int16_t caption_colour, int16_t frame_colour, const DomainRange& range,
                                     char* caption) {
    if (!same_box(box, last_frame_box)) {
        last_frame_box = box;
        gfx::setcolor(frame_colour);
        draw_frame(box, range, frame_colour);
        if (captions_drawn < kMaxCaptions) {
            prepare_caption(caption);
            ++captions_drawn;
            gfx::setcolor(caption_colour);
            gfx::outtextxy(box.a, wrap16(box.b - kCaptionRise), caption);
        }
    }
    if (inside(p, box)) put_point(p, point_colour);
}

void plot_pixels_noting_frames(const ScreenPoint* pixels, int count, int16_t colour) {
    put_pixels(pixels, count, colour);
}

bool domain_windows_steady(const DomainBox& box_f, const DomainBox& box_g) {
    if (same_box(box_f, box_g)) return same_box(last_frame_box, box_f);
    return captions_drawn >= kMaxCaptions;
}

void mark_cell_centre(double u, double v, const DomainBox& box, int16_t colour, const DomainRange& range) {
    const PixelPoint p = domain_to_pixel(u, v, box, range);
    if (!inside(p, box)) return;
    // A diagonal cross: the centre, then the four pixels at distance 1, then at distance 2.
    gfx::putpixel(p.px, p.py, colour);
    for (int16_t r = 1; r <= 2; ++r) {
        gfx::putpixel(wrap16(p.px + r), wrap16(p.py + r), colour);
        gfx::putpixel(wrap16(p.px + r), wrap16(p.py - r), colour);
        gfx::putpixel(wrap16(p.px - r), wrap16(p.py + r), colour);
        gfx::putpixel(wrap16(p.px - r), wrap16(p.py - r), colour);
    }
}

void reset_domain_windows() {
    last_frame_box = {0, 0, 0, 0};
    captions_drawn = 0;
    for (KnownFrame& k : known_frames) k = {};
    next_known = 0;
    accounted_stamp = 0;
}
