// The console's waits call the wait hook on every pass that pumps, so work
// that waits for input elsewhere (a followed data file) goes on while the
// program waits for a key or explores.
#include <gtest/gtest.h>

#include "platform/machine/console.h"
#include "support/fake_backend.h"
#include "platform/machine/waiting.h"
#include "support/headless_screen.h"

namespace {

using platform_test::key_event;

int hook_calls = 0;
int pumps_before_hook = -1;
platform_test::FakeBackend* fake = nullptr;

void count_call() {
    ++hook_calls;
    if (pumps_before_hook < 0) pumps_before_hook = static_cast<int>(fake->pump_waits.size());
}

class WaitHook : public testing_support::HeadlessScreen {
protected:
    void SetUp() override {
        HeadlessScreen::SetUp();
        fake = platform_test::install_fake_backend();
        hook_calls = 0;
        pumps_before_hook = -1;
        platform::set_wait_hook(count_call);
    }
    void TearDown() override {
        platform::set_wait_hook(nullptr);
        HeadlessScreen::TearDown();
    }
};

TEST_F(WaitHook, EveryPassOfTheConsoleWaitsCallsItBeforePumping) {
    EXPECT_EQ(con::kbhit(), 0);
    EXPECT_EQ(hook_calls, 1);
    EXPECT_EQ(pumps_before_hook, 0);
    fake->batches.push_back({});
    fake->batches.push_back({key_event('k')});
    EXPECT_EQ(con::getch(), 'k');
    EXPECT_EQ(hook_calls, 3);
    con::delay(50);
    EXPECT_GE(hook_calls, 4);
    platform::set_wait_hook(nullptr);
    const int before = hook_calls;
    con::kbhit();
    EXPECT_EQ(hook_calls, before);
}

}  // namespace
