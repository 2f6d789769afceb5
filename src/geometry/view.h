// The orthographic 3D view (angles fi, teta) and its mapping to screen pixels
// (scale tam, origin at xcentro, ycentro).
#pragma once
#include <cstdint>

#include "base/extended.h"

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
    Extended x;
    Extended y;
};

// What the view and its pixels depend on: the sines and cosines of fi and
// teta, and tam, xcentro, ycentro. A frame taken once serves calls on any
// thread while the settings stay as they were (the calls without a frame
// take it from the settings, through a cache that only one thread may use).
struct ViewFrame {
    double sin_fi, cos_fi, sin_teta, cos_teta;
    int16_t tam, xcentro, ycentro;
};
ViewFrame view_frame();  // from the settings; one thread only

ViewPoint project_view(double x, double y, double z);
ViewPoint project_view(const ViewFrame& frame, double x, double y, double z);
// The same decided in double arithmetic (base/decided_double.h): true with
// the point bit for bit project_view's, or false when the bound does not
// decide it (then project_view computes it in Extended).
bool project_view_decided(const ViewFrame& frame, double x, double y, double z, ViewPoint& point);
ScreenReal to_screen_real(double h, double k);
ScreenReal to_screen_real(const ViewFrame& frame, double h, double k);
// The pixel of a view-plane point: to_screen_real truncated.
ScreenPoint to_screen(double h, double k);
ScreenPoint to_screen(const ViewFrame& frame, double h, double k);

// The pixel of a view-plane point, and the pixel of its reals plus 1 (each
// coordinate of to_screen_real plus 1 in extended precision, then truncated).
struct ScreenBlock {
    ScreenPoint at;
    ScreenPoint after;
};
// Both decided in double where that provably gives the same, else in extended precision.
ScreenBlock to_screen_block(double h, double k);
ScreenBlock to_screen_block(const ViewFrame& frame, double h, double k);
// The block of a 3D point, to_screen_block of project_view's point, decided
// in double from x, y, z directly: true with block set, or false when the
// bound does not decide it (then the two must be computed).
bool screen_block_decided(const ViewFrame& frame, double x, double y, double z, ScreenBlock& block);
