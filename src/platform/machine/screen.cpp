// The emulated screen: framebuffer, palette, the open backend, and the present
// step that shows the framebuffer with the pointer over it.
#include "platform/machine/screen.h"

#include "platform/machine/console_internal.h"
#include "platform/machine/mouse_driver_internal.h"
#include "platform/system/quit.h"

namespace platform {

const uint32_t kStandardPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Drawing calls between two looks at the clock.
constexpr unsigned kTickCallsPerClockCheck = 256;
// A live display is presented at least this often while the program draws.
constexpr uint32_t kTickIntervalMs = 33;

static Screen the_screen;
static std::unique_ptr<Backend> the_backend;
static bool pointer_dirty = true;
static unsigned tick_calls = 0;
static uint32_t last_tick_ms = 0;
static bool quit_while_drawing = false;
static WindowIdentity window_identity;

// Event sink of the pumps made while drawing: everything goes to the console,
// and a closed window is noted so that the drawing can be ended.
static void drawing_event(const Event& event) {
    if (event.type == Event::Type::quit) quit_while_drawing = true;
    console_event(event);
}

Screen& screen() { return the_screen; }

Backend* backend() { return the_backend.get(); }

void set_backend(std::unique_ptr<Backend> backend) {
    the_backend = std::move(backend);
    tick_calls = 0;
    last_tick_ms = the_backend ? the_backend->milliseconds() : 0;
    quit_while_drawing = false;
    pointer_dirty = true;
    the_screen.changed = true;
}

void drawing_tick() {
    if (++tick_calls < kTickCallsPerClockCheck) return;
    tick_calls = 0;
    check_quit();
}

void drawing_ticks(size_t calls) {
    if (calls == 0) return;
    if (calls < kTickCallsPerClockCheck - tick_calls) {
        tick_calls += static_cast<unsigned>(calls);
        return;
    }
    // NOTE: one look at the quit state for the calls, as the last of them would take.
    tick_calls = static_cast<unsigned>((tick_calls + calls) % kTickCallsPerClockCheck);
    check_quit();
}

void display_tick() {
    Backend* display = the_backend.get();
    if (display == nullptr || !display->live()) return;
    uint32_t now = display->milliseconds();
    if (now - last_tick_ms < kTickIntervalMs) return;
    last_tick_ms = now;
    present_if_changed();
    quit_while_drawing = false;
    pump_display(*display, 0, drawing_event);
    // NOTE: closing the window while the program draws or reads ends it at once.
    if (quit_while_drawing) throw EndProgram{0};
}

void present_if_changed() {
    Backend* display = the_backend.get();
    if (display == nullptr || (!the_screen.changed && !pointer_dirty)) return;
    Frame frame;
    frame.pixels = the_screen.pixels;
    frame.width = the_screen.width;
    frame.height = the_screen.height;
    for (int i = 0; i < 16; ++i) frame.palette[i] = kStandardPalette[i];
    frame.palette[0] = kStandardPalette[the_screen.background & 15];
    frame.pointer = mouse_pointer_image();
    display->present(frame);
    the_screen.changed = false;
    pointer_dirty = false;
}

void pointer_changed() { pointer_dirty = true; }

void set_window_identity(WindowIdentity identity) { window_identity = std::move(identity); }

const WindowIdentity& current_window_identity() { return window_identity; }

}  // namespace platform
