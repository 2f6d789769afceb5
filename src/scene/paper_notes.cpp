// The captions and the legend of a figure for print.
#include "scene/paper_notes.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "config/settings.h"
#include "scene/distance_colours.h"

namespace {

constexpr int16_t kCaptionRise = 10;  // the screen's caption stands this far above its window

// A bound as a person writes it: a multiple of π (within 1e-9) as such, else
// six significant digits; the minus sign is the typographic one.
std::string bound_text(double value) {
    const double turns = value / std::numbers::pi;
    const double k = std::round(turns);
    std::string text;
    if (std::isfinite(value) && value != 0 && std::fabs(k) <= 4 && k != 0 && std::fabs(turns - k) < 1e-9) {
        const int whole = static_cast<int>(std::fabs(k));
        text = (whole == 1 ? std::string() : std::to_string(whole)) + "\u03C0";
        if (k < 0) text = "-" + text;
    } else {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.6g", value);
        text = buf;
    }
    if (!text.empty() && text[0] == '-') text = "\u2212" + text.substr(1);
    return text;
}

platform::PaperCaption caption_of(int16_t a, int16_t b, int16_t c, int16_t d, double umin, double umax, double vmin,
                                  double vmax) {
    platform::PaperCaption caption;
    caption.left = a;
    caption.top = b;
    caption.right = c;
    caption.bottom = d;
    caption.title_left = a;
    caption.title_top = static_cast<int16_t>(b - kCaptionRise);
    caption.lines = {range_text("u", umin, umax), range_text("v", vmin, vmax)};
    return caption;
}

using Entry = platform::PaperLegendEntry;
using Swatch = platform::PaperLegendEntry::Swatch;

// A row for something drawn in colour. NOTE: lines in colour 0 (the
// background) are in the figure, in a colour of their own; points in it are not.
void add_entry(std::vector<Entry>& legend, Swatch swatch, int16_t colour, const std::string& label) {
    if ((colour & 15) == 0 && swatch == Swatch::point) return;
    legend.push_back({swatch, static_cast<uint8_t>(colour & 15), label});
}

}  // namespace

std::string range_text(const char* name, double low, double high) {
    return std::string(name) + " \u2208 [" + bound_text(low) + ", " + bound_text(high) + "]";
}

platform::PaperNotes paper_notes(const PaperContent& content) {
    const Settings& s = settings;
    platform::PaperNotes notes;
    notes.captions.push_back(caption_of(s.a_domf, s.b_domf, s.c_domf, s.d_domf, s.uminf, s.umaxf, s.vminf, s.vmaxf));
    notes.captions.push_back(caption_of(s.a_domg, s.b_domg, s.c_domg, s.d_domg, s.uming, s.umaxg, s.vming, s.vmaxg));
    std::vector<Entry>& legend = notes.legend;
    add_entry(legend, Swatch::line, s.cor_graf1, "surface F");
    add_entry(legend, Swatch::line, s.cor_graf2, "surface G");
    if (content.distance_colours) {
        legend.push_back({Swatch::none, 0, "points by max(dF, dG):"});
        for (int bin = 0; bin < kDistanceBins; ++bin)
            add_entry(legend, Swatch::point, distance_bin(bin).colour, distance_bin(bin).label);
    } else {
        add_entry(legend, Swatch::point, s.cor_inter, "intersection points");
    }
    if (content.rejected) add_entry(legend, Swatch::point, kRejectedPointColour, "points that failed the check");
    // The missed samples are drawn in white (15), as on the screen.
    if (content.missed) add_entry(legend, Swatch::point, 15, "true curve no point covers");
    if (s.x_subdiv != 0) add_entry(legend, Swatch::point, s.xcor, "subdivision cells");
    return notes;
}
