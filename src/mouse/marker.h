// The 21-pixel point marker on the 3D view, placed and taken away without redrawing.
#pragma once
#include <cstdint>

void place_marker(double x, double y, double z, int16_t colour);
void restore_marker();
