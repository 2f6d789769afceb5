// The two fixed surfaces: F, a tube of radius 1 winding five times about a
// ring, and G, the saddle z = (x^2 - y^2) / 15.
#pragma once

using SurfaceFn = double (*)(double u, double v);

double surface_f_x(double u, double v);
double surface_f_y(double u, double v);
double surface_f_z(double u, double v);
double surface_g_x(double u, double v);
double surface_g_y(double u, double v);
double surface_g_z(double u, double v);

// A point of a surface.
struct SurfacePoint {
    double x, y, z;
};

// F(u, v) with each sine and cosine evaluated once; bit for bit surface_f_x, _y, _z.
SurfacePoint surface_f_point(double u, double v);
