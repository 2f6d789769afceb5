// Numbers of the coverage member of the JSON report: the shortest text that
// reads back as the same double, null for what JSON cannot hold.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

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

}  // namespace
