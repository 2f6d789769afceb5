// Choosing the display: the backend that ENCONTRO_VIDEO names and the mode
// that ENCONTRO_MODE names.
#pragma once
#include <memory>

#include "platform/backend.h"

namespace platform {

// Rows of the mode ENCONTRO_MODE names: 480 for vga (the default), 350 for
// ega, 0 for a mode we do not have (graphics then fail).
int mode_height_from_environment();
// Opens the backend that ENCONTRO_VIDEO names; nullptr for "none", for a
// value we do not know (no such adapter), or for a display that cannot open.
std::unique_ptr<Backend> open_display(int width, int height);
// True between a successful initgraph and closegraph.
bool display_is_open();

}  // namespace platform
