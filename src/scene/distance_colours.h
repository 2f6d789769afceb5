// Colouring the points that pass by the decade of their larger distance
// max(dF, dG), and the legend of those colours in the lower right corner of
// the screen, where the default view draws nothing.
//
// The decades are those of the real numbers: a distance d lies in
// [10^-k, 10^-(k-2)) when d >= 10^-k exactly, found by comparing the extended
// distance with the smallest Extended not below 10^-k (the check report's
// decades are cut at the same bounds, so its counts and the colours agree).
// The double nearest 10^-6 lies just below 10^-6, so a distance equal to it
// takes the colour below; the Extended next to 10^-6 from above takes the
// colour of [1e-6, 1e-4).
#pragma once
#include <cstdint>

#include "base/extended.h"

// The colour of the points that failed the check, where they are shown.
constexpr int16_t kRejectedPointColour = 12;  // light red

// The colour bins, from the smallest distances up.
constexpr int kDistanceBins = 6;
struct DistanceBin {
    int16_t colour;
    const char* label;  // the range, in the program's font (ASCII)
};
const DistanceBin& distance_bin(int bin);  // 0 .. kDistanceBins - 1

// The bin of a distance (0 and every distance below 1e-10: bin 0). A NaN,
// which never passes the check, takes the last bin. Any thread.
int distance_bin_of(Extended distance);
// The colour of a passing point with these distances to F and to G. Any thread.
int16_t distance_colour(Extended distance_f, Extended distance_g);

// Points are coloured by their distance from now on (or no more).
void use_distance_colours(bool on);
bool distance_colours_in_use();

// The legend's place on the screen in force (whole-screen coordinates, edges included).
struct LegendBox {
    int16_t left, top, right, bottom;
};
LegendBox distance_legend_box();
// Draws the legend: a title, then each bin's colour as a 6 x 6 square and its
// range in that colour. Draws only pixels and text, in the whole screen, and
// leaves the viewport and the colour as they were.
void draw_distance_legend();
