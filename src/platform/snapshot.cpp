// Snapshots: the screen as an 8-bit palette PNG whose pixel values are the
// framebuffer's colour indices and whose palette is the screen palette.
#include "platform/snapshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/screen.h"
#include "platform/snapshot_png.h"

namespace platform {

bool write_snapshot(const std::string& file, std::string& error) {
    std::FILE* fp = std::fopen(file.c_str(), "wb");
    if (fp == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    PngErrorSlot slot{};
    bool ok = write_png(fp, screen(), &slot);
    if (!ok) error = slot.message;
    if (std::ferror(fp) && ok) {
        error = "write error";
        ok = false;
    }
    if (std::fclose(fp) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    return ok;
}

void snapshot_or_end(const std::string& file) {
    std::string error;
    if (write_snapshot(file, error)) return;
    std::fprintf(stderr, "encontro: cannot write snapshot %s: %s\n", file.c_str(), error.c_str());
    throw EndProgram{1};
}

}  // namespace platform
