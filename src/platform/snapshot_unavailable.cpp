// Snapshots in a build without libpng (the web build): the picture is on the
// page's canvas, and there is no PNG writer, so asking for a snapshot
// (ENCONTRO_SNAPSHOT, or "snap" in an input script) fails as a file that cannot
// be written does: reported on standard error, and the program ends with status 1.
#include <cstdio>

#include "platform/backend.h"
#include "platform/snapshot.h"

namespace platform {

bool write_snapshot(const std::string&, std::string& error) {
    error = "this build writes no PNG snapshots";
    return false;
}

void snapshot_or_end(const std::string& file) {
    std::string error;
    if (write_snapshot(file, error)) return;
    std::fprintf(stderr, "encontro: cannot write snapshot %s: %s\n", file.c_str(), error.c_str());
    throw EndProgram{1};
}

}  // namespace platform
