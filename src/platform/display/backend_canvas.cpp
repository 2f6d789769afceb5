// The canvas backend of the web build: the page's <canvas id="screen"> is the
// display. Frames go to the canvas as RGBA pixels (putImageData on a backing
// store of the screen's size; the page scales it by CSS); the page queues the
// mouse and keyboard events, already in screen pixels and old key codes, and
// each pump takes them. Every wait yields to the browser (emscripten_sleep,
// with the program built for Asyncify), so the page keeps painting and
// answering while the program draws or waits.
//
// The page's side is the object Module.encontroPage (web/page.js): open, show,
// nextEvent and setState. The canvas's data-state tells where the run is:
// "drawing" from the start, then "exploring" (the mouse loop) or "waiting"
// (the final key wait), then "ended" when graphics close.
#include <emscripten.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/display/backend.h"

// The page's functions, called on the module's own page object.
EM_JS(int, page_open, (int width, int height), { return Module.encontroPage.open(width, height) ? 1 : 0; });
EM_JS(void, page_show, (const uint8_t* rgba, int width, int height), {
    Module.encontroPage.show(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});
// Writes the next queued event as four ints (type, key, x, y; for a button the
// button's number in key) and returns 1, or returns 0 when none is queued.
EM_JS(int, page_next_event, (int* out), {
    const event = Module.encontroPage.nextEvent();
    if (!event) return 0;
    HEAP32[out >> 2] = event[0];
    HEAP32[(out >> 2) + 1] = event[1];
    HEAP32[(out >> 2) + 2] = event[2];
    HEAP32[(out >> 2) + 3] = event[3];
    return 1;
});
EM_JS(void, page_set_state, (const char* state), { Module.encontroPage.setState(UTF8ToString(state)); });

namespace platform {

namespace {

// Event kinds as the page numbers them (web/page.js, EventKind).
enum PageEvent { kPageKey = 1, kPageQuit = 2, kPageMove = 3, kPageButtonDown = 4, kPageButtonUp = 5 };

class CanvasBackend final : public Backend {
public:
    ~CanvasBackend() override { close(); }

    bool open(int width, int height) override {
        if (open_ || width <= 0 || height <= 0 || !page_open(width, height)) return false;
        open_ = true;
        width_ = width;
        height_ = height;
        shown_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), kOpaqueBlack);
        asked_for_buttons_ = false;
        waiting_ = false;
        held_.reset();
        page_set_state("drawing");
        page_show(reinterpret_cast<const uint8_t*>(shown_.data()), width_, height_);
        return true;
    }

    void present(const Frame& frame) override {
        if (!open_ || !frame.pixels || frame.width != width_ || frame.height != height_) return;
        for (int i = 0; i < 16; ++i) colours_[i] = rgba(frame.palette[i]);
        pixels_ = frame.pixels;
        compose();
        if (frame.pointer.visible) draw_pointer(frame, colours_);
        page_show(reinterpret_cast<const uint8_t*>(shown_.data()), width_, height_);
    }

    // Takes what the page queued; with nothing queued and wait_ms > 0 it
    // sleeps once, so the browser runs, and then takes what came meanwhile.
    // A pump without a wait still yields, so that a long drawing is painted.
    void pump(int wait_ms, EventSink sink) override {
        if (!open_) return;
        if (wait_ms > 0 && !waiting_) {
            // NOTE: the program waits for input only once it has drawn
            // everything: in the mouse loop when the driver's reset was asked
            // for the buttons, else in the final key wait.
            waiting_ = true;
            page_set_state(asked_for_buttons_ ? "exploring" : "waiting");
        }
        bool any = deliver_queued(sink);
        if (any) return;
        emscripten_sleep(wait_ms > 0 ? static_cast<unsigned>(wait_ms) : 0u);
        deliver_queued(sink);
    }

    bool live() const override { return true; }
    uint32_t milliseconds() override { return static_cast<uint32_t>(static_cast<uint64_t>(emscripten_get_now())); }

    // NOTE: a page always has a pointer with three buttons, as the window does.
    int mouse_buttons() const override {
        asked_for_buttons_ = true;
        return 3;
    }

    // NOTE: the canvas stays on the page after the run: the last picture is
    // shown once more without the pointer, as a snapshot has it, and the
    // page's own cursor comes back.
    void close() override {
        if (!open_) return;
        open_ = false;
        if (pixels_) {
            compose();
            page_show(reinterpret_cast<const uint8_t*>(shown_.data()), width_, height_);
        }
        pixels_ = nullptr;
        page_set_state("ended");
    }

private:
    static constexpr uint32_t kOpaqueBlack = 0xFF000000u;

    // 0xRRGGBB as the canvas's bytes R, G, B, A in memory (little-endian).
    static uint32_t rgba(uint32_t rgb) {
        return kOpaqueBlack | ((rgb & 0xFFu) << 16) | (rgb & 0xFF00u) | ((rgb >> 16) & 0xFFu);
    }

    // The last frame's pixels through its palette into shown_.
    void compose() {
        const size_t count = shown_.size();
        for (size_t i = 0; i < count; ++i) shown_[i] = colours_[pixels_[i] & 15];
    }

    // Hands the queued events to sink; true when there was at least one.
    // NOTE: the program sees a click by finding the button down when it looks;
    // a quick click (a tap on a touchpad) may bring the press and the release
    // in one pump, so a release of a button pressed in the same pump is held
    // back, with what follows it, for the next pump.
    bool deliver_queued(EventSink sink) {
        bool any = false;
        unsigned pressed_now = 0;
        if (held_) {
            const Event event = *held_;
            held_.reset();
            sink(event);
            any = true;
        }
        int raw[4];
        while (page_next_event(raw)) {
            any = true;
            Event event;
            switch (raw[0]) {
            case kPageKey:
                event.type = Event::Type::key;
                event.key = raw[1];
                break;
            case kPageQuit:
                event.type = Event::Type::quit;
                break;
            case kPageMove:
                event.type = Event::Type::pointer_move;
                event.x = clamp(raw[2], width_);
                event.y = clamp(raw[3], height_);
                break;
            case kPageButtonDown:
            case kPageButtonUp:
                event.type = raw[0] == kPageButtonDown ? Event::Type::button_down : Event::Type::button_up;
                event.button = raw[1] == 2 ? MouseButton::right : raw[1] == 1 ? MouseButton::middle : MouseButton::left;
                break;
            default:
                continue;
            }
            if (event.type == Event::Type::button_up || event.type == Event::Type::button_down) {
                const unsigned bit = 1u << static_cast<unsigned>(event.button);
                if (event.type == Event::Type::button_up && (pressed_now & bit)) {
                    held_ = event;
                    return true;
                }
                if (event.type == Event::Type::button_down) pressed_now |= bit;
            }
            sink(event);
        }
        return any;
    }

    static int clamp(int value, int size) { return value < 0 ? 0 : value >= size ? size - 1 : value; }

    // The 16 x 16 pointer image over shown_, as the window draws it: each
    // pixel's colour index is (screen AND screen-mask bit) XOR cursor-mask bit,
    // each bit standing for all four bits of the index.
    void draw_pointer(const Frame& frame, const uint32_t (&colours)[16]) {
        const PointerImage& p = frame.pointer;
        for (int row = 0; row < 16; ++row) {
            const int y = p.y - p.hot_y + row;
            if (y < 0 || y >= height_) continue;
            for (int col = 0; col < 16; ++col) {
                const int x = p.x - p.hot_x + col;
                if (x < 0 || x >= width_) continue;
                const unsigned bit = 0x8000u >> col;
                const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
                unsigned index = frame.pixels[at] & 15u;
                if (!(p.screen_mask[row] & bit)) index = 0;
                if (p.cursor_mask[row] & bit) index ^= 15u;
                shown_[at] = colours[index];
            }
        }
    }

    bool open_ = false;
    int width_ = 0, height_ = 0;
    mutable bool asked_for_buttons_ = false;  // the mouse driver's reset has run
    bool waiting_ = false;                    // the program has begun to wait for input
    std::optional<Event> held_;               // a release kept for the next pump
    const uint8_t* pixels_ = nullptr;         // the framebuffer of the last frame shown
    uint32_t colours_[16] = {};               // its palette, as RGBA bytes
    std::vector<uint32_t> shown_;             // the picture shown, pointer included, RGBA bytes
};

}  // namespace

// In the web build the program's window is the page's canvas.
std::unique_ptr<Backend> make_window_backend() { return std::make_unique<CanvasBackend>(); }

}  // namespace platform
