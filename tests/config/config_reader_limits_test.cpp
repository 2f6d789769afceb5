// Configuration values at the edges of what a setting can hold: reals beyond
// the range of a double and integers of many digits.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "config/config_reader.h"
#include "config/settings.h"

namespace {

class ConfigLimits : public ::testing::Test {
protected:
    void SetUp() override { settings = Settings{}; }
    void parse(std::string line) { parse_config_line(line.data()); }
};

TEST_F(ConfigLimits, RealsBeyondTheDoubleRangeBecomeInfinitiesOrZero) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* line;
        double expected;
    } cases[] = {
        {"fi=1e999\r\n", inf},
        {"fi=-1E+999\r\n", -inf},
        {"fi=1e-999\r\n", 0.0},
        {"fi=-1e-999\r\n", -0.0},
        {"fi=4.9406564584124654e-324\r\n", std::numeric_limits<double>::denorm_min()},
        {"fi=1.7976931348623157e308\r\n", std::numeric_limits<double>::max()},
        {"fi=1.8e308\r\n", inf},
    };
    for (const auto& c : cases) {
        settings = Settings{};
        parse(c.line);
        EXPECT_EQ(settings.fi, c.expected) << c.line;
        EXPECT_EQ(std::signbit(settings.fi), std::signbit(c.expected)) << c.line;
    }
}

TEST_F(ConfigLimits, IntegersKeepTheLowSixteenBitsOfTheExactNumber) {
    // 10^16 is a multiple of 2^16, so a 1 followed by 16 or more zeros adds nothing.
    parse("xcentro=1" + std::string(60, '0') + "319\n");
    EXPECT_EQ(settings.xcentro, 319);
    parse("ycentro=-1" + std::string(60, '0') + "200\n");
    EXPECT_EQ(settings.ycentro, -200);
    parse("tam=" + std::string(70, '9') + "\n");  // 10^70 - 1, whose low 16 bits are all ones
    EXPECT_EQ(settings.tam, -1);
}

}  // namespace
