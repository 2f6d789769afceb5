// The exploration loop over the two domain windows.
#pragma once
#include <cstdint>

#include "scene/domain_window.h"

// Polls the mouse until a key is waiting; the key stays unread.
void explore_domains();
void pixel_to_domain(int16_t x, int16_t y, const DomainBox& box, const DomainRange& range, double& u, double& v);
void clear_panel(int16_t left, int16_t top, int16_t right, int16_t bottom);
