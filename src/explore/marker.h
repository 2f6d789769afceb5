// The 21-pixel point marker on the 3D view, placed and taken away without redrawing.
#pragma once
#include <cstdint>

constexpr int kMarkerPixels = 21;

struct MarkerOffset {
    int16_t dx;  // to the right of the centre
    int16_t dy;  // below the centre
};

// The marker's pixels as offsets from its centre, in the order they are saved, drawn and restored.
extern const MarkerOffset marker_pattern[kMarkerPixels];

// Saves the pixels under the marker at the point's screen position, then draws it in colour.
void place_marker(double x, double y, double z, int16_t colour);
// Puts back the colours saved by the last place_marker.
void restore_marker();

// For tests: the module state as at program start (centre (0, 0), saved colours 0).
void reset_marker();
// For tests: the current centre and saved colours.
struct MarkerState {
    int16_t x, y;
    int16_t saved[kMarkerPixels];
};
MarkerState marker_state();
