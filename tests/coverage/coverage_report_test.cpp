// Numbers of the coverage member of the JSON report: the shortest text that
// reads back as the same double, null for what JSON cannot hold; and the
// components two files' coverages are compared by.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "coverage/coverage_report.h"

namespace {

TEST(CoverageNumber, IsTheShortestTextOfTheSameDouble) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0.1, "0.1"},
        {1, "1"},
        {0, "0"},
        {-0.0, "0"},
        {51.64345463889768, "51.64345463889768"},
        {1.0 / 3, "0.3333333333333333"},
        {-3.141592653589793, "-3.141592653589793"},
        {1e-300, "1e-300"},
        {5e-324, "5e-324"},  // the smallest subnormal
        {HUGE_VAL, "null"},
        {std::numeric_limits<double>::quiet_NaN(), "null"},
    };
    for (const Case& c : cases) {
        const std::string text = coverage_number(c.value);
        EXPECT_EQ(text, c.text) << c.value;
        if (std::isfinite(c.value)) {
            EXPECT_EQ(std::strtod(text.c_str(), nullptr), c.value);
        }
    }
}

// The figures of a reference whose components are covered as states says.
CoverageFigures covering(const std::vector<ComponentCovered>& states) {
    CoverageFigures figures;
    double u = 0;
    for (ComponentCovered state : states) {
        const double fraction = state == ComponentCovered::all ? 1 : state == ComponentCovered::none ? 0 : 0.25;
        figures.component_list.push_back({2, fraction, u, u + 0.5, -1, 1, state});
        u += 1;
    }
    return figures;
}

// What write_coverage_comparison writes after its table: the components it names.
std::string named_components(const CoverageFigures& first, const CoverageFigures& second) {
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    write_coverage_comparison(out, first, second);
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text.substr(text.find("\n  far points") + 1).substr(text.substr(text.find("\n  far points") + 1).find('\n') + 1);
}

TEST(CoverageComparison, NamesTheComponentsOneFileCoversAtAllAndTheOtherMisses) {
    using C = ComponentCovered;
    const std::string none = "  No component is covered by one file and missed by the other.\n";
    const std::string heading = "  Components that one file covers and the other misses:\n";
    struct Case {
        std::vector<C> first, second;
        std::string named;
    };
    const Case cases[] = {
        // Partly covered counts as covered; covered by both or by neither is not named.
        {{C::all, C::partly, C::none, C::none}, {C::all, C::none, C::partly, C::none},
         heading + "    component 1, u in [1.0000, 1.5000], v in [-1.0000, 1.0000], 2 long: first 25.0 %, second missed\n" +
             "    component 2, u in [2.0000, 2.5000], v in [-1.0000, 1.0000], 2 long: first missed, second 25.0 %\n"},
        {{C::all, C::partly}, {C::partly, C::all}, none},
        {{C::none}, {C::none}, none},
        {{}, {}, none},
        // Lists of different lengths: only the components both hold.
        {{C::all, C::all}, {C::none}, heading +
             "    component 0, u in [0.0000, 0.5000], v in [-1.0000, 1.0000], 2 long: first 100.0 %, second missed\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(named_components(covering(c.first), covering(c.second)), c.named);
}

TEST(CoverageComparison, TheJsonSaysWhetherEachComponentIsCoveredOnlyWhenAsked) {
    const CoverageFigures figures = covering({ComponentCovered::all, ComponentCovered::partly, ComponentCovered::none});
    auto written = [&](const std::string& indent, bool name_covered) {
        char* buffer = nullptr;
        size_t size = 0;
        std::FILE* out = open_memstream(&buffer, &size);
        write_coverage_json(out, figures, indent, name_covered);
        std::fclose(out);
        std::string text(buffer, size);
        std::free(buffer);
        return text;
    };
    const std::string named = written("    ", true);
    EXPECT_NE(named.find("\"u\": [0, 0.5], \"v\": [-1, 1], \"covered\": true}"), std::string::npos) << named;
    EXPECT_NE(named.find("\"u\": [1, 1.5], \"v\": [-1, 1], \"covered\": \"partly\"}"), std::string::npos) << named;
    EXPECT_NE(named.find("\"u\": [2, 2.5], \"v\": [-1, 1], \"covered\": false}"), std::string::npos) << named;
    EXPECT_EQ(written("  ", false).find("\"covered\""), std::string::npos);
    // Every line of the member at the indent given, or deeper.
    EXPECT_EQ(named.rfind("    \"coverage\": {\n", 0), 0u);
    for (size_t at = named.find('\n'); at != std::string::npos; at = named.find('\n', at + 1))
        EXPECT_EQ(named.compare(at + 1, 4, "    "), 0) << named.substr(at + 1, 40);
    EXPECT_EQ(named.substr(named.size() - 6), "\n    }");
}

}  // namespace
