// Platform-internal side of the mouse driver: what the backends' events do to
// it, and the pointer image that present shows.
#pragma once
#include "platform/display/backend.h"

namespace platform {

// Puts the driver in its reset state (pointer hidden and centred, ranges the
// whole screen, default image, no presses) without answering anything.
void mouse_driver_start();
// The pointer moved to screen pixel (x, y); the driver limits it to its ranges.
void mouse_pointer_moved(int x, int y);
// A button went down or up at the pointer's position; a down counts as a press.
void mouse_button_changed(MouseButton button, bool down);
// The wheel turned by notches (positive away from the user).
void mouse_wheel_turned(int notches);
// A new batch of events begins (each pump of the backend is one): presses that
// a status read has already reported no longer read as "down" once released.
void mouse_events_begin();
// The pointer as it should be shown now.
PointerImage mouse_pointer_image();

}  // namespace platform
