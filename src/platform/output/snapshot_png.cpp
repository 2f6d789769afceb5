// The PNG encoding of a snapshot, with libpng: an 8-bit palette image whose
// pixel values are the framebuffer's colour indices and whose palette is the
// screen palette.
#include "platform/output/snapshot_png.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>

namespace platform {

static void png_error_handler(png_structp png, png_const_charp message) {
    auto* slot = static_cast<PngErrorSlot*>(png_get_error_ptr(png));
    std::snprintf(slot->message, sizeof slot->message, "%s", message ? message : "PNG error");
    png_longjmp(png, 1);
}

static void png_warning_handler(png_structp, png_const_charp) {}

// NOTE: only plain data lives across setjmp here.
bool write_png(std::FILE* fp, const Screen& s, PngErrorSlot* slot) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, slot, png_error_handler,
                                              png_warning_handler);
    if (png == nullptr) {
        std::snprintf(slot->message, sizeof slot->message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(slot->message, sizeof slot->message, "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, fp);
    // NOTE: these pictures are long runs of few indices. Unfiltered rows with
    // run-length matching compress them about as well as the defaults (which
    // try five filters a row and search for matches) at a fraction of the
    // cost; the pixels are the same, only the compressed bytes differ.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_strategy(png, Z_RLE);
    png_set_compression_level(png, 6);
    png_set_IHDR(png, info, static_cast<png_uint_32>(s.width), static_cast<png_uint_32>(s.height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color palette[16];
    for (int i = 0; i < 16; ++i) {
        uint32_t rgb = i == 0 ? kStandardPalette[s.background & 15] : kStandardPalette[i];
        palette[i].red = static_cast<png_byte>(rgb >> 16);
        palette[i].green = static_cast<png_byte>(rgb >> 8);
        palette[i].blue = static_cast<png_byte>(rgb);
    }
    png_set_PLTE(png, info, palette, 16);
    png_write_info(png, info);
    for (int y = 0; y < s.height; ++y) {
        png_write_row(png, s.pixels + static_cast<size_t>(y) * static_cast<size_t>(s.width));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace platform
