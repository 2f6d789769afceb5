// cairo, loaded when the first figure is written rather than linked: its
// libraries (fontconfig, freetype, pixman, ...) would otherwise be loaded and
// relocated at the start of every run, figure or not, a few milliseconds each
// time. Also FreeType (which cairo itself links), for a font read from its file.
#pragma once
#include <string>

// NOTE: every build but the browser's has cairo's headers (CMake requires
// them); without them a figure cannot be written and says so.
#if __has_include(<cairo.h>)
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#define ENCONTRO_HAVE_CAIRO 1
#else
#define ENCONTRO_HAVE_CAIRO 0
#endif

#if ENCONTRO_HAVE_CAIRO
namespace platform {

#define ENCONTRO_CAIRO_FUNCTIONS(X)                                                                           \
    X(cairo_svg_surface_create_for_stream) X(cairo_svg_surface_set_document_unit)                            \
    X(cairo_pdf_surface_create_for_stream) X(cairo_create) X(cairo_status) X(cairo_destroy)                  \
    X(cairo_surface_finish) X(cairo_surface_status) X(cairo_surface_destroy) X(cairo_status_to_string)       \
    X(cairo_set_source_rgb) X(cairo_rectangle) X(cairo_fill) X(cairo_set_line_width) X(cairo_set_line_cap)  \
    X(cairo_set_line_join) X(cairo_move_to) X(cairo_line_to) X(cairo_set_dash) X(cairo_stroke)              \
    X(cairo_save) X(cairo_restore) X(cairo_scale) X(cairo_ft_font_face_create_for_ft_face)                  \
    X(cairo_font_face_destroy) X(cairo_font_face_status) X(cairo_set_font_face) X(cairo_set_font_size)      \
    X(cairo_show_text) X(cairo_text_extents) X(cairo_image_surface_create)                                  \
    X(cairo_surface_write_to_png_stream) X(cairo_pdf_surface_set_metadata)

// The cairo functions the figures use, looked up in the loaded library.
struct Cairo {
#define ENCONTRO_CAIRO_POINTER(name) decltype(&::name) name = nullptr;
    ENCONTRO_CAIRO_FUNCTIONS(ENCONTRO_CAIRO_POINTER)
#undef ENCONTRO_CAIRO_POINTER
};

// Loads cairo once; nullptr, with *error set, when it cannot be loaded.
const Cairo* load_cairo(std::string* error);

// Finishes and frees a surface that was drawn with the given status. True when
// that and the surface's own status are success; otherwise false, with
// cairo_error set to cairo's reason unless the failure was in writing the file
// (whose reason the writer knows).
bool finish_cairo_surface(const Cairo& cairo, cairo_surface_t* surface, cairo_status_t status,
                          std::string& cairo_error);

// A font face of cairo made from a font file through FreeType (loaded once);
// nullptr, with *error set, when the file or FreeType cannot be read. The face
// lives as long as the program.
cairo_font_face_t* font_face_from_file(const Cairo& cairo, const char* file, std::string* error);

}  // namespace platform
#endif
