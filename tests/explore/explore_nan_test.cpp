// The exploration loop with a range that makes (u, v) NaN: infinite domain
// bounds (from values such as 1e999 in the configuration). A pointer at rest
// must still draw its read-out once and then only poll.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "config/settings.h"
#include "explore/explore.h"
#include "support/headless_screen.h"
#include "support/recording_driver.h"

namespace {

using namespace mouse_test;
using testing_support::HeadlessScreen;

class ExploreNan : public HeadlessScreen {
protected:
    RecordingDriver driver;

    void SetUp() override {
        HeadlessScreen::SetUp();
        settings = Settings{};
    }
    void TearDown() override {
        settings = Settings{};
        HeadlessScreen::TearDown();
    }
    // Runs the loop for the given number of passes with the pointer at (x, y).
    void run_passes(int passes, int16_t x, int16_t y) {
        std::string script;
        for (int i = 1; i < passes; ++i) script += "pass 1\n";
        open_graphics(script);
        answers().x = x;
        answers().y = y;
        calls().clear();
        explore_domains();
    }
};

std::vector<uint16_t> joined(std::initializer_list<std::vector<uint16_t>> parts) {
    std::vector<uint16_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

const std::vector<uint16_t> kSetUp = {8, 7, 1};
// The first pass in F: crosshair, both panels cleared (hide, show each), press info.
const std::vector<uint16_t> kFirstPassInF = {3, 3, 9, 2, 1, 2, 1, 5};
// Every later pass at rest: the two box tests and press info only.
const std::vector<uint16_t> kPassAtRest = {3, 3, 5};

TEST_F(ExploreNan, PointerAtRestOverANanReadOutDrawsOnce) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double uminf, umaxf, vminf, vmaxf;
        const char* what;
    } cases[] = {
        {-inf, inf, -3.0, 3.0, "u from -inf to inf"},
        {-1.0, 1.0, -inf, inf, "v from -inf to inf"},
        {-inf, inf, -inf, inf, "both"},
    };
    for (const auto& c : cases) {
        settings = Settings{};
        settings.uminf = c.uminf;
        settings.umaxf = c.umaxf;
        settings.vminf = c.vminf;
        settings.vmaxf = c.vmaxf;
        run_passes(4, 65, 130);
        EXPECT_EQ(services(), joined({kSetUp, kFirstPassInF, kPassAtRest, kPassAtRest, kPassAtRest})) << c.what;
        TearDown();
        SetUp();
    }
}

}  // namespace
