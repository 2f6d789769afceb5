// Figures for print. The page is the screen scaled to the width asked for;
// everything is laid out in points on it. PDF and PNG are painted with cairo
// (the PDF embeds the font, a subset of it); the SVG is written here, with
// <text> elements naming the font, so that its texts stay text an editor can
// change (cairo's SVG surface writes glyphs as outlines). The texts' widths
// come from the font itself, through cairo, in every format.
#include "platform/output/paper_figure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/shown_text.h"
#include "base/text_ops.h"
#include "platform/output/cairo_library.h"
#include "platform/output/figure_paint.h"
#include "platform/system/atomic_file.h"

namespace platform {

namespace {

double requested_width = 0;  // points; 0: no paper figure asked for
PaperNotes notes_given;

// Screen colour -> print colour. Dark or strong versions of the screen's
// colours, so that each shows on white and stays told apart from the others:
// the screen's dark and light pair of each hue stay a dark and a light one;
// white, invisible on white, prints black; the greys stay two greys.
constexpr uint32_t kPrintPalette[16] = {
    0xFFFFFF,  // 0 the page
    0x0000AA,  // 1 blue
    0x006400,  // 2 green
    0x007C7C,  // 3 cyan
    0x990000,  // 4 red
    0x800080,  // 5 magenta
    0x8B4513,  // 6 brown
    0x8C8C8C,  // 7 light grey
    0x4A4A4A,  // 8 dark grey
    0x4169E1,  // 9 light blue
    0x2EAF2E,  // 10 light green
    0x1FA5C8,  // 11 light cyan
    0xE03030,  // 12 light red
    0xE040E0,  // 13 light magenta
    0xD4A000,  // 14 yellow
    0x000000,  // 15 white
};
// What is drawn in the background colour (colour 0), invisible on the
// screen, prints in a colour none of the others has.
constexpr uint32_t kBackgroundInk = 0x6B6B00;  // olive

uint32_t ink_of(uint8_t colour) { return (colour & 15) == 0 ? kBackgroundInk : kPrintPalette[colour & 15]; }

// One text placed on the page: baseline start, in points.
struct PlacedText {
    double x, baseline;
    std::string text;  // UTF-8
    uint32_t colour;
};
// A box (filled) or a line (stroked) of the legend, in points.
struct PlacedShape {
    bool filled;
    double x0, y0, x1, y1;
    uint32_t colour;
    double line_width;  // stroked
};

// The figure laid out for print: the scene (in screen units, scaled), then
// the shapes and texts added, in points, painted in this order.
struct Layout {
    PaperSize size;
    Figure scene;  // print colours in its palette, no texts
    double line_width_units;
    double text_size;
    std::vector<PlacedShape> shapes;
    std::vector<PlacedText> texts;
};

#if ENCONTRO_HAVE_CAIRO

// Only the bytes the program's font draws are kept (printable ASCII, other
// bytes show as blanks on the screen), so every text is valid UTF-8.
std::string printable(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = ' ';
    return out;
}

// Measures texts in the font at the paper's size.
class TextMeasure {
public:
    TextMeasure(const Cairo& c, cairo_font_face_t* face, double size) : c_(c) {
        surface_ = c.cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        cr_ = c.cairo_create(surface_);
        c.cairo_set_font_face(cr_, face);
        c.cairo_set_font_size(cr_, size);
    }
    ~TextMeasure() {
        c_.cairo_destroy(cr_);
        c_.cairo_surface_destroy(surface_);
    }
    TextMeasure(const TextMeasure&) = delete;
    TextMeasure& operator=(const TextMeasure&) = delete;
    double width(const std::string& text) const {
        cairo_text_extents_t extents;
        c_.cairo_text_extents(cr_, text.c_str(), &extents);
        return extents.x_advance;
    }

private:
    const Cairo& c_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// A rectangle on the page, in points.
struct Area {
    double left, top, right, bottom;
    bool meets(const Area& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
};

Area box_area(const PaperCaption& c, double s) { return {c.left * s, c.top * s, (c.right + 1) * s, (c.bottom + 1) * s}; }

// The caption of a window: under its box, else above it, else to its right,
// whichever first lies on the page clear of the windows and captions placed.
void place_caption(Layout& layout, const PaperCaption& caption, const std::string& title, uint32_t colour,
                   const TextMeasure& measure, std::vector<Area>& taken) {
    const double s = layout.size.scale, ts = layout.text_size;
    const double lead = 1.2 * ts, gap = 0.35 * ts;
    std::vector<std::string> lines{title};
    lines.insert(lines.end(), caption.lines.begin(), caption.lines.end());
    double width = 0;
    for (const std::string& line : lines) width = std::max(width, measure.width(line));
    const double height = lead * static_cast<double>(lines.size());
    const Area box = box_area(caption, s);
    const Area candidates[] = {
        {box.left, box.bottom + gap, box.left + width, box.bottom + gap + height},
        {box.left, box.top - gap - height, box.left + width, box.top - gap},
        {box.right + gap, box.top, box.right + gap + width, box.top + height},
    };
    const Area* chosen = &candidates[0];
    for (const Area& a : candidates) {
        const bool on_page = a.left >= 0 && a.top >= 0 && a.right <= layout.size.width_pt &&
                             a.bottom <= layout.size.height_pt;
        bool clear = on_page;
        for (const Area& t : taken) clear = clear && !a.meets(t);
        if (clear) {
            chosen = &a;
            break;
        }
    }
    taken.push_back(*chosen);
    for (size_t i = 0; i < lines.size(); ++i)
        layout.texts.push_back({chosen->left, chosen->top + lead * static_cast<double>(i) + 0.8 * ts, lines[i], colour});
}

// The legend: in the lower right corner of the picture, on white inside a
// thin frame, when it takes at most a third of the page's width and height;
// else in columns in a band of its own below the picture, which the page
// grows to hold.
void place_legend(Layout& layout, const std::vector<PaperLegendEntry>& legend, const TextMeasure& measure) {
    if (legend.empty()) return;
    const double ts = layout.text_size, row = 1.3 * ts, pad = 0.6 * ts;
    const double swatch = 1.8 * ts, label_gap = 0.5 * ts, column_gap = 1.5 * ts;
    double widest = 0;
    for (const PaperLegendEntry& e : legend) {
        const double indent = e.swatch == PaperLegendEntry::Swatch::none ? 0 : swatch + label_gap;
        widest = std::max(widest, indent + measure.width(e.label));
    }
    const double margin = std::max(4 * layout.size.scale, 0.5 * ts);
    const size_t count = legend.size();
    size_t columns = 1;
    double width = 2 * pad + widest;
    double height = 2 * pad + row * static_cast<double>(count) - (row - ts);
    double left = 0, top = 0;
    const double page_width = layout.size.width_pt;
    if (width <= page_width / 3 && height <= layout.size.height_pt / 3) {
        left = page_width - margin - width;
        top = layout.size.height_pt - margin - height;
    } else {
        const double column_width = widest + column_gap;
        columns = std::max<size_t>(1, static_cast<size_t>((page_width - 2 * pad - 2 * margin + column_gap) / column_width));
        columns = std::min(columns, count);
        const size_t rows = (count + columns - 1) / columns;
        width = std::min(page_width - 2 * margin, 2 * pad + column_width * static_cast<double>(columns) - column_gap);
        height = 2 * pad + row * static_cast<double>(rows) - (row - ts);
        left = margin;
        top = layout.size.height_pt + margin;
        layout.size.height_pt = top + height + margin;
    }
    const double right = left + width, bottom = top + height;
    const double frame = std::max(kPaperThinnestLine, 0.5);
    layout.shapes.push_back({true, left, top, right, bottom, kPrintPalette[0], 0});
    layout.shapes.push_back({false, left, top, right, bottom, kPrintPalette[8], frame});
    const double point_side = std::max(0.45 * ts, 2 * layout.size.scale);
    const double line_width = std::max(layout.line_width_units * layout.size.scale, 0.6);
    const size_t rows = (count + columns - 1) / columns;
    for (size_t i = 0; i < count; ++i) {
        const PaperLegendEntry& e = legend[i];
        // Down the first column, then the next.
        const double x = left + pad + (widest + column_gap) * static_cast<double>(i / rows);
        const double row_top = top + pad + row * static_cast<double>(i % rows);
        const double middle = row_top + 0.5 * ts;
        const uint32_t colour = ink_of(e.colour);
        if (e.swatch == PaperLegendEntry::Swatch::line) {
            layout.shapes.push_back({false, x, middle, x + swatch, middle, colour, line_width});
        } else if (e.swatch == PaperLegendEntry::Swatch::point) {
            const double cx = x + swatch / 2;
            layout.shapes.push_back(
                {true, cx - point_side / 2, middle - point_side / 2, cx + point_side / 2, middle + point_side / 2,
                 colour, 0});
        }
        const double text_x = e.swatch == PaperLegendEntry::Swatch::none ? x : x + swatch + label_gap;
        layout.texts.push_back({text_x, row_top + 0.8 * ts, e.label, kPrintPalette[15]});  // black
    }
}

Layout lay_out(const Figure& figure, const PaperNotes& notes, double width_pt, const TextMeasure& measure) {
    Layout layout;
    layout.size = paper_size(figure.width, figure.height, width_pt);
    layout.text_size = paper_text_size(layout.size.scale);
    layout.line_width_units = paper_line_width(layout.size.scale);
    layout.scene = figure;
    layout.scene.texts.clear();
    for (int i = 0; i < 16; ++i) layout.scene.palette[i] = ink_of(static_cast<uint8_t>(i));
    const double s = layout.size.scale, ts = layout.text_size;
    // Which text is which window's caption: the one where the screen draws it.
    std::vector<const PaperCaption*> caption_of(figure.texts.size(), nullptr);
    for (const PaperCaption& caption : notes.captions) {
        for (size_t i = 0; i < figure.texts.size(); ++i) {
            const FigureText& t = figure.texts[i];
            if (caption_of[i] != nullptr || t.left != caption.title_left || t.top != caption.title_top) continue;
            caption_of[i] = &caption;
            break;
        }
    }
    // Every other text stays where the screen has it; the windows are drawn
    // whether their captions are or not: no caption goes over one of them.
    std::vector<Area> taken;
    for (const PaperCaption& caption : notes.captions) taken.push_back(box_area(caption, s));
    for (size_t i = 0; i < figure.texts.size(); ++i) {
        if (caption_of[i] != nullptr) continue;
        const FigureText& t = figure.texts[i];
        const std::string text = printable(t.text);
        const double x = static_cast<double>(t.left) * s, top = static_cast<double>(t.top) * s;
        layout.texts.push_back({x, top + 0.8 * ts, text, ink_of(t.colour)});
        taken.push_back({x, top, x + measure.width(text), top + ts});
    }
    for (size_t i = 0; i < figure.texts.size(); ++i) {
        if (caption_of[i] == nullptr) continue;
        const FigureText& t = figure.texts[i];
        place_caption(layout, *caption_of[i], printable(t.text), ink_of(t.colour), measure, taken);
    }
    place_legend(layout, notes.legend, measure);
    return layout;
}

void set_rgb(const Cairo& c, cairo_t* cr, uint32_t rgb) {
    c.cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

// Paints the layout on a surface whose units are points.
void paint_layout(const Cairo& c, cairo_t* cr, const Layout& layout, cairo_font_face_t* face) {
    // The page is white, the band of a legend below the picture too.
    set_rgb(c, cr, kPrintPalette[0]);
    c.cairo_rectangle(cr, 0, 0, layout.size.width_pt, layout.size.height_pt);
    c.cairo_fill(cr);
    c.cairo_save(cr);
    c.cairo_scale(cr, layout.size.scale, layout.size.scale);
    paint_figure(c, cr, layout.scene, layout.line_width_units, false);  // the page is painted white above
    c.cairo_restore(cr);
    c.cairo_set_dash(cr, nullptr, 0, 0);
    c.cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    for (const PlacedShape& shape : layout.shapes) {
        set_rgb(c, cr, shape.colour);
        if (shape.filled) {
            c.cairo_rectangle(cr, shape.x0, shape.y0, shape.x1 - shape.x0, shape.y1 - shape.y0);
            c.cairo_fill(cr);
        } else {
            c.cairo_set_line_width(cr, shape.line_width);
            if (shape.y0 == shape.y1) {
                c.cairo_move_to(cr, shape.x0, shape.y0);
                c.cairo_line_to(cr, shape.x1, shape.y1);
            } else {
                c.cairo_rectangle(cr, shape.x0, shape.y0, shape.x1 - shape.x0, shape.y1 - shape.y0);
            }
            c.cairo_stroke(cr);
        }
    }
    c.cairo_set_font_face(cr, face);
    c.cairo_set_font_size(cr, layout.text_size);
    for (const PlacedText& text : layout.texts) {
        set_rgb(c, cr, text.colour);
        c.cairo_move_to(cr, text.x, text.baseline);
        c.cairo_show_text(cr, text.text.c_str());
    }
}

// --- SVG ----------------------------------------------------------------

std::string hex_colour(uint32_t rgb) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06X", rgb & 0xFFFFFF);
    return buf;
}

std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    // Trailing zeros say nothing.
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

std::string xml_escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

bool same_svg_style(const FigureItem& a, const FigureItem& b) {
    if (a.kind != b.kind || a.colour != b.colour || a.dash_count != b.dash_count) return false;
    if (a.dash_count == 0) return true;
    return a.dash_offset == b.dash_offset &&
           std::memcmp(a.dash, b.dash, sizeof(double) * static_cast<size_t>(a.dash_count)) == 0;
}

// The layout as SVG, in points (its viewBox), width and height in points.
std::string svg_of(const Layout& layout) {
    const double s = layout.size.scale;
    std::string out;
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(layout.size.width_pt) + "pt\" height=\"" +
           number(layout.size.height_pt) + "pt\" viewBox=\"0 0 " + number(layout.size.width_pt) + " " +
           number(layout.size.height_pt) + "\">\n";
    out += "<rect x=\"0\" y=\"0\" width=\"" + number(layout.size.width_pt) + "\" height=\"" +
           number(layout.size.height_pt) + "\" fill=\"#FFFFFF\"/>\n";
    const std::vector<FigureItem>& items = layout.scene.items;
    const double stroke = layout.line_width_units * s;
    for (size_t i = 0; i < items.size();) {
        const FigureItem& first = items[i];
        std::string d;
        size_t end = i;
        for (; end < items.size() && same_svg_style(first, items[end]); ++end) {
            const FigureItem& it = items[end];
            if (it.kind == FigureItem::Kind::box) {
                d += "M" + number(it.x0 * s) + " " + number(it.y0 * s) + "h" + number((it.x1 - it.x0) * s) + "v" +
                     number((it.y1 - it.y0) * s) + "h" + number((it.x0 - it.x1) * s) + "z";
            } else {
                d += "M" + number(it.x0 * s) + " " + number(it.y0 * s) + "L" + number(it.x1 * s) + " " +
                     number(it.y1 * s);
            }
        }
        const std::string colour = hex_colour(layout.scene.palette[first.colour & 15]);
        if (first.kind == FigureItem::Kind::box) {
            out += "<path fill=\"" + colour + "\" d=\"" + d + "\"/>\n";
        } else {
            out += "<path fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"" + number(stroke) +
                   "\" stroke-linecap=\"square\"";
            if (first.dash_count > 0) {
                std::string dashes;
                for (int k = 0; k < first.dash_count; ++k) dashes += (k > 0 ? " " : "") + number(first.dash[k] * s);
                out += " stroke-dasharray=\"" + dashes + "\" stroke-dashoffset=\"" + number(first.dash_offset * s) + "\"";
            }
            out += " d=\"" + d + "\"/>\n";
        }
        i = end;
    }
    for (const PlacedShape& shape : layout.shapes) {
        const std::string colour = hex_colour(shape.colour);
        if (shape.filled) {
            out += "<rect x=\"" + number(shape.x0) + "\" y=\"" + number(shape.y0) + "\" width=\"" +
                   number(shape.x1 - shape.x0) + "\" height=\"" + number(shape.y1 - shape.y0) + "\" fill=\"" +
                   colour + "\"/>\n";
        } else if (shape.y0 == shape.y1) {
            out += "<path fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"" + number(shape.line_width) +
                   "\" stroke-linecap=\"square\" d=\"M" + number(shape.x0) + " " + number(shape.y0) + "H" +
                   number(shape.x1) + "\"/>\n";
        } else {
            out += "<rect x=\"" + number(shape.x0) + "\" y=\"" + number(shape.y0) + "\" width=\"" +
                   number(shape.x1 - shape.x0) + "\" height=\"" + number(shape.y1 - shape.y0) +
                   "\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"" + number(shape.line_width) + "\"/>\n";
        }
    }
    for (const PlacedText& text : layout.texts) {
        out += "<text x=\"" + number(text.x) + "\" y=\"" + number(text.baseline) + "\" font-family=\"" +
               kPaperFontFamily + ", sans-serif\" font-size=\"" + number(layout.text_size) + "\" fill=\"" +
               hex_colour(text.colour) + "\" xml:space=\"preserve\">" + xml_escaped(text.text) + "</text>\n";
    }
    out += "</svg>\n";
    return out;
}

cairo_status_t write_to_file(void* closure, const unsigned char* data, unsigned int length) {
    auto* file = static_cast<std::FILE*>(closure);
    return std::fwrite(data, 1, length, file) == length ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

cairo_status_t append_to_string(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// The CRC of a PNG chunk (its type and data), as the PNG format defines it.
uint32_t png_crc(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

void put_be32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// Tells the PNG's resolution (a pHYs chunk after the header chunk, which cairo
// does not write), so that programs that place it show it at the page's width.
void with_resolution(std::string& png, double dpi) {
    constexpr size_t kAfterHeader = 8 + 4 + 4 + 13 + 4;  // signature, then IHDR: length, type, data, CRC
    if (png.size() < kAfterHeader || png.compare(12, 4, "IHDR") != 0) return;
    const auto per_metre = static_cast<uint32_t>(std::lround(dpi / 0.0254));
    std::string chunk = "pHYs";
    put_be32(chunk, per_metre);
    put_be32(chunk, per_metre);
    chunk += '\x01';  // the unit is the metre
    std::string whole;
    put_be32(whole, 9);
    whole += chunk;
    put_be32(whole, png_crc(chunk));
    png.insert(kAfterHeader, whole);
}

#endif

}  // namespace

void request_paper_figure(double width_pt) {
    requested_width = width_pt;
    request_background_drawings(width_pt > 0);
}
bool paper_figure_requested() { return requested_width > 0; }
void set_paper_notes(const PaperNotes& notes) { notes_given = notes; }

uint32_t print_colour(int index) { return kPrintPalette[index & 15]; }
uint32_t background_ink() { return kBackgroundInk; }

PaperSize paper_size(int width, int height, double width_pt) {
    const double scale = width > 0 ? width_pt / width : 1;
    return {width_pt, height * scale, scale};
}

// NOTE: the screen's 8-pixel font at the figure's scale, but never below 6 pt.
double paper_text_size(double scale) { return std::max(kPaperSmallestText, 8 * scale); }

// NOTE: one screen unit, as the screen's lines, but never below 0.25 pt.
double paper_line_width(double scale) { return std::max(1.0, kPaperThinnestLine / scale); }

#if ENCONTRO_HAVE_CAIRO

bool write_paper_figure(const char* file, const Figure& figure, const PaperNotes& notes, double width_pt,
                        PaperFormat format, std::string* error) {
    std::string cairo_error;  // a failure of cairo's own, not of writing the file
    const Cairo* loaded = load_cairo(&cairo_error);
    cairo_font_face_t* face = loaded != nullptr ? font_face_from_file(*loaded, kPaperFontFile, &cairo_error) : nullptr;
    if (face == nullptr) {
        if (error != nullptr) *error = cairo_error;
        return false;
    }
    const Cairo& c = *loaded;
    const TextMeasure measure(c, face, paper_text_size(paper_size(figure.width, figure.height, width_pt).scale));
    const Layout layout = lay_out(figure, notes, width_pt, measure);
    auto fill = [&](std::FILE* out) {
        if (format == PaperFormat::svg) {
            const std::string svg = svg_of(layout);
            return std::fwrite(svg.data(), 1, svg.size(), out) == svg.size();
        }
        cairo_surface_t* surface = nullptr;
        const double pixels_a_point = kPaperPngDpi / 72.0;
        if (format == PaperFormat::pdf) {
            surface = c.cairo_pdf_surface_create_for_stream(write_to_file, out, layout.size.width_pt,
                                                            layout.size.height_pt);
        } else {
            surface = c.cairo_image_surface_create(CAIRO_FORMAT_RGB24,
                                                   static_cast<int>(std::lround(layout.size.width_pt * pixels_a_point)),
                                                   static_cast<int>(std::lround(layout.size.height_pt * pixels_a_point)));
        }
        cairo_t* cr = c.cairo_create(surface);
        if (format == PaperFormat::png) {
            // The last row and column hold the page's fraction of a pixel: all white first.
            set_rgb(c, cr, kPrintPalette[0]);
            c.cairo_rectangle(cr, 0, 0, layout.size.width_pt * pixels_a_point + 1,
                              layout.size.height_pt * pixels_a_point + 1);
            c.cairo_fill(cr);
            c.cairo_scale(cr, pixels_a_point, pixels_a_point);
        }
        paint_layout(c, cr, layout, face);
        cairo_status_t status = c.cairo_status(cr);
        c.cairo_destroy(cr);
        if (format == PaperFormat::png && status == CAIRO_STATUS_SUCCESS) {
            std::string png;
            status = c.cairo_surface_write_to_png_stream(surface, append_to_string, &png);
            if (status == CAIRO_STATUS_SUCCESS) {
                with_resolution(png, kPaperPngDpi);
                if (std::fwrite(png.data(), 1, png.size(), out) != png.size()) status = CAIRO_STATUS_WRITE_ERROR;
            }
        }
        return finish_cairo_surface(c, surface, status, cairo_error);
    };
    std::string write_error;
    if (write_file_atomically(file, fill, &write_error)) return true;
    if (error != nullptr) *error = cairo_error.empty() ? write_error : cairo_error;
    return false;
}

#else

bool write_paper_figure(const char*, const Figure&, const PaperNotes&, double, PaperFormat, std::string* error) {
    if (error != nullptr) *error = "this build has no figures for print (cairo)";
    return false;
}

#endif

bool paper_figure_or_report(const char* file) {
    PaperFormat format = PaperFormat::png;
    if (ends_with_nocase(file, ".svg")) format = PaperFormat::svg;
    else if (ends_with_nocase(file, ".pdf")) format = PaperFormat::pdf;
    std::string error;
    if (write_paper_figure(file, recorded_figure(true), notes_given, requested_width, format, &error)) return true;
    std::fprintf(stderr, "encontro: cannot write figure %s: %s\n", shown_text(file).c_str(), error.c_str());
    return false;
}

}  // namespace platform
