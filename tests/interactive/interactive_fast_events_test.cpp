// The interactive loop's mouse as a window delivers it: events that come fast
// reach the loop in one go, and must leave the view they leave when each
// comes on its own (as a headless input script gives them).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interactive/interactive.h"
#include "interactive/kept_points.h"
#include "interactive/view_controls.h"
#include "support/fake_backend.h"
#include "support/headless_screen.h"

namespace {

using platform::Event;
using platform::MouseButton;
using platform_test::button_event;
using platform_test::key_event;
using platform_test::move_event;

Event wheel(int notches) {
    Event e;
    e.type = Event::Type::wheel;
    e.notches = notches;
    return e;
}

Event shift(bool down) {
    Event e;
    e.type = Event::Type::shift;
    e.down = down;
    return e;
}

Event left(bool down) { return button_event(MouseButton::left, down); }

std::string describe(const ViewSettings& v) {
    return "fi=" + std::to_string(v.fi) + " teta=" + std::to_string(v.teta) + " tam=" + std::to_string(v.tam) +
           " centre=" + std::to_string(v.xcentro) + "," + std::to_string(v.ycentro);
}

class InteractiveFastEvents : public testing_support::HeadlessScreen {
protected:
    void SetUp() override {
        HeadlessScreen::SetUp();
        forget_kept_points();
        // F(0, 0) = (7, 0, 0): a point in the 3D view and in both windows.
        static const IntersectionPoint point{7, 0, 0, 0, 0, 5, 0};
        CheckedPoint checked{};
        checked.line = 2;
        checked.listed = &point;
        checked.check.passed = true;
        keep_checked_point(checked);
        start_ = view_in_force();
    }
    void TearDown() override {
        forget_kept_points();
        HeadlessScreen::TearDown();
    }

    // The view the loop leaves after the events, from the same start, each
    // batch delivered by one pump of a live display.
    ViewSettings view_after(const std::vector<std::vector<Event>>& batches) {
        put_view_in_force(start_);
        open_graphics();
        platform_test::FakeBackend* fake = platform_test::install_fake_backend();
        for (const auto& batch : batches) fake->batches.push_back(batch);
        fake->batches.push_back({key_event('q')});
        run_interactive({2, 2});
        return view_in_force();
    }

    ViewSettings start_{};
};

// NOTE: a press is seen in a reading of its own before the drag's later
// events come in one go, as a window gives a drag made by hand.
TEST_F(InteractiveFastEvents, EventsInOneGoLeaveTheViewTheyLeaveOneByOne) {
    struct Case {
        const char* name;
        std::vector<std::vector<Event>> fast;  // the batches of a fast hand
    } cases[] = {
        {"a turn, its release, then the wheel elsewhere",
         {{move_event(500, 300), left(true)},
          {move_event(530, 290), move_event(547, 281), left(false), move_event(450, 250), wheel(1),
           move_event(420, 200)}}},
        {"the wheel turned while a turn's button is held",
         {{move_event(500, 300), left(true)},
          {move_event(520, 290), wheel(1), move_event(547, 281), left(false), move_event(600, 400)}}},
        {"the wheel, then a move with Shift",
         {{move_event(450, 250), wheel(-1), move_event(420, 200), shift(true), left(true)},
          {move_event(431, 215), left(false), shift(false), move_event(630, 470)}}},
        {"two notches during a move with Shift, then the release",
         {{move_event(420, 200), shift(true), left(true)},
          {move_event(440, 210), wheel(1), wheel(1), move_event(460, 230), left(false), shift(false),
           move_event(300, 100)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<Event>> one_by_one;
        for (const auto& batch : c.fast)
            for (const Event& e : batch) one_by_one.push_back({e});
        const ViewSettings alone = view_after(one_by_one);
        const ViewSettings fast = view_after(c.fast);
        EXPECT_NE(alone.tam, start_.tam) << "the wheel's zoom was lost: " << describe(alone);
        EXPECT_TRUE(same_view(fast, alone)) << "fast " << describe(fast) << ", one by one " << describe(alone);
    }
}

}  // namespace
