// The intersection point file: every listed point checked against both
// surfaces, and each that passes drawn in the 3D view and both domain windows.
#pragma once
#include <cstdint>
#include <cstdio>

// Reads the open data file to its end, draws the points that pass, closes the file.
void plot_intersection_points(FILE* file, const char* file_name);
// 1 when the point lies within 0.1 of F(uF, vF) and of G(uG, vG) in every coordinate.
int16_t check_intersection_point(double x, double y, double z, double uF, double vF, double uG, double vG);
