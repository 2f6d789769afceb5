// Choosing the display from the environment, as display libraries do.
#include "platform/display.h"

#include <cstdlib>
#include <cstring>

#include "platform/screen.h"
#include "platform/vector_figure.h"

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

std::unique_ptr<Backend> open_display(int width, int height) {
    const char* video = std::getenv("ENCONTRO_VIDEO");
    if (video == nullptr) video = default_video;
    std::unique_ptr<Backend> display;
    if (video == nullptr || std::strcmp(video, "window") == 0) {
        display = make_window_backend();
    } else if (std::strcmp(video, "headless") == 0) {
        display = make_headless_backend(std::getenv("ENCONTRO_INPUT"));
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
    request_figure(figure_format_of(file) != FigureFormat::none);
}

const char* requested_screen_file() { return screen_file; }

#if !defined(ENCONTRO_HAVE_SDL) && !defined(ENCONTRO_HAVE_CANVAS)
// Built without the window backend: there is no window to open.
std::unique_ptr<Backend> make_window_backend() { return nullptr; }
#endif

}  // namespace platform
