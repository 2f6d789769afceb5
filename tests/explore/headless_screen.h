// In-process graphics for tests: the headless backend, optionally with an
// input script, opened in SetUp and closed in TearDown.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mouse_test {

class HeadlessScreen : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Starts graphics; with a script, the console's keyboard follows it.
    void open_graphics(const std::string& script = "");
    // Every pixel of the screen, row by row.
    static std::vector<unsigned> screen_pixels();
    // Fills the screen with a pattern of every colour.
    static void fill_with_pattern();
private:
    bool open_ = false;
    std::string script_file_;
};

}  // namespace mouse_test
