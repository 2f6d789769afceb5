// The console keyboard and the millisecond pause. Keys arrive as events of
// the backend's pump and wait in a small queue; every wait presents the
// framebuffer when it changed, so the display stays alive.
#include "platform/machine/console.h"

#include <algorithm>

#include "platform/machine/console_internal.h"
#include "platform/machine/mouse_driver_internal.h"
#include "platform/system/quit.h"
#include "platform/output/snapshot.h"
#include "platform/machine/screen.h"
#include "platform/machine/waiting.h"

namespace platform {

// Keys that can wait; further keys are refused until the program reads some.
constexpr int kKeyQueueSize = 64;
// The key that a closed window stands for.
constexpr int kQuitKey = 27;
// How long one poll of kbhit may wait for an event on a live display, and
// one wait of getch. A pump returns as soon as an event comes, so these only
// bound how often an idle program wakes up (about four times a second).
// NOTE: a window needs no wake-up of its own: the backend shows a deferred
// frame within its pump's wait, and a closed window or Ctrl+C arrives as an
// event.
constexpr int kPollWaitMs = 250;
constexpr int kKeyWaitMs = 250;

static int key_queue[kKeyQueueSize];
static int key_head = 0;   // oldest key
static int key_count = 0;
static bool closed = false;
static bool shift_down = false;

static bool key_waiting() { return key_count > 0 || closed; }

static void push_key(int key) {
    if (key_count == kKeyQueueSize) return;
    key_queue[(key_head + key_count) % kKeyQueueSize] = key;
    ++key_count;
}

// The oldest key; a closed window is a key that never runs out.
static int pop_key() {
    if (key_count == 0) return kQuitKey;
    int key = key_queue[key_head];
    key_head = (key_head + 1) % kKeyQueueSize;
    --key_count;
    return key;
}

void console_event(const Event& event) {
    switch (event.type) {
    case Event::Type::key:
        push_key(event.key);
        break;
    case Event::Type::quit:
        // NOTE: a closed window answers every later wait at once, so the
        // program runs to its end without anyone to press a key.
        closed = true;
        break;
    case Event::Type::pointer_move:
        mouse_pointer_moved(event.x, event.y);
        break;
    case Event::Type::button_down:
        mouse_button_changed(event.button, true);
        break;
    case Event::Type::button_up:
        mouse_button_changed(event.button, false);
        break;
    case Event::Type::snapshot:
        snapshot_or_end(event.file);
        break;
    case Event::Type::wheel:
        mouse_wheel_turned(event.notches);
        break;
    case Event::Type::shift:
        shift_down = event.down;
        break;
    }
}

void console_reset() {
    key_head = 0;
    key_count = 0;
    closed = false;
    shift_down = false;
}

bool window_closed() { return closed; }

void pump_display(Backend& display, int wait_ms, EventSink sink) {
    mouse_events_begin();
    display.pump(wait_ms, sink);
}

}  // namespace platform

namespace con {

using platform::backend;

// Every wait first looks at a caught signal, which ends the run.
int kbhit() {
    platform::end_if_quit_signal();
    if (platform::key_waiting()) return 1;
    platform::Backend* display = backend();
    if (display == nullptr) return 0;
    platform::run_wait_hook();
    platform::present_if_changed();
    platform::pump_display(*display, display->live() ? platform::kPollWaitMs : 0, platform::console_event);
    return platform::key_waiting() ? 1 : 0;
}

// Without a display there is no keyboard to wait for: the answer is 0 at once.
int getch() {
    while (!platform::key_waiting()) {
        platform::end_if_quit_signal();
        platform::Backend* display = backend();
        if (display == nullptr) return 0;
        platform::run_wait_hook();
        platform::present_if_changed();
        platform::pump_display(*display, display->live() ? platform::kKeyWaitMs : 0, platform::console_event);
    }
    return platform::pop_key();
}

int shift_held() { return platform::shift_down ? 1 : 0; }

// Headless (and without a display) the pause returns at once; a closed window ends it.
void delay(unsigned milliseconds) {
    platform::end_if_quit_signal();
    platform::Backend* display = backend();
    if (display == nullptr || !display->live()) return;
    uint32_t start = display->milliseconds();
    while (!platform::window_closed()) {
        platform::run_wait_hook();
        platform::present_if_changed();
        uint32_t elapsed = display->milliseconds() - start;
        if (elapsed >= milliseconds) break;
        auto wait = static_cast<int>(std::min<uint32_t>(milliseconds - elapsed, platform::kKeyWaitMs));
        platform::pump_display(*display, wait, platform::console_event);
        display = backend();
        if (display == nullptr) return;
    }
}

}  // namespace con
