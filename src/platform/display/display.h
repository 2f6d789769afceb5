// Choosing the display: the backend that ENCONTRO_VIDEO names and the mode
// that ENCONTRO_MODE names; and what the program's command line asks beside
// them: the backend when ENCONTRO_VIDEO is not set, one more screen file.
#pragma once
#include <memory>

#include "platform/display/backend.h"

namespace platform {

// Rows of the mode ENCONTRO_MODE names: 480 for vga (the default), 350 for
// ega, 0 for a mode we do not have (graphics then fail).
int mode_height_from_environment();
// Opens the backend that ENCONTRO_VIDEO names (when it is not set, the one
// request_default_video names, else the window); nullptr for "none", for a
// value we do not know (no such adapter), or for a display that cannot open.
std::unique_ptr<Backend> open_display(int width, int height);
// True between a successful initgraph and closegraph.
bool display_is_open();

// The backend to open when ENCONTRO_VIDEO is not in the environment
// ("headless", ...); nullptr (the start) keeps the window.
void request_default_video(const char* video);
// A file that closegraph writes the screen to, beside ENCONTRO_SNAPSHOT: a
// snapshot, or a vector figure when the name ends in .svg or .pdf (recorded
// from the next initgraph on); nullptr (the start) for none. The text must
// outlive graphics.
void request_screen_file(const char* file);
// The requested screen file, or nullptr.
const char* requested_screen_file();

}  // namespace platform
