// The colours of the points by their distance, and their legend.
#include "scene/distance_colours.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "base/extended.h"
#include "platform/machine/graphics.h"

namespace {

const DistanceBin kBins[kDistanceBins] = {
    {9, "< 1e-10"},          // light blue
    {11, "[1e-10, 1e-8)"},   // light cyan
    {10, "[1e-8, 1e-6)"},    // light green
    {14, "[1e-6, 1e-4)"},    // yellow
    {13, "[1e-4, 1e-2)"},    // light magenta
    {7, ">= 1e-2"},          // light grey
};
constexpr const char* kLegendTitle = "max(dF,dG)";

constexpr int kRowHeight = 10;
constexpr int kSwatch = 6;        // the colour square's side
constexpr int kTextColumn = 10;   // the range's left edge, from the square's
constexpr int kMargin = 4;        // from the screen's right and bottom edges
constexpr int kLongestLabel = 13; // characters of the longest row
constexpr int16_t kTitleColour = 7;

bool in_use = false;

// The lower bounds of bins 1 .. 5: the smallest Extended not below 10^-k,
// k = 10, 8, 6, 4, 2, so that d >= bound is exactly d >= 10^-k.
struct Bounds {
    Extended lower[kDistanceBins - 1];
    Bounds() {
        for (int bin = 1; bin < kDistanceBins; ++bin) lower[bin - 1] = extended_at_or_above_tenth_power(12 - 2 * bin);
    }
};

// NOTE: made before main, so the threads that colour points only read it.
const Bounds kBounds;

}  // namespace

const DistanceBin& distance_bin(int bin) { return kBins[bin < 0 ? 0 : bin >= kDistanceBins ? kDistanceBins - 1 : bin]; }

int distance_bin_of(Extended distance) {
    if (extended_isnan(distance)) return kDistanceBins - 1;
    int bin = 0;
    while (bin < kDistanceBins - 1 && distance >= kBounds.lower[bin]) ++bin;
    return bin;
}

int16_t distance_colour(Extended distance_f, Extended distance_g) {
    // A NaN is the larger (it never passes, so this is a guard).
    const Extended larger = (distance_f > distance_g || extended_isnan(distance_f)) ? distance_f : distance_g;
    return kBins[distance_bin_of(larger)].colour;
}

void use_distance_colours(bool on) { in_use = on; }

bool distance_colours_in_use() { return in_use; }

LegendBox distance_legend_box() {
    const int right = gfx::getmaxx() - kMargin;
    const int bottom = gfx::getmaxy() - kMargin;
    const int width = kTextColumn + kLongestLabel * 8;
    const int height = (kDistanceBins + 1) * kRowHeight - 2;
    return {static_cast<int16_t>(right - width + 1), static_cast<int16_t>(bottom - height + 1),
            static_cast<int16_t>(right), static_cast<int16_t>(bottom)};
}

void draw_distance_legend() {
    const gfx::ViewportSettings saved = gfx::getviewsettings();
    const int colour = gfx::getcolor();
    gfx::setviewport(0, 0, gfx::getmaxx(), gfx::getmaxy(), 1);
    const LegendBox box = distance_legend_box();
    gfx::setcolor(kTitleColour);
    gfx::outtextxy(box.left, box.top, kLegendTitle);
    for (int bin = 0; bin < kDistanceBins; ++bin) {
        const int top = box.top + (bin + 1) * kRowHeight;
        const DistanceBin& b = kBins[bin];
        for (int y = 0; y < kSwatch; ++y)
            for (int x = 0; x < kSwatch; ++x) gfx::putpixel(box.left + x, top + 1 + y, b.colour);
        gfx::setcolor(b.colour);
        gfx::outtextxy(box.left + kTextColumn, top, b.label);
    }
    gfx::setviewport(saved.left, saved.top, saved.right, saved.bottom, saved.clip);
    gfx::setcolor(colour);
}
