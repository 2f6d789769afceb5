// Snapshots: the screen as an 8-bit palette PNG whose pixel values are the
// framebuffer's colour indices and whose palette is the screen palette.
#include "platform/snapshot.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>

#include "base/shown_text.h"
#include "platform/atomic_file.h"
#include "platform/screen.h"

namespace platform {

// Where libpng's error message is kept until write_png returns.
struct PngErrorSlot {
    char message[200];
};

static void png_error_handler(png_structp png, png_const_charp message) {
    auto* slot = static_cast<PngErrorSlot*>(png_get_error_ptr(png));
    std::snprintf(slot->message, sizeof slot->message, "%s", message ? message : "PNG error");
    png_longjmp(png, 1);
}

static void png_warning_handler(png_structp, png_const_charp) {}

// Writes the screen to an open file; false with slot->message set on failure.
// NOTE: only plain data lives across setjmp here.
static bool write_png(std::FILE* fp, const Screen& s, PngErrorSlot* slot) {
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

// NOTE: written atomically, so a failed or interrupted write (a full disk, a
// kill) leaves the old file whole and parallel writers never mix their bytes.
bool write_snapshot(const std::string& file, std::string& error) {
    error.clear();
    PngErrorSlot slot{};
    const auto fill = [&](std::FILE* fp) {
        if (write_png(fp, screen(), &slot)) return true;
        // A failed write leaves errno saying why, which the writer reports;
        // anything else is said by libpng's own message.
        if (errno == 0) error = slot.message;
        return false;
    };
    return write_file_atomically(file.c_str(), fill, &error);
}

bool snapshot_or_report(const std::string& file) {
    std::string error;
    if (write_snapshot(file, error)) return true;
    std::fprintf(stderr, "encontro: cannot write snapshot %s: %s\n", shown_text(file).c_str(), error.c_str());
    return false;
}

void snapshot_or_end(const std::string& file) {
    if (!snapshot_or_report(file)) throw EndProgram{1};
}

}  // namespace platform
