// The point inspector's look-ups and texts.
#include "interactive/inspector.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "base/extended.h"
#include "datafiles/point_check.h"
#include "geometry/surfaces.h"
#include "interactive/redraw.h"

namespace {

// The larger of two; NaN when either is.
Extended largest(Extended a, Extended b) { return (a > b || extended_isnan(a)) ? a : b; }

std::string distance_text(Extended distance) {
    // A NaN is spelled out here because printf may write it with a sign, as "-nan".
    if (extended_isnan(distance)) return "nan";
    char text[64];
    std::snprintf(text, sizeof text, "%.17Lg", printable(distance));
    return text;
}

}  // namespace

// A kept point stores only its listed values and line, so the distances are computed anew on each
// call, from F evaluated at the listed (uF, vF).
PointDistances point_distances(const KeptPoint& point) {
    const IntersectionPoint& p = point.listed;
    const SurfacePoint f = surface_f_point(p.uF, p.vF);
    const PointCheck check = check_point(p.x, p.y, p.z, f, p.uG, p.vG);
    return {check.distance_f, check.distance_g, check.distance_fg};
}

// Asks point_shown_at about the pixels around the pointer instead of going through the points, so
// it answers from the last redraw and its cost does not grow with their number. Pixels off the
// screen give -1 and need no clipping here.
int64_t point_near(int x, int y) {
    // Squared distances keep the test in integers: with radius 3 the limit is 9, so offset (2, 2)
    // at 8 counts and (3, 1) at 10 does not.
    constexpr int kLimit = kInspectRadius * kInspectRadius;
    int64_t found = -1;
    int found_distance = 0;
    for (int dy = -kInspectRadius; dy <= kInspectRadius; ++dy) {
        for (int dx = -kInspectRadius; dx <= kInspectRadius; ++dx) {
            const int distance = dx * dx + dy * dy;
            if (distance > kLimit || (found >= 0 && distance > found_distance)) continue;
            const int64_t point = point_shown_at(x + dx, y + dy);
            if (point < 0) continue;
            // Farther pixels were skipped above, so the index decides only between equal
            // distances.
            if (found < 0 || distance < found_distance || point > found) {
                found = point;
                found_distance = distance;
            }
        }
    }
    return found;
}

// Runs the check on every passing point, so its time grows with their number.
int64_t worst_point() {
    const KeptPoints& points = kept_passing_points();
    int64_t worst = -1;
    Extended worst_distance = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const PointDistances d = point_distances(points[i]);
        const Extended distance = largest(d.f, d.g);
        // Strictly larger: the first of equal ones stays.
        if (worst < 0 || distance > worst_distance) {
            worst = static_cast<int64_t>(i);
            worst_distance = distance;
        }
    }
    return worst;
}

// StatusLine::show cuts the text at the screen's width, so the distances at the end are lost
// first.
std::string point_status_text(const KeptPoint& point) {
    const IntersectionPoint& p = point.listed;
    const PointDistances d = point_distances(point);
    char text[256];
    std::snprintf(text, sizeof text, "line %" PRId64 "  (%.6g %.6g %.6g)  dF %.3Lg  dG %.3Lg  dFG %.3Lg", point.line,
                  p.x, p.y, p.z, printable(d.f), printable(d.g), printable(d.fg));
    return text;
}

std::string point_record(const KeptPoint& point) {
    const IntersectionPoint& p = point.listed;
    const PointDistances d = point_distances(point);
    char text[512];
    std::snprintf(text, sizeof text, "%" PRId64 "\t%.9g\t%.9g\t%.9g\t%.9g\t%.9g\t%.9g\t%.9g\t", point.line, p.x, p.y,
                  p.z, p.uF, p.vF, p.uG, p.vG);
    // The text already ends in a tab, so dF follows directly.
    return text + distance_text(d.f) + "\t" + distance_text(d.g) + "\t" + distance_text(d.fg);
}
