// Points that failed the check, drawn where the file lists them: at (x, y, z)
// in the 3D view, in light red, as blocks or single pixels like the passing
// points (graf_x). They are kept on top of the passing points: the pixels they
// set are marked on a screen-sized mask and painted again once the point stage
// has ended, so a passing point later in the file does not hide them.
#pragma once

#include "datafiles/intersection_points.h"

// Draws a point that failed and whose listed x, y and z are finite; a point observer.
void draw_rejected_point(const CheckedPoint& point);
// Paints the rejected points' pixels again, over what the stage drew after them.
void redraw_rejected_on_top();
