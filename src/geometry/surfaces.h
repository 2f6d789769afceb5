// The two fixed surfaces: F, a tube of radius 1 winding five times about a
// ring, and G, the saddle z = (x^2 - y^2) / 15.
#pragma once
#include <cstdint>
#include <cstring>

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

// What a point of a surface needs from u alone (a grid row) and from v alone
// (a grid column), so that a grid evaluates each sine and cosine once a row
// or once a column. G needs only u and v.
struct SurfaceRowTerms {
    double u, cos_u, sin_u, cos_5u, sin_5u;
};
struct SurfaceColumnTerms {
    double v, cos_v, sin_v;
};

SurfaceRowTerms surface_f_row_terms(double u);
SurfaceColumnTerms surface_f_column_terms(double v);
// F from its row and column terms; bit for bit surface_f_point(row.u, column.v).
SurfacePoint surface_f_from_terms(const SurfaceRowTerms& row, const SurfaceColumnTerms& column);
// The same point, and G's z, decided in double arithmetic (base/decided_double.h):
// true with the result bit for bit the Extended formula's, or false when the
// bound does not decide it (then the formula must be computed).
bool surface_f_decided(const SurfaceRowTerms& row, const SurfaceColumnTerms& column, SurfacePoint& point);
bool surface_g_z_decided(double u, double v, double& z);
// 5u rounded to double as F hands it to sin and cos (Extended 5 times u), decided likewise.
bool five_u_decided(double u, double& w);
SurfaceRowTerms surface_g_row_terms(double u);
SurfaceColumnTerms surface_g_column_terms(double v);
// G from its row and column terms; bit for bit surface_g_x, _y, _z of (row.u, column.v).
SurfacePoint surface_g_from_terms(const SurfaceRowTerms& row, const SurfaceColumnTerms& column);

// F at points that often share their u, as a file listing the points row by
// row gives them: the row terms of the last u are kept and used again while u
// keeps the same bits. They are pure functions of u, so each point is bit for
// bit surface_f_point(u, v). One per thread.
class SurfaceFMemo {
public:
    SurfacePoint point(double u, double v) {
        uint64_t bits = 0;
        std::memcpy(&bits, &u, sizeof bits);
        if (!valid_ || bits != bits_) {
            row_ = surface_f_row_terms(u);
            bits_ = bits;
            valid_ = true;
        }
        return surface_f_from_terms(row_, surface_f_column_terms(v));
    }

private:
    SurfaceRowTerms row_{};
    uint64_t bits_ = 0;
    bool valid_ = false;
};

// A surface as a grid evaluates it: the terms of a row, of a column, and the
// point they give.
struct GridSurface {
    SurfaceRowTerms (*row_terms)(double u);
    SurfaceColumnTerms (*column_terms)(double v);
    SurfacePoint (*point)(const SurfaceRowTerms& row, const SurfaceColumnTerms& column);
};
extern const GridSurface grid_surface_f;
extern const GridSurface grid_surface_g;
