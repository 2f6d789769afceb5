// A scripted backend for the platform tests: each pump delivers the next
// batch of events, presents are recorded, the clock is set by the test.
#pragma once
#include <deque>
#include <memory>
#include <vector>

#include "platform/display/backend.h"
#include "platform/machine/console_internal.h"
#include "platform/machine/screen.h"

namespace platform_test {

class FakeBackend : public platform::Backend {
public:
    bool is_live = true;
    int buttons = 2;
    uint32_t now = 1000;
    uint32_t ms_per_clock_read = 0;      // the clock moves on by this at every read
    std::deque<std::vector<platform::Event>> batches;  // one batch per pump
    std::vector<platform::Frame> presents;
    std::vector<int> pump_waits;
    bool closed = false;

    bool open(int, int) override { return true; }
    void present(const platform::Frame& frame) override { presents.push_back(frame); }
    void pump(int wait_ms, platform::EventSink sink) override {
        pump_waits.push_back(wait_ms);
        if (batches.empty()) {
            now += static_cast<uint32_t>(wait_ms);
            return;
        }
        std::vector<platform::Event> batch = batches.front();
        batches.pop_front();
        for (const platform::Event& e : batch) sink(e);
    }
    bool live() const override { return is_live; }
    uint32_t milliseconds() override { return now += ms_per_clock_read; }
    int mouse_buttons() const override { return buttons; }
    void close() override { closed = true; }
};

inline platform::Event key_event(int c) {
    platform::Event e;
    e.type = platform::Event::Type::key;
    e.key = c;
    return e;
}

inline platform::Event quit_event() {
    platform::Event e;
    e.type = platform::Event::Type::quit;
    return e;
}

inline platform::Event move_event(int x, int y) {
    platform::Event e;
    e.type = platform::Event::Type::pointer_move;
    e.x = x;
    e.y = y;
    return e;
}

inline platform::Event button_event(platform::MouseButton b, bool down) {
    platform::Event e;
    e.type = down ? platform::Event::Type::button_down : platform::Event::Type::button_up;
    e.button = b;
    return e;
}

// Puts a fresh fake in place of the open backend (graphics must be started).
inline FakeBackend* install_fake_backend() {
    auto fake = std::make_unique<FakeBackend>();
    FakeBackend* raw = fake.get();
    platform::set_backend(std::move(fake));
    platform::console_reset();
    return raw;
}

}  // namespace platform_test
