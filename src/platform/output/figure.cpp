// The figure recorder (see figure.h for how it decides what the screen still
// shows). Lines are kept as drawn, ends and the steps that lay in the clip, so
// they are walked again here with the stepping of the graphics library.
#include "platform/output/figure.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <unordered_set>

#include "base/extended.h"
#include "platform/machine/font.h"
#include "platform/machine/screen.h"

namespace platform {

bool figure_recording = false;

namespace {

constexpr size_t kPixels = size_t{kScreenWidth} * kMaxScreenHeight;
// The left-out shapes are dropped once the shapes held are twice those kept
// at the last drop, and at least this many. A kept shape owns a pixel, so at
// most kPixels are kept, and memory stays bounded whatever is drawn: a few
// megabytes while few shapes stay in view, as when the same frames are drawn
// again and again.
constexpr size_t kLeastCompactAt = 16384;
// A pixel set by a putpixel is a shape of its own whose only pixel it is, so
// it needs no record: its owner value carries its colour.
constexpr uint32_t kPixelOwner = 0x80000000u;
bool is_pixel_owner(uint32_t owner) { return owner >= kPixelOwner; }
// Length of the dash of a lone pixel of a line pattern, in units.
constexpr double kMinimumDash = 1.0 / 64;
// How far a dashed stroke reaches past its end pixels' centres, in units.
constexpr double kDashMargin = 1.0 / 32;

__extension__ typedef __int128 Wide;

enum class ShapeKind : uint8_t { line, text };

struct Shape {
    ShapeKind kind = ShapeKind::line;
    uint8_t colour = 0;
    uint16_t pattern = 0xFFFF;
    uint32_t owned = 0;   // pixels whose last change this shape made
    uint32_t text = 0;    // text: index into Recorder::texts
    int64_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // line: its ends; text: top-left corner in x1, y1
    int64_t first = 0, last = 0;             // line: the steps drawn
    int16_t clip[4] = {};                    // text: clip rectangle x0, y0, x1, y1
};

struct Recorder {
    bool requested = false;
    int width = kScreenWidth, height = kMaxScreenHeight;
    std::vector<Shape> shapes;  // lines and texts; a shape's id is its index + 1
    size_t compact_at = kLeastCompactAt;
    std::vector<std::string> texts;
    // Per pixel: id of the shape that last changed it, 0 for the background,
    // kPixelOwner | colour for a putpixel's.
    std::vector<uint32_t> owner;
    Shape pending;                // the shape begun last, kept once it changes a pixel
    std::string pending_text;
    bool pending_open = false;
    uint32_t current = 0;  // id that pixel changes are given
    // Lines and texts drawn in the background colour (colour 0), kept apart
    // when asked for: they change no pixel of the background, so the owners
    // know nothing of them. Each drawing once.
    bool background_requested = false;
    bool keep_background = false;
    std::vector<Shape> background;
    std::vector<std::string> background_texts;
    std::unordered_set<std::string> background_seen;
};

Recorder rec;

size_t pixel_index(int64_t x, int64_t y) { return static_cast<size_t>(y) * kScreenWidth + static_cast<size_t>(x); }

// Drops the shapes that own no pixel and renumbers the owners.
void drop_left_out_shapes() {
    std::vector<uint32_t> new_id(rec.shapes.size() + 1, 0);
    std::vector<Shape> kept;
    std::vector<std::string> kept_texts;
    for (size_t i = 0; i < rec.shapes.size(); ++i) {
        Shape& s = rec.shapes[i];
        if (s.owned == 0) continue;
        if (s.kind == ShapeKind::text) {
            kept_texts.push_back(std::move(rec.texts[s.text]));
            s.text = static_cast<uint32_t>(kept_texts.size() - 1);
        }
        kept.push_back(s);
        new_id[i + 1] = static_cast<uint32_t>(kept.size());
    }
    for (uint32_t& o : rec.owner)
        if (!is_pixel_owner(o)) o = new_id[o];
    rec.shapes = std::move(kept);
    rec.texts = std::move(kept_texts);
    rec.current = 0;
    rec.compact_at = std::max(kLeastCompactAt, 2 * rec.shapes.size());
}

// Makes the pixel's owner o, keeping the shapes' counts of the pixels they own.
void set_owner(int64_t x, int64_t y, uint32_t o) {
    uint32_t& old = rec.owner[pixel_index(x, y)];
    if (old == o) return;
    if (old != 0 && !is_pixel_owner(old)) --rec.shapes[old - 1].owned;
    old = o;
    if (o != 0 && !is_pixel_owner(o)) ++rec.shapes[o - 1].owned;
}

// Makes shape the one whose pixel changes follow; colour 0 erases.
void begin(const Shape& shape) {
    rec.current = 0;
    rec.pending_open = shape.colour != 0;
    if (!rec.pending_open) return;
    if (rec.shapes.size() >= rec.compact_at) drop_left_out_shapes();
    rec.pending = shape;
}

// The steps of a line as the graphics library walks them: major axis a, minor b.
struct LineSteps {
    bool x_major;
    int64_t a0, b0, sa, sb, da, db;
    LineSteps(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
        const int64_t dx = x2 >= x1 ? x2 - x1 : x1 - x2;
        const int64_t dy = y2 >= y1 ? y2 - y1 : y1 - y2;
        x_major = dx >= dy;
        a0 = x_major ? x1 : y1;
        b0 = x_major ? y1 : x1;
        sa = (x_major ? x2 >= x1 : y2 >= y1) ? 1 : -1;
        sb = (x_major ? y2 >= y1 : x2 >= x1) ? 1 : -1;
        da = x_major ? dx : dy;
        db = x_major ? dy : dx;
    }
    // Minor offset of step i: floor((2*i*db + da) / (2*da)), as drawn.
    int64_t minor_offset(int64_t i) const {
        if (da == 0) return 0;
        return static_cast<int64_t>((2 * static_cast<Wide>(i) * db + da) / (2 * static_cast<Wide>(da)));
    }
    // The point of step i on the straight line between the two pixel centres.
    void point(int64_t i, double& x, double& y) const {
        const Extended major = static_cast<Extended>(a0 + sa * i) + Extended(0.5);
        const Extended minor = static_cast<Extended>(b0) + Extended(0.5) +
            (da == 0 ? Extended(0.0) : static_cast<Extended>(sb) * static_cast<Extended>(i) * db / da);
        x = static_cast<double>(x_major ? major : minor);
        y = static_cast<double>(x_major ? minor : major);
    }
};

bool pattern_on(unsigned pattern, int64_t step) { return (pattern >> (15 - (step & 15))) & 1u; }

// A line pattern as a dash pattern in steps, over its shortest period (2 for
// a dotted line): alternate on and off lengths from a step where an on run
// begins. An on run of k steps becomes a dash of k - 1 steps between the first
// and the last pixel centre (the square caps add the half pixel at each end),
// and the off run after it k + 1.
// NOTE: a dash of length 0 would be a square cap alone, but cairo drops such
// dashes when it sets the pattern, so a lone pixel's dash is kMinimumDash long.
struct StepDashes {
    int count = 0;
    int length[16] = {};
    int start = 0;   // a step where an on run begins
    int period = 16;
};

StepDashes dashes_of(unsigned pattern) {
    StepDashes d;
    int start = -1;
    for (int k = 0; k < 16 && start < 0; ++k)
        if (pattern_on(pattern, k) && !pattern_on(pattern, (k + 15) & 15)) start = k;
    if (start < 0) return d;  // solid, or never on
    d.start = start;
    for (int period : {1, 2, 4, 8}) {
        bool repeats = true;
        for (int k = 0; k < 16 && repeats; ++k) repeats = pattern_on(pattern, k) == pattern_on(pattern, k + period);
        if (repeats) {
            d.period = period;
            break;
        }
    }
    int k = 0;
    while (k < d.period) {
        const bool on = pattern_on(pattern, start + k);
        int run = 0;
        while (k < d.period && pattern_on(pattern, start + k) == on) {
            ++run;
            ++k;
        }
        d.length[d.count++] = on ? run - 1 : run + 1;
    }
    return d;
}

// Rounds a coordinate to an eighth of a unit, which a file writes in few digits.
double to_eighths(double v) { return std::round(v * 8) / 8; }

FigureItem box_item(int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint8_t colour) {
    FigureItem item;
    item.kind = FigureItem::Kind::box;
    item.colour = colour;
    item.x0 = static_cast<double>(x0);
    item.y0 = static_cast<double>(y0);
    item.x1 = static_cast<double>(x1);
    item.y1 = static_cast<double>(y1);
    return item;
}

// The visible pieces of a kept line: the runs of its drawn steps whose pixels
// do not hold the background now, each a stroke along the line (a single
// pixel a box), dashed with the phase its first step had on the screen.
void add_line(const Shape& s, const uint8_t* pixels, std::vector<FigureItem>& items, bool on_background = false) {
    const LineSteps line(s.x1, s.y1, s.x2, s.y2);
    const StepDashes dashes = dashes_of(s.pattern);
    int64_t start = -1, end = -1, start_x = 0, start_y = 0;
    auto flush = [&] {
        if (start < 0) return;
        if (start == end) {
            items.push_back(box_item(start_x, start_y, start_x + 1, start_y + 1, s.colour));
        } else {
            FigureItem item;
            item.kind = FigureItem::Kind::stroke;
            item.colour = s.colour;
            line.point(start, item.x0, item.y0);
            line.point(end, item.x1, item.y1);
            item.x0 = to_eighths(item.x0);
            item.y0 = to_eighths(item.y0);
            item.x1 = to_eighths(item.x1);
            item.y1 = to_eighths(item.y1);
            bool all_on = true;
            for (int64_t i = start; i <= end && i < start + 16 && all_on; ++i) all_on = pattern_on(s.pattern, i);
            if (!all_on) {
                // The dashes follow the stroke as written, one step its length over the steps.
                const double length = std::hypot(item.x1 - item.x0, item.y1 - item.y0);
                const double step = length / static_cast<double>(end - start);
                const double ux = (item.x1 - item.x0) / length, uy = (item.y1 - item.y0) / length;
                item.dash_count = dashes.count;
                for (int k = 0; k < dashes.count; k += 2) {
                    item.dash[k] = std::max(dashes.length[k] * step, kMinimumDash);
                    item.dash[k + 1] = dashes.length[k + 1] * step - (item.dash[k] - dashes.length[k] * step);
                }
                const int64_t phase = ((start - dashes.start) % dashes.period + dashes.period) % dashes.period;
                item.dash_offset = static_cast<double>(phase) * step;
                // NOTE: the stroke reaches kDashMargin past its last pixel's centre, and
                // past its first when that is not where a dash begins, so that a dash
                // beginning at the last pixel or ending at the first lies inside the
                // path, where every renderer caps it.
                item.x1 += ux * kDashMargin;
                item.y1 += uy * kDashMargin;
                if (phase != 0) {
                    item.x0 -= ux * kDashMargin;
                    item.y0 -= uy * kDashMargin;
                    item.dash_offset -= kDashMargin;
                }
            }
            items.push_back(item);
        }
        start = -1;
    };
    for (int64_t i = s.first; i <= s.last; ++i) {
        if (!pattern_on(s.pattern, i)) continue;
        const int64_t a = line.a0 + line.sa * i, b = line.b0 + line.sb * line.minor_offset(i);
        const int64_t x = line.x_major ? a : b, y = line.x_major ? b : a;
        // NOTE: the steps kept lie in the clip, inside the screen; the test is a guard.
        // NOTE: a drawing in the background colour shows where the screen still holds the background.
        if (x < 0 || y < 0 || x >= kScreenWidth || y >= kMaxScreenHeight ||
            (pixels[pixel_index(x, y)] == 0) != on_background) {
            flush();
            continue;
        }
        if (start < 0) {
            start = i;
            start_x = x;
            start_y = y;
        }
        end = i;
    }
    flush();
}

// The visible part of a kept text: per glyph row, each run of set pixels in
// the clip whose pixels do not hold the background now, as one box.
void add_text(const Shape& s, const std::string& text, const uint8_t* pixels, std::vector<FigureItem>& items) {
    int64_t left = s.x1;
    const int64_t top = s.y1;
    for (size_t n = 0; n < text.size() && left <= s.clip[2]; ++n, left += kGlyphSize) {
        const uint8_t* rows = glyph(static_cast<unsigned char>(text[n]));
        if (rows == nullptr) continue;
        for (int r = 0; r < kGlyphSize; ++r) {
            const int64_t y = top + r;
            if (y < s.clip[1] || y > s.clip[3]) continue;
            int64_t run_start = -1;
            for (int col = 0; col <= kGlyphSize; ++col) {
                const int64_t x = left + col;
                const bool ink = col < kGlyphSize && ((rows[r] >> (7 - col)) & 1u) && x >= s.clip[0] &&
                                 x <= s.clip[2] && pixels[pixel_index(x, y)] != 0;
                if (ink && run_start < 0) run_start = x;
                if (!ink && run_start >= 0) {
                    items.push_back(box_item(run_start, y, x, y + 1, s.colour));
                    run_start = -1;
                }
            }
        }
    }
}

// The pixels owned by kept single pixels, as few rectangles: runs of one
// colour in a row, stacked with the same run in the rows below. Grouped by colour.
void add_pixels(int width, int height, std::vector<FigureItem>& items) {
    struct Open {
        int64_t x1, y0;
        uint8_t colour;
        bool extended;
    };
    std::map<int64_t, Open> open;  // by left edge
    std::vector<FigureItem> boxes;
    auto close = [&](int64_t x0, const Open& o, int64_t y_end) {
        boxes.push_back(box_item(x0, o.y0, o.x1 + 1, y_end, o.colour));
    };
    for (int64_t y = 0; y <= height; ++y) {
        for (auto& [x0, o] : open) o.extended = false;
        int64_t x = 0;
        while (y < height && x < width) {
            const uint32_t id = rec.owner[pixel_index(x, y)];
            if (!is_pixel_owner(id)) {
                ++x;
                continue;
            }
            const auto colour = static_cast<uint8_t>(id & 15u);
            int64_t x1 = x;
            while (x1 + 1 < width && rec.owner[pixel_index(x1 + 1, y)] == id) ++x1;
            auto it = open.find(x);
            if (it != open.end() && it->second.x1 == x1 && it->second.colour == colour && !it->second.extended) {
                it->second.extended = true;
            } else {
                if (it != open.end()) {
                    close(x, it->second, y);
                    open.erase(it);
                }
                open[x] = Open{x1, y, colour, true};
            }
            x = x1 + 1;
        }
        for (auto it = open.begin(); it != open.end();) {
            if (it->second.extended) {
                ++it;
            } else {
                close(it->first, it->second, y);
                it = open.erase(it);
            }
        }
    }
    std::stable_sort(boxes.begin(), boxes.end(),
                     [](const FigureItem& a, const FigureItem& b) { return a.colour < b.colour; });
    items.insert(items.end(), boxes.begin(), boxes.end());
}

// What makes two kept lines or texts the same drawing.
std::string identity_of(const Shape& s) {
    std::string key(reinterpret_cast<const char*>(&s.kind), 1);
    auto put = [&key](const void* p, size_t n) { key.append(static_cast<const char*>(p), n); };
    put(&s.colour, sizeof s.colour);
    put(&s.x1, sizeof s.x1);
    put(&s.y1, sizeof s.y1);
    if (s.kind == ShapeKind::line) {
        put(&s.pattern, sizeof s.pattern);
        put(&s.x2, sizeof s.x2);
        put(&s.y2, sizeof s.y2);
        put(&s.first, sizeof s.first);
        put(&s.last, sizeof s.last);
    } else {
        put(s.clip, sizeof s.clip);
        key += rec.texts[s.text];
    }
    return key;
}

// Keeps a line or text drawn in the background colour, once.
void keep_background_drawing(const Shape& shape, const char* text) {
    std::string key(reinterpret_cast<const char*>(&shape.kind), 1);
    auto put = [&key](const void* p, size_t n) { key.append(static_cast<const char*>(p), n); };
    put(&shape.x1, sizeof shape.x1);
    put(&shape.y1, sizeof shape.y1);
    put(&shape.x2, sizeof shape.x2);
    put(&shape.y2, sizeof shape.y2);
    put(&shape.first, sizeof shape.first);
    put(&shape.last, sizeof shape.last);
    put(&shape.pattern, sizeof shape.pattern);
    if (text != nullptr) key += text;
    if (!rec.background_seen.insert(key).second) return;
    rec.background.push_back(shape);
    if (text != nullptr) {
        rec.background.back().text = static_cast<uint32_t>(rec.background_texts.size());
        rec.background_texts.emplace_back(text);
    }
}

}  // namespace

void request_background_drawings(bool on) { rec.background_requested = on; }

void request_figure(bool on) { rec.requested = on; }

void figure_start(int width, int height) {
    figure_recording = rec.requested;
    rec.width = width;
    rec.height = height;
    rec.shapes.clear();
    rec.texts.clear();
    rec.compact_at = kLeastCompactAt;
    rec.pending_open = false;
    rec.current = 0;
    rec.keep_background = figure_recording && rec.background_requested;
    rec.background.clear();
    rec.background_texts.clear();
    rec.background_seen.clear();
    if (figure_recording) rec.owner.assign(kPixels, 0);
    else std::vector<uint32_t>().swap(rec.owner);
}

void figure_begin_line(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t first, int64_t last,
                       unsigned pattern, uint8_t colour) {
    Shape s;
    s.kind = ShapeKind::line;
    s.colour = colour;
    s.pattern = static_cast<uint16_t>(pattern);
    s.x1 = x1;
    s.y1 = y1;
    s.x2 = x2;
    s.y2 = y2;
    s.first = first;
    s.last = last;
    if (colour == 0 && rec.keep_background) keep_background_drawing(s, nullptr);
    begin(s);
}

void figure_point_changed(int64_t x, int64_t y, uint8_t colour) {
    rec.current = 0;
    rec.pending_open = false;
    set_owner(x, y, colour == 0 ? 0 : kPixelOwner | (colour & 15u));
}

void figure_begin_text(int64_t left, int64_t top, const char* text, int64_t clip_x0, int64_t clip_y0,
                       int64_t clip_x1, int64_t clip_y1, uint8_t colour) {
    Shape s;
    s.kind = ShapeKind::text;
    s.colour = colour;
    s.x1 = left;
    s.y1 = top;
    s.clip[0] = static_cast<int16_t>(clip_x0);
    s.clip[1] = static_cast<int16_t>(clip_y0);
    s.clip[2] = static_cast<int16_t>(clip_x1);
    s.clip[3] = static_cast<int16_t>(clip_y1);
    if (colour == 0 && rec.keep_background) keep_background_drawing(s, text);
    begin(s);
    if (rec.pending_open) rec.pending_text = text;
}

void figure_pixel_changed(int64_t x, int64_t y) {
    if (rec.pending_open) {
        rec.pending_open = false;
        if (rec.pending.kind == ShapeKind::text) {
            rec.pending.text = static_cast<uint32_t>(rec.texts.size());
            rec.texts.push_back(rec.pending_text);
        }
        rec.shapes.push_back(rec.pending);
        rec.shapes.back().owned = 0;
        rec.current = static_cast<uint32_t>(rec.shapes.size());
    }
    set_owner(x, y, rec.current);
}

void figure_area_cleared(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    for (int64_t y = y0; y <= y1; ++y) {
        for (int64_t x = x0; x <= x1; ++x) {
            set_owner(x, y, 0);
        }
    }
}

void pause_figure(bool paused) {
    // Recording goes on only in a session that records (figure_start made the owners).
    if (!rec.owner.empty()) figure_recording = !paused;
}

Figure recorded_figure(bool texts_as_text) {
    const Screen& s = screen();
    Figure figure;
    figure.width = s.width;
    figure.height = s.height;
    for (int i = 0; i < 16; ++i) figure.palette[i] = kStandardPalette[i];
    figure.palette[0] = kStandardPalette[s.background & 15];
    if (!figure_recording) return figure;

    // Drawings in the background colour first: whatever was drawn over them
    // since covers them, and where they erased something it is not painted.
    for (const Shape& shape : rec.background) {
        if (shape.kind == ShapeKind::line) add_line(shape, s.pixels, figure.items, true);
        else if (texts_as_text) figure.texts.push_back({shape.x1, shape.y1, rec.background_texts[shape.text], 0});
    }
    // The last of identical drawings stands for them all.
    std::vector<bool> kept(rec.shapes.size(), false);
    std::unordered_set<std::string> seen;
    for (size_t i = rec.shapes.size(); i-- > 0;) {
        const Shape& shape = rec.shapes[i];
        if (shape.owned == 0) continue;
        kept[i] = seen.insert(identity_of(shape)).second;
    }
    for (size_t i = 0; i < rec.shapes.size(); ++i) {
        if (!kept[i]) continue;
        const Shape& shape = rec.shapes[i];
        if (shape.kind == ShapeKind::line) add_line(shape, s.pixels, figure.items);
        else if (texts_as_text) figure.texts.push_back({shape.x1, shape.y1, rec.texts[shape.text], shape.colour});
        else add_text(shape, rec.texts[shape.text], s.pixels, figure.items);
    }
    add_pixels(s.width, s.height, figure.items);
    return figure;
}

size_t figure_shapes_held() { return rec.shapes.size(); }

}  // namespace platform
