// The check of a listed intersection point against both surfaces.
#pragma once
#include <cstdint>

#include "geometry/surfaces.h"

// 1 when the point lies within 0.1 of F(uF, vF) and of G(uG, vG) in every coordinate.
int16_t check_intersection_point(double x, double y, double z, double uF, double vF, double uG, double vG);
// The same check with F(uF, vF) already evaluated (by surface_f_point).
int16_t check_against_surfaces(double x, double y, double z, const SurfacePoint& f, double uG, double vG);
