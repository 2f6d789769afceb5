// The PNG encoding in a build without libpng (the web build, whose picture is
// the page's canvas): a snapshot asked for fails as a file that cannot be
// written does, reported on standard error with this reason.
#include <cstdio>

#include "platform/output/snapshot_png.h"

namespace platform {

bool write_png(std::FILE*, const Screen&, PngErrorSlot* slot) {
    std::snprintf(slot->message, sizeof slot->message, "this build writes no PNG snapshots");
    return false;
}

}  // namespace platform
