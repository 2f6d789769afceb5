// The entry point of the window module (encontro-window.so): the one symbol
// the program looks up after loading it, so that the program itself never
// links SDL2. Built only into the module, beside the SDL2 backend.
#include "platform/display/backend.h"

// Makes a window backend; the caller owns it (nullptr when none can be made).
extern "C" __attribute__((visibility("default"))) platform::Backend* encontro_make_window_backend() {
    return platform::make_window_backend().release();
}
