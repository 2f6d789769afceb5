// The point marker: a 7 x 7 ring with a diagonal cross, drawn straight onto
// the 3D view. The colours under its 21 pixels are saved first, so taking it
// away puts the picture back without redrawing anything. One marker only.
#include "explore/marker.h"

#include "base/numbers.h"
#include "config/settings.h"
#include "geometry/view.h"
#include "platform/machine/graphics.h"

const MarkerOffset marker_pattern[kMarkerPixels] = {
    {0, 0},   {1, 1},   {1, -1},  {-1, 1}, {-1, -1},            // centre and inner cross
    {2, 2},   {2, -2},  {-2, 2},  {-2, -2},                     // cross ends, ring corners
    {3, -1},  {3, 0},   {3, 1},   {-3, -1}, {-3, 0}, {-3, 1},   // right and left bars
    {-1, -3}, {0, -3},  {1, -3},  {-1, 3},  {0, 3},  {1, 3},    // top and bottom bars
};

// Module state: the centre of the last marker and the colours it covered.
static int16_t marker_x = 0;
static int16_t marker_y = 0;
static int16_t marker_saved[kMarkerPixels] = {};

namespace {

// The whole screen as the viewport, clipping off. Pattern pixels off the
// screen are left to the graphics library: getpixel reads 0 there and
// putpixel sets nothing, so no write ever leaves the screen.
void whole_screen_viewport() { gfx::setviewport(0, 0, gfx::getmaxx(), gfx::getmaxy(), 0); }

int16_t pixel_x(int i) { return wrap16(marker_x + marker_pattern[i].dx); }
int16_t pixel_y(int i) { return wrap16(marker_y + marker_pattern[i].dy); }

}  // namespace

// Saves the 21 pixels under the marker at the point's screen position, then draws it.
void place_marker(double x, double y, double z, int16_t colour) {
    whole_screen_viewport();
    const ViewPoint view = project_view(x, y, z);
    const ScreenPoint centre = to_screen(view.h, view.k);
    marker_x = centre.sx;
    marker_y = centre.sy;
    // Every pixel is read before the first one is drawn.
    for (int i = 0; i < kMarkerPixels; ++i)
        marker_saved[i] = static_cast<int16_t>(gfx::getpixel(pixel_x(i), pixel_y(i)));
    for (int i = 0; i < kMarkerPixels; ++i) gfx::putpixel(pixel_x(i), pixel_y(i), colour);
}

// Puts back the colours saved by the last place_marker; centre and colours stay.
void restore_marker() {
    whole_screen_viewport();
    for (int i = 0; i < kMarkerPixels; ++i) gfx::putpixel(pixel_x(i), pixel_y(i), marker_saved[i]);
}

void reset_marker() {
    marker_x = 0;
    marker_y = 0;
    for (int16_t& saved : marker_saved) saved = 0;
}

MarkerState marker_state() {
    MarkerState state;
    state.x = marker_x;
    state.y = marker_y;
    for (int i = 0; i < kMarkerPixels; ++i) state.saved[i] = marker_saved[i];
    return state;
}
