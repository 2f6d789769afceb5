// The window back end of native builds: the window module (SDL2), loaded at
// run time so that headless runs load none of SDL2 and what it pulls in.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/display/backend.h"

namespace platform {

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

}  // namespace platform
