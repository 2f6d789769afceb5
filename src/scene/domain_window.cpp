// The two parameter-domain windows: points plotted with the frame, zero lines
// and caption drawn when the box differs from the one framed last, and
// cell-centre marks.
//
// Module state: the box framed last, the number of captions drawn (at most
// two in a run) and the last two frames drawn (zero lines, colour, stamp).
#include "scene/domain_window.h"

#include <cmath>
#include <cstring>

#include "base/numbers.h"
#include "config/settings.h"
#include "geometry/domain_map.h"
#include "platform/graphics.h"

namespace {

constexpr int kMaxCaptions = 2;
constexpr int16_t kCaptionRise = 10;  // the caption's top row lies this far above the frame

DomainBox last_frame_box = {0, 0, 0, 0};
int16_t captions_drawn = 0;

long double box_width(const DomainBox& box) { return wrap16(box.c - box.a); }
long double box_height(const DomainBox& box) { return wrap16(box.d - box.b); }

bool inside(const PixelPoint& p, const DomainBox& box) {
    return box.a <= p.px && p.px <= box.c && box.b <= p.py && p.py <= box.d;
}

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
    const long double width = box_width(box);
    const long double height = box_height(box);
    const long double row = quotient_or_nan(height * range.vmax, static_cast<long double>(range.vmax) - range.vmin);
    const long double column = quotient_or_nan(width * range.umin, static_cast<long double>(range.umin) - range.umax);
    ZeroLines lines{std::isfinite(row), std::isfinite(column), 0, 0};
    if (lines.has_row) lines.row = wrap16(box.b + truncate_to_int(row));
    if (lines.has_column) lines.column = wrap16(box.a + truncate_to_int(column));
    return lines;
}

// A frame is drawn again for nearly every point, as the two windows take
// turns. Its zero lines are a pure function of box and range, so the last two
// are kept, keyed on the exact bits of box and range. And a frame drawn again
// in the same colour while the drawing stamp is the one taken after it was
// drawn would change no pixel, so then it is not drawn again.
struct KnownFrame {
    DomainBox box;
    DomainRange range;
    ZeroLines lines;
    bool known;
    bool drawn;      // drawn in colour, and stamp is the drawing stamp taken right after
    int16_t colour;
    uint64_t stamp;
};
KnownFrame known_frames[2] = {};
int16_t next_known = 0;

KnownFrame& known_frame(const DomainBox& box, const DomainRange& range) {
    for (KnownFrame& k : known_frames) {
        if (k.known && std::memcmp(&k.box, &box, sizeof box) == 0 && std::memcmp(&k.range, &range, sizeof range) == 0)
            return k;
    }
    KnownFrame& slot = known_frames[next_known];
    next_known = static_cast<int16_t>(1 - next_known);
    slot = {box, range, find_zero_lines(box, range), true, false, 0, 0};
    return slot;
}

// In the colour already set (colour): both zero lines, then the frame.
void draw_frame(const DomainBox& box, const DomainRange& range, int16_t colour) {
    KnownFrame& frame = known_frame(box, range);
    if (frame.drawn && frame.colour == colour && frame.stamp == gfx::drawing_stamp()) return;
    if (frame.lines.has_row) gfx::line(box.a, frame.lines.row, box.c, frame.lines.row);
    if (frame.lines.has_column) gfx::line(frame.lines.column, box.b, frame.lines.column, box.d);
    gfx::rectangle(box.a, box.b, box.c, box.d);
    frame.drawn = true;
    frame.colour = colour;
    frame.stamp = gfx::drawing_stamp();
}

}  // namespace

void plot_in_domain_window(double u, double v, const DomainBox& box, int16_t point_colour,
                           int16_t frame_colour, const DomainRange& range, char* caption) {
    if (!same_box(box, last_frame_box)) {
        last_frame_box = box;
        gfx::setcolor(frame_colour);
        draw_frame(box, range, frame_colour);
        if (captions_drawn < kMaxCaptions) {
            prepare_caption(caption);
            ++captions_drawn;
            gfx::setcolor(point_colour);
            gfx::outtextxy(box.a, wrap16(box.b - kCaptionRise), caption);
        }
    }
    const PixelPoint p = domain_to_pixel(u, v, box, range);
    if (inside(p, box)) gfx::putpixel(p.px, p.py, point_colour);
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
}
