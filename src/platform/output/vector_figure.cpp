// Vector figures with cairo's SVG and PDF surfaces (cairo is loaded when the
// first figure is written: cairo_library.h). Consecutive items of one colour
// and style go into one path, so the file holds a few long paths rather than
// one element per line.
#include "platform/output/vector_figure.h"

#include <cstdio>
#include <cstring>

#include "base/shown_text.h"
#include "base/text_ops.h"
#include "platform/output/cairo_library.h"
#include "platform/output/figure_paint.h"
#include "platform/system/atomic_file.h"

namespace platform {

// A null name and an unknown extension both give none, which write_figure refuses with a reason.
FigureFormat figure_format_of(const char* file) {
    if (file == nullptr) return FigureFormat::none;
    if (ends_with_nocase(file, ".svg")) return FigureFormat::svg;
    if (ends_with_nocase(file, ".pdf")) return FigureFormat::pdf;
    return FigureFormat::none;
}

bool figure_or_report(const char* file) {
    std::string error;
    if (write_figure(file, recorded_figure(), figure_format_of(file), &error)) return true;
    std::fprintf(stderr, "encontro: cannot write figure %s: %s\n", shown_text(file).c_str(), error.c_str());
    return false;
}

#if ENCONTRO_HAVE_CAIRO

namespace {

// Cairo hands over its output in chunks, with the open FILE* as closure. A short write must become
// an error status, or a full disk would pass for a finished figure.
cairo_status_t write_to_file(void* closure, const unsigned char* data, unsigned int length) {
    auto* file = static_cast<std::FILE*>(closure);
    return std::fwrite(data, 1, length, file) == length ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

void set_colour(const Cairo& c, cairo_t* cr, uint32_t rgb) {
    // Each byte of 0xRRGGBB is scaled to cairo's 0 to 1 range: 0xFF8000 gives 1.0, about 0.502 and
    // 0.
    c.cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

// Items that can share one path: same kind, colour and dashes.
bool same_style(const FigureItem& a, const FigureItem& b) {
    if (a.kind != b.kind || a.colour != b.colour || a.dash_count != b.dash_count) return false;
    // Without dashes the offset has no effect, so it must not split a run.
    if (a.dash_count == 0) return true;
    return a.dash_offset == b.dash_offset && std::memcmp(a.dash, b.dash, sizeof(double) * static_cast<size_t>(a.dash_count)) == 0;
}

void add_to_path(const Cairo& c, cairo_t* cr, const FigureItem& item) {
    if (item.kind == FigureItem::Kind::box) {
        // The far corner is an outer edge: x0 = 10 and x1 = 14 make a box 4 units wide.
        c.cairo_rectangle(cr, item.x0, item.y0, item.x1 - item.x0, item.y1 - item.y0);
    } else {
        // The move starts a new subpath, so lines gathered in one path are not joined to each
        // other.
        c.cairo_move_to(cr, item.x0, item.y0);
        c.cairo_line_to(cr, item.x1, item.y1);
    }
}

}  // namespace

void paint_figure(const Cairo& c, cairo_t* cr, const Figure& figure, double line_width, bool background) {
    if (background) {
        set_colour(c, cr, figure.palette[0]);
        c.cairo_rectangle(cr, 0, 0, figure.width, figure.height);
        c.cairo_fill(cr);
    }
    c.cairo_set_line_width(cr, line_width);
    // Square caps lengthen a line by half its width at each end: at width 1, a line from x = 2 to
    // 5 covers 1.5 to 5.5.
    c.cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    c.cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    const std::vector<FigureItem>& items = figure.items;
    // Only neighbours are merged, because later items paint over earlier ones. Styles A A B A give
    // three paths; gathering all the A items would change what lies on top.
    for (size_t i = 0; i < items.size();) {
        const FigureItem& first = items[i];
        size_t end = i;
        while (end < items.size() && same_style(first, items[end])) add_to_path(c, cr, items[end++]);
        set_colour(c, cr, figure.palette[first.colour & 15]);
        if (first.kind == FigureItem::Kind::box) {
            // Filling, like stroking below, also clears the path, so the next run starts empty.
            c.cairo_fill(cr);
        } else {
            // Set for solid lines too: a count of 0 turns dashing off, where the pattern of an
            // earlier run would otherwise stay in force.
            c.cairo_set_dash(cr, first.dash, first.dash_count, first.dash_offset);
            c.cairo_stroke(cr);
        }
        i = end;
    }
}

bool write_figure(const char* file, const Figure& figure, FigureFormat format, std::string* error) {
    if (format == FigureFormat::none) {
        if (error != nullptr) *error = "not a vector figure format";
        return false;
    }
    std::string cairo_error;  // a failure of cairo's own, not of writing the file
    // Loaded before the file writer is called, so a missing library fails without touching the
    // target file.
    const Cairo* loaded = load_cairo(&cairo_error);
    if (loaded == nullptr) {
        if (error != nullptr) *error = cairo_error;
        return false;
    }
    const Cairo& c = *loaded;
    auto fill = [&](std::FILE* out) {
        cairo_surface_t* surface = nullptr;
        if (format == FigureFormat::svg) {
            surface = c.cairo_svg_surface_create_for_stream(write_to_file, out, figure.width, figure.height);
            c.cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
        } else {
            surface = c.cairo_pdf_surface_create_for_stream(write_to_file, out, figure.width, figure.height);
        }
        cairo_t* cr = c.cairo_create(surface);
        paint_figure(c, cr, figure, 1.0);
        // Cairo keeps the first error of a context, so one check after painting covers every
        // drawing call. It must be read before the context is destroyed.
        cairo_status_t status = c.cairo_status(cr);
        c.cairo_destroy(cr);
        return finish_cairo_surface(c, surface, status, cairo_error);
    };
    std::string write_error;
    if (platform::write_file_atomically(file, fill, &write_error)) return true;
    // Cairo's own message, when there is one, is preferred to the file writer's.
    if (error != nullptr) *error = cairo_error.empty() ? write_error : cairo_error;
    return false;
}

#else

// Keeps the same signature, so figure_or_report works unchanged and reports this reason.
bool write_figure(const char*, const Figure&, FigureFormat, std::string* error) {
    if (error != nullptr) *error = "this build has no vector figures (cairo)";
    return false;
}

#endif

}  // namespace platform
