// Snapshots: the screen as an 8-bit palette PNG whose pixel values are the
// framebuffer's colour indices and whose palette is the screen palette.
#include "platform/output/snapshot.h"

#include <cerrno>
#include <cstdio>

#include "base/shown_text.h"
#include "platform/system/atomic_file.h"
#include "platform/machine/screen.h"
#include "platform/output/snapshot_png.h"

namespace platform {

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
