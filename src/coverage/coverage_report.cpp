// The coverage figures as JSON and as the summary's lines.
#include "coverage/coverage_report.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdlib>

namespace {

// Both numbers go through coverage_number, so a coordinate that is not finite becomes null and the
// object stays valid JSON.
std::string place(double u, double v) {
    return "{\"u\": " + coverage_number(u) + ", \"v\": " + coverage_number(v) + "}";
}

// Builds the object on a single line so it can serve both as the value of "largest_gap" and as an
// entry of "gaps". The ends carry only (u, v); the middle also carries its point in space.
std::string gap_json(const CoverageGap& gap) {
    return "{\"component\": " + std::to_string(gap.component) + ", \"length\": " + coverage_number(gap.length) +
           ", \"from\": " + place(gap.from_u, gap.from_v) + ", \"to\": " + place(gap.to_u, gap.to_v) +
           ", \"middle\": {\"u\": " + coverage_number(gap.middle_u) + ", \"v\": " + coverage_number(gap.middle_v) +
           ", \"x\": " + coverage_number(gap.middle_x) + ", \"y\": " + coverage_number(gap.middle_y) +
           ", \"z\": " + coverage_number(gap.middle_z) + "}}";
}

// The text starts with its own comma because it is appended after the last member of an entry,
// just before the closing brace. The value is a boolean or the string "partly", so a reader of the
// JSON must accept both types.
const char* covered_json(ComponentCovered covered) {
    switch (covered) {
        case ComponentCovered::all: return ", \"covered\": true";
        case ComponentCovered::partly: return ", \"covered\": \"partly\"";
        case ComponentCovered::none: break;
    }
    // Reached for none through the break, and it also gives a value outside the enumerators a
    // defined result.
    return ", \"covered\": false";
}

// A component's share covered, as the comparison shows it.
std::string covered_text(const ComponentCoverage& c) {
    // Decided by the enum and not by the fraction: a partly covered component with a fraction of
    // 0.0004 shows as "0.0 %", which stays distinct from "missed".
    if (c.covered == ComponentCovered::none) return "missed";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %%", 100 * c.covered_fraction);
    return text;
}

}  // namespace

std::string coverage_number(double value) {
    // JSON has no notation for NaN or infinity.
    if (!std::isfinite(value)) return "null";
    // Negative zero compares equal to 0 as well, so it loses its sign here.
    if (value == 0) return "0";
    // NOTE: the fewest significant digits that read back as the same double
    // (std::to_chars does this too, but not every standard library has it for reals).
    char text[64];
    // 0.25 gives "0.2" with one digit, which reads back as another double, then "0.25" with two,
    // which matches. 100 stops at once as "1e+02", also a valid JSON number. Seventeen digits are
    // enough for any finite IEEE double, so text holds a matching form when the loop ends.
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) break;
    }
    return text;
}

// Members are written in a fixed order, and the optional last one brings its own leading comma, so
// the object closes correctly with or without it.
void write_coverage_json(std::FILE* out, const CoverageFigures& f, const std::string& indent, bool name_covered) {
    const char* in = indent.c_str();
    std::fprintf(out, "%s\"coverage\": {\n", in);
    std::fprintf(out, "%s  \"radius\": %s,\n", in, coverage_number(f.radius).c_str());
    std::fprintf(out, "%s  \"reference_length\": %s,\n", in, coverage_number(f.reference_length).c_str());
    std::fprintf(out, "%s  \"covered_length\": %s,\n", in, coverage_number(f.covered_length).c_str());
    std::fprintf(out, "%s  \"covered_fraction\": %s,\n", in, coverage_number(f.covered_fraction).c_str());
    std::fprintf(out, "%s  \"components\": %d,\n", in, f.components);
    std::fprintf(out, "%s  \"components_covered\": %d,\n", in, f.components_covered);
    std::fprintf(out, "%s  \"components_missed\": %d,\n", in, f.components_missed);
    std::fprintf(out, "%s  \"far_points\": %" PRIu64 ",\n", in, f.far_points);
    // The front gap is the largest because gaps is ordered longest first; it appears again as the
    // first entry of "gaps". The temporary string lives until the end of the full expression, so
    // its c_str() is valid throughout the call.
    std::fprintf(out, "%s  \"largest_gap\": %s,\n", in, f.gaps.empty() ? "null" : gap_json(f.gaps.front()).c_str());
    std::fprintf(out, "%s  \"gaps\": [", in);
    // The comma goes before each entry except the first, so none trails after the last, which JSON
    // would reject.
    for (size_t i = 0; i < f.gaps.size(); ++i)
        std::fprintf(out, "%s\n%s    %s", i == 0 ? "" : ",", in, gap_json(f.gaps[i]).c_str());
    // An empty list closes on the same line as "[]"; otherwise the bracket gets its own line at
    // the key's indent.
    std::fprintf(out, "%s%s],\n", f.gaps.empty() ? "" : "\n  ", f.gaps.empty() ? "" : in);
    std::fprintf(out, "%s  \"component_list\": [", in);
    for (size_t i = 0; i < f.component_list.size(); ++i) {
        const ComponentCoverage& c = f.component_list[i];
        std::fprintf(out, "%s\n%s    {\"length\": %s, \"covered_fraction\": %s, \"u\": [%s, %s], \"v\": [%s, %s]%s}",
                     i == 0 ? "" : ",", in, coverage_number(c.length).c_str(),
                     coverage_number(c.covered_fraction).c_str(), coverage_number(c.umin).c_str(),
                     coverage_number(c.umax).c_str(), coverage_number(c.vmin).c_str(), coverage_number(c.vmax).c_str(),
                     name_covered ? covered_json(c.covered) : "");
    }
    // No comma or line end here, since whether another member follows depends on the subdivision.
    std::fprintf(out, "%s%s]", f.component_list.empty() ? "" : "\n  ", f.component_list.empty() ? "" : in);
    // Tests asked and not the pair count, so a subdivision that was on but gave 0 pairs is still
    // reported.
    if (f.subdivision.asked) {
        std::fprintf(out,
                     ",\n%s  \"subdivision\": {\"pairs\": %" PRId64 ", \"reference_outside_length\": %s, "
                     "\"pairs_without_reference\": %" PRId64 "}",
                     in, f.subdivision.pairs, coverage_number(f.subdivision.reference_outside_length).c_str(),
                     f.subdivision.pairs_without_reference);
    }
    std::fprintf(out, "\n%s}", in);
}

