// The compare file goes through the same point stage as the data file; only
// the colours its points are drawn in differ, for as long as it is read.
#include "datafiles/compare_points.h"

#include "config/settings.h"
#include "scene/distance_colours.h"

namespace {

// Sets the colours of the intersection points (3D view, F's and G's domain
// windows) for its lifetime, and gives the settings' back after.
// NOTE: a domain window's caption is drawn with the first point drawn in the
// window; when the data file drew none there, the compare file's first point
// draws it, in that point's colour, as it always takes the first point's.
class PointColours {
public:
    explicit PointColours(int16_t colour)
        : inter_(settings.cor_inter), domain_f_(settings.cor_domf), domain_g_(settings.cor_domg) {
        settings.cor_inter = settings.cor_domf = settings.cor_domg = colour;
    }
    ~PointColours() {
        settings.cor_inter = inter_;
        settings.cor_domf = domain_f_;
        settings.cor_domg = domain_g_;
    }
    PointColours(const PointColours&) = delete;
    PointColours& operator=(const PointColours&) = delete;

private:
    int16_t inter_, domain_f_, domain_g_;
};

// For its lifetime the compare file's points are in one colour whatever their
// distances (the stage takes the setting when it starts), as before after.
class OneColour {
public:
    OneColour() : distance_colours_(distance_colours_in_use()) { use_distance_colours(false); }
    ~OneColour() { use_distance_colours(distance_colours_); }
    OneColour(const OneColour&) = delete;
    OneColour& operator=(const OneColour&) = delete;

private:
    bool distance_colours_;
};

}  // namespace

PointFileSummary plot_compare_points(FILE* file, const char* file_name, const PointStageOptions& options) {
    PointStageOptions once = options;
    once.follow = false;
    const OneColour one_colour;
    const PointColours green(kComparePointColour);
    return plot_intersection_points(file, file_name, once);
}
