// Fuzzes the graphics operations with arbitrary arguments: coordinates over the
// whole 16-bit range, any viewport, any colour, any line style, any text; and
// the point marker, placed anywhere (any view settings, any point, NaN and
// infinities included) and taken away, which must give the picture back.
// After every operation the framebuffer is compared with a snapshot taken
// before it: nothing may change outside the viewport (clipping on) or the
// screen (clipping off), every changed pixel must be one the operation may
// draw, in the current colour, and the pixels it must draw are there.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/numbers.h"
#include "config/settings.h"
#include "fuzz_support.h"
#include "geometry/view.h"
#include "explore/marker.h"

namespace {

using fuzz::check_screen_sane;

// Reads the fuzz input as a stream of small values; zeros once it is used up.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool done() const { return pos_ >= size_; }
    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    int16_t coord() {
        const uint16_t lo = byte();
        const uint16_t hi = byte();
        return static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
    }
    // Mostly small on-screen values, sometimes anything in the 16-bit range.
    int16_t position() {
        const uint8_t kind = byte();
        if (kind < 160) return static_cast<int16_t>(coord() % 700 - 30);
        return coord();
    }
    // Mostly ordinary coordinates, sometimes any 64-bit pattern (NaN, infinities, huge).
    double real() {
        const uint8_t kind = byte();
        if (kind < 200) return static_cast<double>(static_cast<int16_t>(coord())) / 1000.0;
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits = (bits << 8) | byte();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    int32_t any_int() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = (v << 8) | byte();
        return static_cast<int32_t>(v);
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

struct Rect {
    long left, top, right, bottom;  // both edges included; empty when left > right or top > bottom
    bool contains(long x, long y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// What the library is expected to hold, tracked beside it.
struct Model {
    Rect viewport{0, 0, 639, 479};
    bool clip = true;
    int colour = 15;
    int style = gfx::SOLID_LINE;
    unsigned pattern = 0xFFFF;
    int thickness = 1;
};

Model model;

// The screen as it was before the operation under check. It is kept equal to
// the screen between operations by copying only the rows that the last one
// changed, which are found once per operation: a whole-screen copy and
// several whole-screen comparisons per operation made the target slow.
constexpr size_t kScreenBytes = static_cast<size_t>(platform::kScreenWidth) * platform::kMaxScreenHeight;
uint8_t before[kScreenBytes];
std::vector<int> changed_rows;  // rows where the screen differs from before
bool changes_known = false;     // changed_rows holds the differences as they are now

// True when n bytes at a and b are equal. NOTE: without an early exit the
// loop is vectorised; rows are short, and most rows are equal.
FUZZ_PLAIN_LOOP bool same_bytes(const uint8_t* a, const uint8_t* b, size_t n) {
    uint64_t difference = 0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i, sizeof x);
        std::memcpy(&y, b + i, sizeof y);
        difference |= x ^ y;
    }
    for (; i < n; ++i) difference |= static_cast<uint64_t>(a[i] ^ b[i]);
    return difference == 0;
}

// The first and last rows of the screen holding a pixel that is not 0; false when none.
FUZZ_PLAIN_LOOP bool drawn_rows(int& first, int& last) {
    static const uint8_t zeros[platform::kScreenWidth] = {};
    const auto& s = platform::screen();
    const size_t w = static_cast<size_t>(s.width);
    first = -1;
    for (int y = 0; y < s.height; ++y) {
        if (same_bytes(s.pixels + static_cast<size_t>(y) * w, zeros, w)) continue;
        if (first < 0) first = y;
        last = y;
    }
    return first >= 0;
}

FUZZ_PLAIN_LOOP void find_changed_rows() {
    if (changes_known) return;
    const auto& s = platform::screen();
    const size_t w = static_cast<size_t>(s.width);
    changed_rows.clear();
    for (int y = 0; y < s.height; ++y)
        if (!same_bytes(s.pixels + static_cast<size_t>(y) * w, before + static_cast<size_t>(y) * w, w))
            changed_rows.push_back(y);
    changes_known = true;
}

int width() { return platform::screen().width; }
int height() { return platform::screen().height; }
FUZZ_NO_COVERAGE uint8_t pixel(long x, long y) { return platform::screen().pixels[y * width() + x]; }

// Every pixel of r (inside the screen) holds index 0.
FUZZ_NO_COVERAGE void check_cleared(const Rect& r, const char* what) {
    const auto& s = platform::screen();
    for (long y = r.top; y <= r.bottom; ++y) {
        static const uint8_t zeros[platform::kScreenWidth] = {};
        if (r.left > r.right) return;
        const bool clear = same_bytes(s.pixels + y * s.width + r.left, zeros, static_cast<size_t>(r.right - r.left + 1));
        FUZZ_CHECK(clear, "%s left a pixel of row %ld set", what, y);
    }
}

// The pixels a drawing operation may touch, in screen coordinates.
Rect drawable() {
    Rect screen_rect{0, 0, width() - 1, height() - 1};
    if (!model.clip) return screen_rect;
    return Rect{std::max(screen_rect.left, model.viewport.left), std::max(screen_rect.top, model.viewport.top),
                std::min(screen_rect.right, model.viewport.right),
                std::min(screen_rect.bottom, model.viewport.bottom)};
}

// Makes before the screen as it is now; the next look at the changes compares again.
void take_snapshot() {
    const auto& s = platform::screen();
    find_changed_rows();
    const size_t w = static_cast<size_t>(s.width);
    for (const int y : changed_rows) std::memcpy(before + static_cast<size_t>(y) * w, s.pixels + static_cast<size_t>(y) * w, w);
    changes_known = false;
}

// Calls visit(x, y, now) for every pixel that the last operation changed;
// rows are compared whole first, then eight pixels at a step.
template <class Visit>
FUZZ_PLAIN_LOOP void for_each_changed(Visit visit) {
    const auto& s = platform::screen();
    const size_t w = static_cast<size_t>(s.width);
    find_changed_rows();
    for (const int row : changed_rows) {
        const size_t y = static_cast<size_t>(row);
        const uint8_t* now = s.pixels + y * w;
        const uint8_t* was = before + y * w;
        for (size_t x0 = 0; x0 < w; x0 += 8) {
            const size_t end = x0 + 8 < w ? x0 + 8 : w;  // (std::min would be a call with coverage hooks)
            if (end - x0 == 8 && same_bytes(now + x0, was + x0, 8)) continue;
            for (size_t x = x0; x < end; ++x)
                if (now[x] != was[x]) visit(static_cast<long>(x), static_cast<long>(y), now[x]);
        }
    }
}

// Every changed pixel lies in the drawable area and holds the current colour.
void check_changes_in_area(const char* what) {
    const Rect area = drawable();
    const int colour = model.colour & 15;
    for_each_changed([&](long x, long y, uint8_t now) {
        FUZZ_CHECK(area.contains(x, y), "%s changed (%ld,%ld) outside the drawable area %ld,%ld-%ld,%ld", what, x,
                   y, area.left, area.top, area.right, area.bottom);
        FUZZ_CHECK(now == colour, "%s drew colour %d at (%ld,%ld), current colour %d", what, now, x, y, colour);
    });
}

void check_unchanged(const char* what) {
    find_changed_rows();
    FUZZ_CHECK(changed_rows.empty(), "%s changed the framebuffer (row %d first)", what, changed_rows.empty() ? -1 : changed_rows[0]);
}

bool pattern_bit(unsigned pattern, long step) { return (pattern & (0x8000u >> (step % 16))) != 0; }

// A line from (x1, y1) to (x2, y2) in screen coordinates: one pixel per step
// of the major axis, within half a pixel of the true line on the minor axis.
void check_line(long x1, long y1, long x2, long y2, bool exact_pattern, unsigned pattern) {
    check_changes_in_area("line");
    const Rect area = drawable();
    const long dx = x2 - x1, dy = y2 - y1;
    const bool x_major = std::labs(dx) >= std::labs(dy);
    const long steps = x_major ? std::labs(dx) : std::labs(dy);
    const long major_start = x_major ? x1 : y1;
    const long major_dir = (x_major ? dx : dy) >= 0 ? 1 : -1;
    const long minor_start = x_major ? y1 : x1;
    const long minor_delta = x_major ? dy : dx;
    auto to_xy = [&](long major, long minor, long& x, long& y) {
        x = x_major ? major : minor;
        y = x_major ? minor : major;
    };
    // Minor-axis positions that step i may choose.
    auto candidates = [&](long step, long& lo, long& hi) {
        const double ideal = steps == 0 ? static_cast<double>(minor_start)
                                        : static_cast<double>(minor_start) +
                                              static_cast<double>(step) * static_cast<double>(minor_delta) /
                                                  static_cast<double>(steps);
        lo = static_cast<long>(std::ceil(ideal - 0.5 - 1e-9));
        hi = static_cast<long>(std::floor(ideal + 0.5 + 1e-9));
    };
    // Every changed pixel belongs to a step of this line.
    for_each_changed([&](long x, long y, uint8_t) {
        const long major = x_major ? x : y;
        const long minor = x_major ? y : x;
        const long step = (major - major_start) * major_dir;
        FUZZ_CHECK(step >= 0 && step <= steps, "line (%ld,%ld)-(%ld,%ld) drew (%ld,%ld) off its span", x1, y1, x2,
                   y2, x, y);
        long lo, hi;
        candidates(step, lo, hi);
        FUZZ_CHECK(minor >= lo && minor <= hi, "line (%ld,%ld)-(%ld,%ld) drew (%ld,%ld) off the line", x1, y1, x2, y2,
                   x, y);
        if (exact_pattern)
            FUZZ_CHECK(pattern_bit(pattern, step), "line (%ld,%ld)-(%ld,%ld) drew (%ld,%ld) at a pattern gap", x1, y1,
                       x2, y2, x, y);
    });
    if (!exact_pattern) return;
    // Every step whose pixel lies well inside the drawable area is drawn where the pattern says so.
    const long area_major_lo = x_major ? area.left : area.top;
    const long area_major_hi = x_major ? area.right : area.bottom;
    long first = major_dir > 0 ? area_major_lo - major_start : major_start - area_major_hi;
    long last = major_dir > 0 ? area_major_hi - major_start : major_start - area_major_lo;
    first = std::max(first, 0L);
    last = std::min(last, steps);
    const int colour = model.colour & 15;
    for (long step = first; step <= last; ++step) {
        long lo, hi;
        candidates(step, lo, hi);
        const long major = major_start + step * major_dir;
        long xa, ya, xb, yb;
        to_xy(major, lo, xa, ya);
        to_xy(major, hi, xb, yb);
        if (!area.contains(xa, ya) || !area.contains(xb, yb)) continue;
        if (!pattern_bit(pattern, step)) continue;
        bool drawn = false;
        for (long m = lo; m <= hi; ++m) {
            long x, y;
            to_xy(major, m, x, y);
            drawn = drawn || pixel(x, y) == colour;
        }
        FUZZ_CHECK(drawn, "line (%ld,%ld)-(%ld,%ld) misses step %ld at major %ld", x1, y1, x2, y2, step, major);
    }
}

// A rectangle's pixels lie on its four edges; solid, every edge pixel in the area is drawn.
void check_rectangle(long l, long t, long r, long b, bool solid) {
    check_changes_in_area("rectangle");
    const long xl = std::min(l, r), xr = std::max(l, r), yt = std::min(t, b), yb = std::max(t, b);
    for_each_changed([&](long x, long y, uint8_t) {
        const bool on_edge = ((x == l || x == r) && y >= yt && y <= yb) || ((y == t || y == b) && x >= xl && x <= xr);
        FUZZ_CHECK(on_edge, "rectangle (%ld,%ld)-(%ld,%ld) drew (%ld,%ld) off its edges", l, t, r, b, x, y);
    });
    if (!solid) return;
    const Rect area = drawable();
    const int colour = model.colour & 15;
    auto must = [&](long x, long y) {
        if (area.contains(x, y))
            FUZZ_CHECK(pixel(x, y) == colour, "rectangle (%ld,%ld)-(%ld,%ld) misses (%ld,%ld)", l, t, r, b, x, y);
    };
    for (long x = std::max(xl, area.left); x <= std::min(xr, area.right); ++x) must(x, t), must(x, b);
    for (long y = std::max(yt, area.top); y <= std::min(yb, area.bottom); ++y) must(l, y), must(r, y);
}

// Text: each character only inside its own 8 x 8 cell, nothing for bytes outside 33-126.
void check_text(long x, long y, const std::string& text) {
    check_changes_in_area("outtextxy");
    for_each_changed([&](long px, long py, uint8_t) {
        FUZZ_CHECK(py >= y && py < y + 8 && px >= x && px < x + 8 * static_cast<long>(text.size()),
                   "outtextxy at (%ld,%ld) drew (%ld,%ld) outside its cells", x, y, px, py);
        const auto c = static_cast<unsigned char>(text[static_cast<size_t>((px - x) / 8)]);
        FUZZ_CHECK(c >= 33 && c <= 126, "outtextxy drew pixels for byte %u", c);
    });
}

// The library's state at the start of every input: the whole screen the
// viewport, colour 15, solid lines, background 0, every pixel 0.
// NOTE: only the rows the last input drew on are cleared (with the library's
// own clear, through a viewport on them): most inputs draw on a few rows, and
// a whole-screen clear was the larger part of an input's time.
void reset_library() {
    gfx::setbkcolor(0);
    int first = 0, last = 0;
    if (drawn_rows(first, last)) {
        gfx::setviewport(0, first, width() - 1, last, 1);
        gfx::clearviewport();
        check_cleared(Rect{0, first, width() - 1, last}, "clearviewport at the reset");
    }
    gfx::setviewport(0, 0, width() - 1, height() - 1, 1);
    gfx::setcolor(15);
    gfx::setlinestyle(gfx::SOLID_LINE, 0xFFFF, 1);
    model = Model{};
    settings = Settings{};
    std::memset(before, 0, sizeof before);
    changed_rows.clear();
    changes_known = true;
}

// Operations an input runs at most: enough for any state the library has
// (a viewport, a colour, a style, then drawing), few enough that an input
// runs in well under a millisecond.
constexpr int kMaxOperations = 16;

void apply(Reader& in) {
    const uint8_t op = in.byte() % 12;
    const Rect& vp = model.viewport;
    switch (op) {
    case 0: {  // setviewport
        const int16_t l = in.position(), t = in.position(), r = in.position(), b = in.position();
        const int clip = in.byte() & 1;
        take_snapshot();
        gfx::setviewport(l, t, r, b, clip);
        check_unchanged("setviewport");
        model.viewport = Rect{l, t, r, b};
        model.clip = clip != 0;
        break;
    }
    case 1: {  // setcolor
        model.colour = in.any_int();
        gfx::setcolor(model.colour);
        FUZZ_CHECK(gfx::getcolor() == (model.colour & 15), "getcolor %d after setcolor %d", gfx::getcolor(),
                   model.colour);
        break;
    }
    case 2: {  // setlinestyle
        const uint8_t s = in.byte();
        const int style = s < 100 ? gfx::SOLID_LINE : s < 200 ? gfx::USERBIT_LINE : s % 8;
        const unsigned pattern = static_cast<uint16_t>(in.coord());
        const int thickness = (in.byte() & 3) == 3 ? 3 : 1;
        gfx::setlinestyle(style, pattern, thickness);
        model.style = style;
        model.pattern = pattern;
        model.thickness = thickness;
        break;
    }
    case 3: {  // line
        const int16_t x1 = in.position(), y1 = in.position(), x2 = in.position(), y2 = in.position();
        take_snapshot();
        gfx::line(x1, y1, x2, y2);
        const bool exact = model.thickness == 1 && (model.style == gfx::SOLID_LINE || model.style == gfx::USERBIT_LINE);
        if (exact)
            check_line(vp.left + x1, vp.top + y1, vp.left + x2, vp.top + y2, true,
                       model.style == gfx::SOLID_LINE ? 0xFFFFu : model.pattern);
        else
            check_changes_in_area("line (other style)");
        break;
    }
    case 4: {  // rectangle
        const int16_t l = in.position(), t = in.position(), r = in.position(), b = in.position();
        take_snapshot();
        gfx::rectangle(l, t, r, b);
        if (model.thickness == 1)
            check_rectangle(vp.left + l, vp.top + t, vp.left + r, vp.top + b, model.style == gfx::SOLID_LINE);
        else
            check_changes_in_area("rectangle (thick)");
        break;
    }
    case 5: {  // putpixel
        const int16_t x = in.position(), y = in.position();
        const int colour = in.any_int();
        take_snapshot();
        gfx::putpixel(x, y, colour);
        const long sx = vp.left + x, sy = vp.top + y;
        const Rect area = drawable();
        for_each_changed([&](long px, long py, uint8_t) {
            FUZZ_CHECK(px == sx && py == sy, "putpixel(%d,%d) changed (%ld,%ld)", x, y, px, py);
        });
        if (area.contains(sx, sy))
            FUZZ_CHECK(pixel(sx, sy) == (colour & 15), "putpixel(%d,%d,%d) left %d", x, y, colour, pixel(sx, sy));
        else
            check_unchanged("putpixel outside the drawable area");
        break;
    }
    case 6: {  // getpixel
        const int16_t x = in.position(), y = in.position();
        const long sx = vp.left + x, sy = vp.top + y;
        const unsigned got = gfx::getpixel(x, y);
        const bool on_screen = sx >= 0 && sy >= 0 && sx < width() && sy < height();
        const unsigned expected = on_screen ? pixel(sx, sy) : 0u;
        FUZZ_CHECK(got == expected, "getpixel(%d,%d) = %u, expected %u", x, y, got, expected);
        break;
    }
    case 7: {  // outtextxy
        const int16_t x = in.position(), y = in.position();
        const size_t n = in.byte() % 40;
        std::string text;
        for (size_t i = 0; i < n; ++i) {
            const char c = static_cast<char>(in.byte());
            if (c == '\0') break;
            text.push_back(c);
        }
        take_snapshot();
        gfx::outtextxy(x, y, text.c_str());
        check_text(vp.left + x, vp.top + y, text);
        break;
    }
    case 8: {  // clearviewport
        take_snapshot();
        gfx::clearviewport();
        const Rect screen_rect{0, 0, width() - 1, height() - 1};
        for_each_changed([&](long x, long y, uint8_t now) {
            FUZZ_CHECK(vp.contains(x, y) && screen_rect.contains(x, y) && now == 0,
                       "clearviewport changed (%ld,%ld) to %d", x, y, now);
        });
        check_cleared(Rect{std::max(0L, vp.left), std::max(0L, vp.top), std::min(screen_rect.right, vp.right),
                           std::min(screen_rect.bottom, vp.bottom)},
                      "clearviewport");
        break;
    }
    case 9: {  // cleardevice
        gfx::cleardevice();
        changes_known = false;  // drawn without a snapshot before it
        check_cleared(Rect{0, 0, width() - 1, height() - 1}, "cleardevice");
        break;
    }
    case 10: {  // the point marker, placed and taken away, with any view settings
        settings.tam = in.coord();
        settings.xcentro = in.position();
        settings.ycentro = in.position();
        settings.fi = in.real();
        settings.teta = in.real();
        const double x = in.real(), y = in.real(), z = in.real();
        const auto colour = static_cast<int16_t>(in.coord());
        take_snapshot();
        place_marker(x, y, z, colour);
        // Clipping off over the whole screen from now on.
        model.viewport = Rect{0, 0, width() - 1, height() - 1};
        model.clip = false;
        const ViewPoint view = project_view(x, y, z);
        const ScreenPoint centre = to_screen(view.h, view.k);
        for_each_changed([&](long px, long py, uint8_t now) {
            bool in_pattern = false;
            for (const MarkerOffset& o : marker_pattern)
                in_pattern = in_pattern || (px == wrap16(centre.sx + o.dx) && py == wrap16(centre.sy + o.dy));
            FUZZ_CHECK(in_pattern, "marker at (%d,%d) changed (%ld,%ld)", centre.sx, centre.sy, px, py);
            FUZZ_CHECK(now == (colour & 15), "marker drew colour %d, asked for %d", now, colour);
        });
        restore_marker();
        // before still holds the screen from before the marker.
        changes_known = false;
        check_unchanged("place_marker then restore_marker");
        break;
    }
    default: {  // setbkcolor
        const int colour = in.any_int();
        take_snapshot();
        gfx::setbkcolor(colour);
        check_unchanged("setbkcolor");
        break;
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::start_headless_graphics();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reset_library();
    Reader in(data, size);
    for (int ops = 0; ops < kMaxOperations && !in.done(); ++ops) apply(in);
    check_screen_sane();
    return 0;
}
