// Vector figures: the recorded figure of the screen (figure.h) written as SVG
// or PDF with cairo, one unit a pixel, 640 x 480 (640 x 350 in EGA mode).
#pragma once
#include <string>

#include "platform/output/figure.h"

namespace platform {

enum class FigureFormat { none, svg, pdf };

// The vector format a file name asks for by its extension (".svg", ".pdf", any
// letter case); none for every other name.
FigureFormat figure_format_of(const char* file);
// Writes the figure to file (atomically) in format; on failure returns false
// and *error holds the reason.
bool write_figure(const char* file, const Figure& figure, FigureFormat format, std::string* error);
// Writes the recorded figure of the screen to file, in the format its name
// asks for; on failure reports file and reason on stderr and returns false.
bool figure_or_report(const char* file);

}  // namespace platform
