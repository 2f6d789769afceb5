// The exploration loop over the two domain windows.
#pragma once
#include <cstdint>

#include "explore/mouse_services.h"
#include "scene/domain_window.h"

// The pointer images: an arrow outside the windows (hot spot (2, 2)), a ring
// with a cross inside them (hot spot (8, 8)).
extern const CursorMask arrow_cursor;
extern const CursorMask crosshair_cursor;

// Polls the mouse until a key is waiting; the key stays unread.
void explore_domains();
// (u, v) of a pixel of a domain window: the inverse of domain_to_pixel, without rounding.
void pixel_to_domain(int16_t x, int16_t y, const DomainBox& box, const DomainRange& range, double& u, double& v);
// Empties a text panel with the pointer hidden; leaves the viewport on the panel, clipping off.
void clear_panel(int16_t left, int16_t top, int16_t right, int16_t bottom);
