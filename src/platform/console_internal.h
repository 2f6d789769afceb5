// Platform-internal side of the console: where the events of a pump go.
#pragma once
#include "platform/backend.h"

namespace platform {

// Takes one event of a pump: keys are queued, pointer events go to the mouse
// driver, a snapshot request writes the screen, quit counts as a key.
void console_event(const Event& event);
// Empties the key queue and forgets a closed window (graphics starting again).
void console_reset();
// True once the window has been closed.
bool window_closed();

}  // namespace platform
