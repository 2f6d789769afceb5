// The figure recorder: what the graphics operations drew that the final screen
// still shows, as a list of vector shapes in screen units (one unit a pixel).
//
// How it knows what the screen still shows: every pixel remembers the shape
// that last changed it (0 when it was last set to the background, by a clear
// or by drawing in colour 0), and every shape counts the pixels it owns. A
// shape owning no pixel is fully covered or erased and is left out. A kept
// line or text is cut where its pixels now hold the background, so cleared
// panels and restored marker pixels leave nothing behind. Kept shapes are
// painted in the order they were drawn, so a pixel shows the colour of the
// last shape that changed it, which is its colour on the screen. A kept
// single pixel owns the only pixel it covers and nothing changed it since, so
// pixels are painted last, merged into rectangles; the same pixel drawn twice
// is one shape. Such a pixel is held as its colour in the pixel's owner, so
// the points of a large file take no memory of their own. Of identical lines or texts only the last is kept: drawing it
// again set all its pixels again, so the earlier one shows nothing of its own.
//
// Recording is off unless a figure was asked for before graphics started; the
// graphics operations test figure_recording, one flag, before each hook.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// True while a figure is being recorded (read inline by the graphics hooks).
extern bool figure_recording;

// Asks for a figure of the graphics session that starts next (or stops asking).
void request_figure(bool on);
// Asks for the lines and texts drawn in the background colour (colour 0) to be
// kept too, for a figure that draws them in a colour of their own: they come
// first among the items (where the screen still holds the background), with
// colour 0, and among the texts. Off by default: the screen's figure shows
// them as the screen does, not at all.
void request_background_drawings(bool on);
// Called by initgraph with the new mode: forgets all that was recorded and
// records from now on when a figure was asked for.
void figure_start(int width, int height);

// Hooks of the graphics operations, called only while figure_recording (cold:
// the drawing keeps them off its fast paths). A
// begin names the shape whose pixel writes follow; the shape is kept only
// once it changes a pixel. Colour 0 draws the background: it erases.
//
// A line between two screen points whose steps first..last (of the major
// axis, 0 at the first point) lie in the clip; pattern as setlinestyle keeps it.
[[gnu::cold]] void figure_begin_line(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t first, int64_t last,
                       unsigned pattern, uint8_t colour);
// The pixel (x, y) of the screen has just changed to colour by a putpixel, a shape of its own.
[[gnu::cold]] void figure_point_changed(int64_t x, int64_t y, uint8_t colour);
// A text in the 8 x 8 font, its top-left corner at (left, top), drawn only
// inside the clip rectangle (screen pixels, both edges included).
[[gnu::cold]] void figure_begin_text(int64_t left, int64_t top, const char* text, int64_t clip_x0, int64_t clip_y0,
                       int64_t clip_x1, int64_t clip_y1, uint8_t colour);
// The pixel (x, y) of the screen has just changed to the colour of the shape begun last.
[[gnu::cold]] void figure_pixel_changed(int64_t x, int64_t y);
// A rectangle of the screen (both edges included, inside it) was filled with the background.
[[gnu::cold]] void figure_area_cleared(int64_t x0, int64_t y0, int64_t x1, int64_t y1);

// One thing to paint, in screen units: a stroke 1 wide with square caps
// between two points (pixel centres lie at .5), dashed when dash_count > 0
// (dash lengths along the stroke, on first, starting dash_offset into the
// pattern); or a filled box.
struct FigureItem {
    enum class Kind : uint8_t { stroke, box };
    Kind kind = Kind::box;
    uint8_t colour = 0;  // palette index
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // stroke: the two ends; box: left, top, right, bottom
    int dash_count = 0;
    double dash[16] = {};
    double dash_offset = 0;
};

// A text kept whole, as drawn: its top-left corner, in the 8 x 8 font's place.
struct FigureText {
    int64_t left = 0, top = 0;
    std::string text;
    uint8_t colour = 0;
};

// The figure of the screen as it stands: its size, the palette (entry 0 the
// background's colour, 0xRRGGBB), and what to paint over the background in
// order; the texts as texts when asked for (else they are among the items).
struct Figure {
    int width = 0, height = 0;
    uint32_t palette[16] = {};
    std::vector<FigureItem> items;
    std::vector<FigureText> texts;
};

// Builds the figure from what was recorded and the screen as it stands. With
// texts_as_text, every kept text (one that still owns a pixel) is in texts,
// whole, and not among the items.
Figure recorded_figure(bool texts_as_text = false);
// While paused, drawing is not recorded (the pixels it changes keep the
// shapes they had): for what the screen shows but a figure draws its own way.
void pause_figure(bool paused);
// Shapes held by the recorder, left out ones included (for tests of its memory bound).
size_t figure_shapes_held();

}  // namespace platform
