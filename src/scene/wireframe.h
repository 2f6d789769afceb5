// Wire-frame drawing of one parametric surface in the 3D view.
#pragma once
#include <cstdint>

#include "geometry/surfaces.h"

// Draws the surface as nu x nv cells over [umin, umax] x [vmin, vmax], four lines a cell,
// dotted while the setting pontilhado is on. Unusable counts or ranges draw no line.
void draw_wireframe(const GridSurface& surface, double umin, double umax, int16_t nu,
                    double vmin, double vmax, int16_t nv, int16_t colour);
