// The console waits' hook, and the live display's title.
#include "platform/machine/waiting.h"

#include "platform/machine/screen.h"

namespace platform {

static void (*wait_hook)() = nullptr;

void set_wait_hook(void (*hook)()) { wait_hook = hook; }

void run_wait_hook() {
    if (wait_hook != nullptr) wait_hook();
}

bool display_is_live() {
    const Backend* display = backend();
    return display != nullptr && display->live();
}

void set_window_title(const char* title) {
    if (Backend* display = backend()) display->set_title(title);
}

std::string window_identity_title() { return current_window_identity().title; }

}  // namespace platform
