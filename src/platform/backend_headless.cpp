// The headless backend: no display at all. Frames are not shown (snapshots
// read the framebuffer directly), the clock is the steady clock, pauses
// return at once, and input comes from the input script.
#include <chrono>

#include "platform/backend.h"

namespace platform {

namespace {

class HeadlessBackend final : public Backend {
public:
    bool open(int, int) override { return true; }
    void present(const Frame&) override {}
    // Without a script there is no mouse and every wait for a key ends at once.
    void pump(int, EventSink sink) override {
        Event key;
        key.type = Event::Type::key;
        key.key = ' ';
        sink(key);
    }
    bool live() const override { return false; }
    uint32_t milliseconds() override {
        auto elapsed = std::chrono::steady_clock::now() - start_;
        return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    }
    void sleep(unsigned) override {}
    int mouse_buttons() const override { return 0; }
    void close() override {}

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace

std::unique_ptr<Backend> make_headless_backend(const char* /*input_script*/) {
    return std::make_unique<HeadlessBackend>();
}

}  // namespace platform
