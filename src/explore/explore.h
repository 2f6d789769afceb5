// The exploration loop over the two domain windows.
#pragma once
#include <cstdint>

#include "explore/mouse_services.h"
#include "geometry/domain_map.h"

// The pointer images: an arrow outside the windows (hot spot (2, 2)), a ring
// with a cross inside them (hot spot (8, 8)).
extern const CursorMask arrow_cursor;
extern const CursorMask crosshair_cursor;

// Polls the mouse until a key is waiting; the key stays unread.
void explore_domains();
// The same loop in steps, for a loop that does more between them: the
// pointer's ranges and image set, then one pass at a time (no key check).
void begin_exploration();
void exploration_pass();
// The screen was drawn again: the marker of a click is gone with it, and the
// panels' texts are to be drawn again.
void forget_exploration_marker();
// Empties a text panel with the pointer hidden; leaves the viewport on the panel, clipping off.
void clear_panel(int16_t left, int16_t top, int16_t right, int16_t bottom);
