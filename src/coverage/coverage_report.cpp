// The coverage figures as JSON and as the summary's lines.
#include "coverage/coverage_report.h"

#include <cinttypes>
#include <cmath>
#include <cstdlib>

namespace {

std::string place(double u, double v) {
    return "{\"u\": " + coverage_number(u) + ", \"v\": " + coverage_number(v) + "}";
}

std::string gap_json(const CoverageGap& gap) {
    return "{\"component\": " + std::to_string(gap.component) + ", \"length\": " + coverage_number(gap.length) +
           ", \"from\": " + place(gap.from_u, gap.from_v) + ", \"to\": " + place(gap.to_u, gap.to_v) +
           ", \"middle\": {\"u\": " + coverage_number(gap.middle_u) + ", \"v\": " + coverage_number(gap.middle_v) +
           ", \"x\": " + coverage_number(gap.middle_x) + ", \"y\": " + coverage_number(gap.middle_y) +
           ", \"z\": " + coverage_number(gap.middle_z) + "}}";
}

}  // namespace

std::string coverage_number(double value) {
    if (!std::isfinite(value)) return "null";
    if (value == 0) return "0";
    // NOTE: the fewest significant digits that read back as the same double
    // (std::to_chars does this too, but not every standard library has it for reals).
    char text[64];
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) break;
    }
    return text;
}

void write_coverage_json(std::FILE* out, const CoverageFigures& f) {
    std::fprintf(out, "  \"coverage\": {\n");
    std::fprintf(out, "    \"radius\": %s,\n", coverage_number(f.radius).c_str());
    std::fprintf(out, "    \"reference_length\": %s,\n", coverage_number(f.reference_length).c_str());
    std::fprintf(out, "    \"covered_length\": %s,\n", coverage_number(f.covered_length).c_str());
    std::fprintf(out, "    \"covered_fraction\": %s,\n", coverage_number(f.covered_fraction).c_str());
    std::fprintf(out, "    \"components\": %d,\n", f.components);
    std::fprintf(out, "    \"components_covered\": %d,\n", f.components_covered);
    std::fprintf(out, "    \"components_missed\": %d,\n", f.components_missed);
    std::fprintf(out, "    \"far_points\": %" PRIu64 ",\n", f.far_points);
    std::fprintf(out, "    \"largest_gap\": %s,\n", f.gaps.empty() ? "null" : gap_json(f.gaps.front()).c_str());
    std::fprintf(out, "    \"gaps\": [");
    for (size_t i = 0; i < f.gaps.size(); ++i)
        std::fprintf(out, "%s\n      %s", i == 0 ? "" : ",", gap_json(f.gaps[i]).c_str());
    std::fprintf(out, "%s],\n", f.gaps.empty() ? "" : "\n    ");
    std::fprintf(out, "    \"component_list\": [");
    for (size_t i = 0; i < f.component_list.size(); ++i) {
        const ComponentCoverage& c = f.component_list[i];
        std::fprintf(out, "%s\n      {\"length\": %s, \"covered_fraction\": %s, \"u\": [%s, %s], \"v\": [%s, %s]}",
                     i == 0 ? "" : ",", coverage_number(c.length).c_str(), coverage_number(c.covered_fraction).c_str(),
                     coverage_number(c.umin).c_str(), coverage_number(c.umax).c_str(),
                     coverage_number(c.vmin).c_str(), coverage_number(c.vmax).c_str());
    }
    std::fprintf(out, "%s]", f.component_list.empty() ? "" : "\n    ");
    if (f.subdivision.asked) {
        std::fprintf(out,
                     ",\n    \"subdivision\": {\"pairs\": %" PRId64 ", \"reference_outside_length\": %s, "
                     "\"pairs_without_reference\": %" PRId64 "}",
                     f.subdivision.pairs, coverage_number(f.subdivision.reference_outside_length).c_str(),
                     f.subdivision.pairs_without_reference);
    }
    std::fprintf(out, "\n  }");
}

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
