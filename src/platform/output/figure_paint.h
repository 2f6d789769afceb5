// Painting a recorded figure's items with cairo, for the writers of figures.
#pragma once
#include "platform/output/cairo_library.h"
#include "platform/output/figure.h"

#if ENCONTRO_HAVE_CAIRO
namespace platform {

// The background (palette entry 0) over the figure's rectangle unless the
// caller paints its own, then its items in order, strokes line_width wide, in
// the figure's units and palette.
void paint_figure(const Cairo& c, cairo_t* cr, const Figure& figure, double line_width, bool background = true);

}  // namespace platform
#endif
