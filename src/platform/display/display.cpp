// Choosing the display from the environment, as display libraries do.
#include "platform/display/display.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/machine/screen.h"
#include "platform/output/screen_files.h"
#include "platform/output/figure.h"

namespace platform {

namespace {

const char* default_video = nullptr;  // the command line's backend when ENCONTRO_VIDEO is not set
const char* screen_file = nullptr;    // the command line's screen file

}  // namespace

int mode_height_from_environment() {
    const char* mode = std::getenv("ENCONTRO_MODE");
    if (mode == nullptr || std::strcmp(mode, "vga") == 0) return 480;
    if (std::strcmp(mode, "ega") == 0) return 350;
    return 0;
}

namespace {

std::unique_ptr<Backend> make_headless_display() { return make_headless_backend(std::getenv("ENCONTRO_INPUT")); }

// The displays ENCONTRO_VIDEO may name; the first is the default. Each
// back end is a file of its own; "none" (and any name not here) is no adapter.
struct DisplayKind {
    const char* name;
    std::unique_ptr<Backend> (*make)();
};
constexpr DisplayKind kDisplays[] = {
    {"window", make_window_backend},
    {"headless", make_headless_display},
};

}  // namespace

std::unique_ptr<Backend> open_display(int width, int height) {
    const char* video = std::getenv("ENCONTRO_VIDEO");
    if (video == nullptr) video = default_video;
    if (video == nullptr) video = kDisplays[0].name;
    std::unique_ptr<Backend> display;
    for (const DisplayKind& kind : kDisplays) {
        if (std::strcmp(video, kind.name) == 0) display = kind.make();
    }
    if (display) display->set_identity(current_window_identity());
    if (display && !display->open(width, height)) display.reset();
    return display;
}

bool display_is_open() { return backend() != nullptr; }

void request_default_video(const char* video) { default_video = video; }

// A vector figure is recorded while graphics run, so it is asked for here,
// before they start.
void request_screen_file(const char* file) {
    screen_file = file;
    const ScreenFileFormat* format = screen_file_format(file);
    request_figure(format != nullptr && format->recorded);
}

const char* requested_screen_file() { return screen_file; }

}  // namespace platform
