// The point inspector: which kept point the pointer is on, what the status
// line says of it, the record printed when it is pinned, and the worst point.
#pragma once
#include <cstdint>
#include <string>

#include "base/extended.h"
#include "interactive/kept_points.h"

// Pixels around the pointer in which a point is found.
constexpr int kInspectRadius = 3;

// The distances of a kept point: to F(uF, vF) and to G(uG, vG) as the check
// takes them, and between F(uF, vF) and G(uG, vG) (the largest coordinate
// difference).
struct PointDistances {
    Extended f, g, fg;
};
PointDistances point_distances(const KeptPoint& point);

// The passing point shown nearest to screen pixel (x, y), within
// kInspectRadius pixels (the one drawn on top at that pixel; among pixels
// equally near, the point drawn later), or -1.
int64_t point_near(int x, int y);
// The passing point with the largest max(distance_f, distance_g), the first
// such in file order; -1 when none passed.
int64_t worst_point();

// The status line: line number, (x, y, z) and the three distances.
std::string point_status_text(const KeptPoint& point);
// The record: line x y z uF vF uG vG distance_f distance_g distance_fg,
// tab-separated (values to 9 significant digits, as they were read;
// distances to 17), without a line end.
std::string point_record(const KeptPoint& point);
