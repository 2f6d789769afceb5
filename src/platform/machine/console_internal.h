// Platform-internal side of the console: where the events of a pump go.
#pragma once
#include "platform/display/backend.h"

namespace platform {

// Takes one event of a pump: keys are queued, pointer events go to the mouse
// driver, a snapshot request writes the screen, quit counts as a key.
void console_event(const Event& event);
// Empties the key queue and forgets a closed window (graphics starting again).
void console_reset();
// One pump of the display: a new batch of events for the mouse driver, then
// the backend's pump. Every pump of the program goes through here.
void pump_display(Backend& display, int wait_ms, EventSink sink);
// True once the window has been closed.
bool window_closed();

}  // namespace platform
