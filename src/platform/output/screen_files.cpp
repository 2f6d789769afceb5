// The table of screen file formats.
#include "platform/output/screen_files.h"

#include "base/text_ops.h"
#include "platform/output/snapshot.h"
#include "platform/output/vector_figure.h"

namespace platform {

namespace {

// Gives the snapshot writer, which takes a std::string, the const char* signature the table's
// write pointer needs.
bool write_png(const char* file) { return snapshot_or_report(file); }

// Only .png is not recorded: its writer reads the screen itself, the others the recorded figure.
// Table order is also message order.
constexpr ScreenFileFormat kScreenFileFormats[] = {
    {".png", false, write_png},
    {".svg", true, figure_or_report},
    {".pdf", true, figure_or_report},
};

}  // namespace

const ScreenFileFormat* screen_file_format(const char* file) {
    if (file == nullptr) return nullptr;
    for (const ScreenFileFormat& format : kScreenFileFormats) {
        if (ends_with_nocase(file, format.extension)) return &format;
    }
    return nullptr;
}

std::string screen_file_extensions() {
    std::string list;
    const size_t count = sizeof kScreenFileFormats / sizeof kScreenFileFormats[0];
    for (size_t i = 0; i < count; ++i) {
        // With three entries, i = 1 adds a comma (2 < 3) and i = 2 adds " or ".
        if (i > 0) list += i + 1 < count ? ", " : " or ";
        list += kScreenFileFormats[i].extension;
    }
    return list;
}

}  // namespace platform
