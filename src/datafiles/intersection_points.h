// The intersection point file: every listed point checked against both
// surfaces, and each that passes drawn in the 3D view and both domain windows.
#pragma once
#include <cstdint>
#include <cstdio>

// One data line's fields, single precision as the scanner stores them.
struct IntersectionPoint {
    float x, y, z;  // the point in space
    float uF, vF;   // its parameters on F
    float uG, vG;   // its parameters on G
};

// A point of a surface.
struct SurfacePoint {
    double x, y, z;
};

// Reads the open data file to its end, draws the points that pass, closes the file.
void plot_intersection_points(FILE* file, const char* file_name);
// 1 when the point lies within 0.1 of F(uF, vF) and of G(uG, vG) in every coordinate.
int16_t check_intersection_point(double x, double y, double z, double uF, double vF, double uG, double vG);
// The same check with F(uF, vF) already evaluated (by surface_f_point).
int16_t check_against_surfaces(double x, double y, double z, const SurfacePoint& f, double uG, double vG);
// F(u, v) with each sine and cosine evaluated once; bit for bit surface_f_x, _y, _z.
SurfacePoint surface_f_point(double u, double v);
// Scans "(%f %f %f) (%f %f) (%f %f)" as the standard scanner does, writing only the
// fields it converts, in order; returns their count, or -1 when the line ends
// before the first field (the standard scanner's EOF).
int scan_point_line(const char* line, IntersectionPoint& point);
