// The intersection point file: every listed point checked against both
// surfaces, and each that passes drawn in the 3D view and both domain windows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "datafiles/line_scanner.h"
#include "datafiles/point_check.h"

// One point the stage has checked, as its observer sees it.
struct CheckedPoint {
    int64_t line;                     // physical line of the file from 1 (the header is line 1)
    const char* text;                 // the piece as read, line end included; valid during the call
    size_t length;                    // its bytes
    int fields;                       // numbers the piece supplied, 0 to 7 (fewer: carried values)
    const IntersectionPoint* listed;  // the values checked, carried ones included
    PointCheck check;
};
// Called for every point checked, in file order, before the point is drawn.
using PointObserver = void (*)(const CheckedPoint& point);

// What the stage read.
struct PointFileSummary {
    bool header;    // the first line is a header
    int64_t lines;  // physical lines of the file, the header included
};

// Hands every checked point to observer from now on; nullptr for none.
void set_point_observer(PointObserver observer);
// Reads the open data file to its end, draws the points that pass, closes the file.
// A read error ends the program (status 74) after the points read before it are drawn.
PointFileSummary plot_intersection_points(FILE* file, const char* file_name);
