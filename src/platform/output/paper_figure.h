// Figures for print: the recorded figure of the screen (figure.h) drawn for a
// page of a given width, as SVG, PDF or PNG. A white background; each screen
// colour mapped to one that prints on white (all of them distinct, and what
// is drawn in the background colour in one more); texts as real text in
// DejaVu Sans, never smaller than 6 pt; lines never thinner than 0.25 pt; a
// caption with its ranges beside each domain window that is drawn; and a
// legend of what the figure shows, in its lower right corner or, on a page
// too narrow for that, in a band below the picture.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/output/figure.h"

namespace platform {

// The font of the texts (Debian's fonts-dejavu-core).
constexpr const char* kPaperFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kPaperFontFamily = "DejaVu Sans";
constexpr double kPaperSmallestText = 6.0;   // points
constexpr double kPaperThinnestLine = 0.25;  // points
constexpr double kPaperPngDpi = 300.0;

// A domain window: its box (screen units, edges included), where the screen
// draws its caption (the text found there in the figure is the caption's
// title), and the lines that say its ranges.
struct PaperCaption {
    int16_t left, top, right, bottom;
    int64_t title_left, title_top;
    std::vector<std::string> lines;
};

// One row of the legend: a swatch of what is drawn in colour, then its label
// (UTF-8). A heading has no swatch.
struct PaperLegendEntry {
    enum class Swatch : uint8_t { none, line, point };
    Swatch swatch = Swatch::none;
    uint8_t colour = 0;
    std::string label;
};

struct PaperNotes {
    std::vector<PaperCaption> captions;
    std::vector<PaperLegendEntry> legend;
};

// Asks, before graphics start, for the screen file to be drawn for print at
// this width in points (0: no more). The figure is then recorded for every
// screen file format, PNG too.
void request_paper_figure(double width_pt);
bool paper_figure_requested();
// What the figure adds to the screen's drawing; given before graphics end.
void set_paper_notes(const PaperNotes& notes);

// The colour a palette index prints in (0xRRGGBB); index 0 is the white page.
uint32_t print_colour(int index);
// The colour of lines and texts drawn in the background colour (colour 0),
// which the screen does not show: unlike every print colour, and not white.
uint32_t background_ink();

// The size of the page for a screen of width x height units: width_pt wide.
struct PaperSize {
    double width_pt, height_pt;
    double scale;  // points a screen unit
};
PaperSize paper_size(int width, int height, double width_pt);
// The size of the texts at that scale, in points.
double paper_text_size(double scale);
// The width of the strokes at that scale, in screen units.
double paper_line_width(double scale);

enum class PaperFormat { svg, pdf, png };
// Writes the figure for print to file (atomically); on failure returns false
// and *error holds the reason.
bool write_paper_figure(const char* file, const Figure& figure, const PaperNotes& notes, double width_pt,
                        PaperFormat format, std::string* error);
// Writes the recorded figure of the screen for print in the format the file's
// name asks for; on failure reports file and reason on stderr and returns false.
bool paper_figure_or_report(const char* file);

}  // namespace platform