// Figures are rounded for reading, to four significant digits or fixed decimals, so they need not
// match the JSON digit for digit.
void write_coverage_summary(std::FILE* out, const CoverageFigures& f) {
    std::fprintf(out, "Coverage of the intersection within %g: %d component%s, %.4g long\n", f.radius, f.components,
                 f.components == 1 ? "" : "s", f.reference_length);
    std::fprintf(out, "  components  %d covered, %d partly, %d missed\n", f.components_covered, f.components_partly,
                 f.components_missed);
    std::fprintf(out, "  covered     %.4g of %.4g long (%.1f %%)\n", f.covered_length, f.reference_length,
                 100 * f.covered_fraction);
    if (f.gaps.empty()) {
        std::fprintf(out, "  gaps        none\n");
    } else {
        // Only the longest gap is detailed; the count in brackets covers the whole list, this one
        // included.
        const CoverageGap& g = f.gaps.front();
        std::fprintf(out, "  largest gap %.4g long, on component %d (of %zu gap%s in all)\n", g.length, g.component,
                     f.gaps.size(), f.gaps.size() == 1 ? "" : "s");
        std::fprintf(out, "              from (u, v) = (%.4f, %.4f) to (%.4f, %.4f)\n", g.from_u, g.from_v, g.to_u, g.to_v);
        std::fprintf(out, "              halfway at (x, y, z) = (%.4f, %.4f, %.4f)\n", g.middle_x, g.middle_y,
                     g.middle_z);
    }
    std::fprintf(out, "  far points  %" PRIu64 " (passing points farther than %g from the intersection)\n", f.far_points,
                 f.radius);
    if (f.subdivision.asked) {
        std::fprintf(out, "  subdivision %" PRId64 " pairs: %.4g of the length in none of them, %" PRId64
                          " holding none of it\n",
                     f.subdivision.pairs, f.subdivision.reference_outside_length, f.subdivision.pairs_without_reference);
    }
}

void write_coverage_comparison(std::FILE* out, const CoverageFigures& a, const CoverageFigures& b) {
    // Takes finished strings so that numbers, percentages and "none" line up in the same
    // right-aligned columns. Text longer than 14 characters is not cut but pushes the row out of
    // line.
    auto row = [out](const char* label, const std::string& first, const std::string& second) {
        std::fprintf(out, "  %-21s %14s %14s\n", label, first.c_str(), second.c_str());
    };
    // The format must consume exactly one double. With "%.1f %%", a fraction of 0.875 passed as
    // 87.5 gives "87.5 %".
    auto figure = [](const char* format, double value) {
        char text[32];
        std::snprintf(text, sizeof text, format, value);
        return std::string(text);
    };
    row("covered fraction", figure("%.1f %%", 100 * a.covered_fraction), figure("%.1f %%", 100 * b.covered_fraction));
    row("covered length", figure("%.4g", a.covered_length), figure("%.4g", b.covered_length));
    row("components covered", std::to_string(a.components_covered), std::to_string(b.components_covered));
    row("components partly", std::to_string(a.components_partly), std::to_string(b.components_partly));
    row("components missed", std::to_string(a.components_missed), std::to_string(b.components_missed));
    row("largest gap", a.gaps.empty() ? "none" : figure("%.4g", a.gaps.front().length),
        b.gaps.empty() ? "none" : figure("%.4g", b.gaps.front().length));
    row("far points", std::to_string(a.far_points), std::to_string(b.far_points));
    // NOTE: both are made from the same reference; should the lists differ in
    // length, only the components both hold are compared.
    const size_t both = std::min(a.component_list.size(), b.component_list.size());
    // Counts the components listed; it also decides whether the heading or the closing sentence is
    // printed.
    int named = 0;
    for (size_t i = 0; i < both; ++i) {
        const ComponentCoverage& first = a.component_list[i];
        const ComponentCoverage& second = b.component_list[i];
        const bool first_misses = first.covered == ComponentCovered::none;
        // Skips a component when both files miss it or neither does. Partly against none is
        // listed, for example "first 12.5 %, second missed", while all against partly is not.
        if (first_misses == (second.covered == ComponentCovered::none)) continue;
        if (named++ == 0) std::fprintf(out, "  Components that one file covers and the other misses:\n");
        // The number is the position in component_list, counted from 0. Ranges and length are
        // taken from the first file's entry alone, which relies on both lists describing the same
        // reference.
        std::fprintf(out, "    component %zu, u in [%.4f, %.4f], v in [%.4f, %.4f], %.4g long: first %s, second %s\n", i,
                     first.umin, first.umax, first.vmin, first.vmax, first.length, covered_text(first).c_str(),
                     covered_text(second).c_str());
    }
    if (named == 0) std::fprintf(out, "  No component is covered by one file and missed by the other.\n");
}
