// Choosing the display from the environment, as display libraries do.
#include "platform/display.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

#ifdef ENCONTRO_HAVE_SDL
namespace {

// The folder of the running program, with its final '/'; empty when unknown.
std::string program_folder() {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return {};
    path[length] = '\0';
    char* slash = std::strrchr(path, '/');
    if (slash == nullptr) return {};
    slash[1] = '\0';
    return path;
}

using MakeWindowBackend = Backend* (*)();

// The window module's entry point, loaded once: next to the program (a build
// folder), then in the install's library folder. nullptr, with the reason on
// standard error, when neither loads.
MakeWindowBackend window_module_entry() {
    static MakeWindowBackend entry = nullptr;
    static bool tried = false;
    if (tried) return entry;
    tried = true;
    const std::string folder = program_folder();
    const std::string candidates[] = {folder + ENCONTRO_WINDOW_MODULE,
                                      folder + ENCONTRO_MODULE_FROM_BIN "/" ENCONTRO_WINDOW_MODULE};
    std::string reasons;
    for (const std::string& candidate : candidates) {
        // NOTE: the module is never unloaded: the backend it makes lives in it.
        void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            const char* reason = dlerror();
            reasons += std::string("\n  ") + (reason != nullptr ? reason : candidate.c_str());
            continue;
        }
        entry = reinterpret_cast<MakeWindowBackend>(dlsym(module, "encontro_make_window_backend"));
        if (entry != nullptr) return entry;
        reasons += "\n  " + candidate + ": no window backend in it";
    }
    std::fprintf(stderr, "encontro: the window module %s could not be loaded:%s\n", ENCONTRO_WINDOW_MODULE,
                 reasons.c_str());
    return nullptr;
}

}  // namespace

// The window backend from its module; nullptr when the module is missing.
std::unique_ptr<Backend> make_window_backend() {
    const MakeWindowBackend entry = window_module_entry();
    return std::unique_ptr<Backend>(entry != nullptr ? entry() : nullptr);
}
#elif !defined(ENCONTRO_HAVE_CANVAS)
// Built without the window backend: there is no window to open.
std::unique_ptr<Backend> make_window_backend() { return nullptr; }
#endif

}  // namespace platform
