// The orthographic 3D view (angles fi, teta) and its mapping to screen pixels
// (scale tam, origin at xcentro, ycentro).
#pragma once
#include <cstdint>

struct ViewPoint {
    double h;  // horizontal view-plane coordinate, growing to the right
    double k;  // vertical view-plane coordinate, growing upward
};

struct ScreenPoint {
    int16_t sx;  // column
    int16_t sy;  // row
};

ViewPoint project_view(double x, double y, double z);
ScreenPoint to_screen(double h, double k);
// Sets the one pixel of a 3D point.
void plot_point(double x, double y, double z, int16_t colour);
// Sets a 2 x 2 block of pixels at a 3D point.
void plot_block(double x, double y, double z, int16_t colour);
