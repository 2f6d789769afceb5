// The intersection point file: every listed point checked against both
// surfaces, and each that passes drawn in the 3D view and both domain windows.
#pragma once
#include <cstdint>
#include <cstdio>

// Reads the open data file to its end, draws the points that pass, closes the file.
void plot_intersection_points(FILE* file, const char* file_name);
