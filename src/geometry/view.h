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

// The reals xcentro + tam*h and ycentro - tam*k, before truncation.
struct ScreenReal {
    long double x;
    long double y;
};

ViewPoint project_view(double x, double y, double z);
ScreenReal to_screen_real(double h, double k);
// The pixel of a view-plane point: to_screen_real truncated.
ScreenPoint to_screen(double h, double k);
