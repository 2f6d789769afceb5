// The headless backend: no display at all. Frames are not shown (snapshots
// read the framebuffer directly), the clock is the steady clock, pauses
// return at once, and input comes from the input script. While it is open it
// catches SIGINT and SIGTERM, which the quit checks then answer by ending the
// run (a window's display library does the same through its close event).
#include <chrono>

#include "platform/display/backend.h"
#include "platform/display/input_script.h"
#include "platform/system/quit.h"

namespace platform {

namespace {

class HeadlessBackend final : public Backend {
public:
    explicit HeadlessBackend(std::unique_ptr<InputScript> script) : script_(std::move(script)) {}
    ~HeadlessBackend() override { close(); }
    bool open(int, int) override {
        catch_quit_signals();
        return true;
    }
    void present(const Frame&) override {}
    // One command of the script; without a script there is no mouse and
    // every wait for a key ends at once.
    void pump(int, EventSink sink) override {
        if (script_) {
            script_->step(sink);
            return;
        }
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
    int mouse_buttons() const override { return script_ ? script_->buttons() : 0; }
    void close() override { release_quit_signals(); }

private:
    std::unique_ptr<InputScript> script_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace

// An empty file name counts as none.
std::unique_ptr<Backend> make_headless_backend(const char* input_script) {
    std::unique_ptr<InputScript> script;
    if (input_script != nullptr && *input_script != '\0') script = load_input_script(input_script);
    return std::make_unique<HeadlessBackend>(std::move(script));
}

}  // namespace platform
