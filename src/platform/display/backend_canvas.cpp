// The canvas backend of the web build: the page's <canvas id="screen"> is the
// display. Frames go to the canvas as RGBA pixels (putImageData on a backing
// store of the screen's size; the page scales it by CSS); the page queues the
// mouse and keyboard events, already in screen pixels and old key codes, and
// each pump takes them. Every wait yields to the browser (emscripten_sleep,
// with the program built for Asyncify), so the page keeps painting and
// answering while the program draws or waits.
//
// The page's side is the object Module.encontroPage (web/page.js): open, show,
// nextEvent, quitAsked, wait, setState and setTitle. The canvas's data-state tells where the run is:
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
// 1 once after the page asked the run to end (it goes before every queued event).
EM_JS(int, page_quit_asked, (), { return Module.encontroPage.quitAsked() ? 1 : 0; });
EM_JS(void, page_set_state, (const char* state), { Module.encontroPage.setState(UTF8ToString(state)); });
EM_JS(void, page_set_title, (const char* title), { Module.encontroPage.setTitle(UTF8ToString(title)); });
// One turn of the browser's event loop without a timer: a timer of 0 ms that
// is set again from its own callback waits at least 4 ms, which a long
// drawing that yields often would spend idle. A message posted to itself
// runs as soon as the browser has handled the tasks queued before it
// (web/library_page.js).
extern "C" void page_yield();

// Waits until the page queues an event or asks the run to end, or until
// wait_ms have passed: input wakes the wait at once, as it does a window's
// (web/library_page.js).
extern "C" void page_wait(int wait_ms);

namespace platform {

namespace {

// Event kinds as the page numbers them (web/page.js, EventKind).
enum PageEvent {
    kPageKey = 1,
    kPageMove = 3,
    kPageButtonDown = 4,
    kPageButtonUp = 5,
    kPageLeave = 6,  // the page's pointer has left the canvas
    kPageWheel = 7,  // the wheel, in notches (positive up, away from the user)
    kPageShift = 8,  // a Shift key is now held (1) or not (0)
};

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
        buttons_held_ = 0;
        held_.reset();
        pointer_ = PointerImage{};
        // NOTE: where the page's pointer is, is unknown until it moves; the
        // program's pointer is shown until the page's is seen to leave.
        host_inside_ = true;
        page_set_state("drawing");
        page_show(reinterpret_cast<const uint8_t*>(shown_.data()), width_, height_);
        return true;
    }

    void present(const Frame& frame) override {
        if (!open_ || !frame.pixels || frame.width != width_ || frame.height != height_) return;
        for (int i = 0; i < 16; ++i) colours_[i] = rgba(frame.palette[i]);
        pixels_ = frame.pixels;
        pointer_ = frame.pointer;
        show();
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
        // NOTE: a pump without a wait is made while the program draws; the
        // mouse is read only where the program waits for input, between its
        // passes, so the mouse's events wait for such a pump (as the input
        // script's steps come only there). Keys and the end go at once.
        const bool looking = wait_ms > 0;
        bool any = deliver_queued(sink, looking);
        if (any) return;
        // NOTE: messages alone keep some of the browser's work waiting (in
        // headless chromium, a file opened during a long drawing was not
        // taken with a timer's turn every 100 ms; it was with one every 50 ms),
        // so a timer's turn still comes every kTimerTurnMs.
        const double now = emscripten_get_now();
        if (wait_ms > 0) {
            page_wait(wait_ms);
            last_timer_turn_ = emscripten_get_now();
        } else if (now - last_timer_turn_ >= kTimerTurnMs) {
            emscripten_sleep(0);
            last_timer_turn_ = emscripten_get_now();
        } else {
            page_yield();
        }
        deliver_queued(sink, looking);
    }

    void set_title(const char* title) override { page_set_title(title); }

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

    // The last frame on the canvas, with the program's pointer while the
    // page's pointer is over the canvas, as the window draws it.
    void show() {
        compose();
        if (pointer_.visible && host_inside_) draw_pointer();
        page_show(reinterpret_cast<const uint8_t*>(shown_.data()), width_, height_);
    }

    // The last frame's pixels through its palette into shown_.
    void compose() {
        const size_t count = shown_.size();
        for (size_t i = 0; i < count; ++i) shown_[i] = colours_[pixels_[i] & 15];
    }

    // Hands the queued events to sink; true when there was at least one.
    // NOTE: the program sees a click, or a drag, by finding the button down
    // (and the pointer moved) when it looks, between two pumps; the page may
    // bring a press, moves and the release in one pump (a tap on a touchpad,
    // a quick drag). So a pump ends after a button's press or release and
    // after a move with a button held: what follows waits in the page's queue
    // for the next pump, one step at a time, as the input script's steps come.
    bool deliver_queued(EventSink sink, bool looking) {
        if (page_quit_asked()) {
            Event quit;
            quit.type = Event::Type::quit;
            sink(quit);
            return true;
        }
        bool any = false;
        if (held_) {
            if (!looking) return false;
            const Event event = *held_;
            held_.reset();
            any = true;
            if (deliver(event, sink)) return true;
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
            case kPageLeave:
                // Not the program's business: its pointer stays where it was,
                // only not shown over a canvas the page's pointer has left.
                if (host_inside_) {
                    host_inside_ = false;
                    if (pixels_) show();
                }
                continue;
            case kPageMove:
                if (!host_inside_) {
                    host_inside_ = true;
                    if (pixels_) show();
                }
                event.type = Event::Type::pointer_move;
                event.x = clamp(raw[2], width_);
                event.y = clamp(raw[3], height_);
                break;
            case kPageWheel:
                event.type = Event::Type::wheel;
                event.notches = raw[1];
                break;
            case kPageShift:
                event.type = Event::Type::shift;
                event.down = raw[1] != 0;
                break;
            case kPageButtonDown:
            case kPageButtonUp:
                event.type = raw[0] == kPageButtonDown ? Event::Type::button_down : Event::Type::button_up;
                event.button = raw[1] == 2 ? MouseButton::right : raw[1] == 1 ? MouseButton::middle : MouseButton::left;
                break;
            default:
                continue;
            }
            if (!looking && for_the_mouse(event)) {
                held_ = event;
                return any;
            }
            if (deliver(event, sink)) return true;
        }
        return any;
    }

    // The events the mouse driver takes (Shift is read with the buttons).
    static bool for_the_mouse(const Event& event) {
        switch (event.type) {
        case Event::Type::pointer_move:
        case Event::Type::button_down:
        case Event::Type::button_up:
        case Event::Type::wheel:
        case Event::Type::shift:
            return true;
        default:
            return false;
        }
    }

    // Hands one event to sink; true when the pump ends after it.
    bool deliver(const Event& event, EventSink sink) {
        sink(event);
        const bool button = event.type == Event::Type::button_up || event.type == Event::Type::button_down;
        if (button) {
            const unsigned bit = 1u << static_cast<unsigned>(event.button);
            buttons_held_ = event.type == Event::Type::button_down ? buttons_held_ | bit : buttons_held_ & ~bit;
        }
        return button || (event.type == Event::Type::pointer_move && buttons_held_ != 0);
    }

    static int clamp(int value, int size) { return value < 0 ? 0 : value >= size ? size - 1 : value; }

    // The 16 x 16 pointer image over shown_, as the window draws it: each
    // pixel's colour index is (screen AND screen-mask bit) XOR cursor-mask bit,
    // each bit standing for all four bits of the index.
    void draw_pointer() {
        const PointerImage& p = pointer_;
        for (int row = 0; row < 16; ++row) {
            const int y = p.y - p.hot_y + row;
            if (y < 0 || y >= height_) continue;
            for (int col = 0; col < 16; ++col) {
                const int x = p.x - p.hot_x + col;
                if (x < 0 || x >= width_) continue;
                const unsigned bit = 0x8000u >> col;
                const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
                unsigned index = pixels_[at] & 15u;
                if (!(p.screen_mask[row] & bit)) index = 0;
                if (p.cursor_mask[row] & bit) index ^= 15u;
                shown_[at] = colours_[index];
            }
        }
    }

    bool open_ = false;
    int width_ = 0, height_ = 0;
    mutable bool asked_for_buttons_ = false;  // the mouse driver's reset has run
    bool waiting_ = false;                    // the program has begun to wait for input
    static constexpr double kTimerTurnMs = 50;
    double last_timer_turn_ = 0;              // when a yield last went through a timer
    unsigned buttons_held_ = 0;               // the buttons pressed and not yet released, a bit each
    std::optional<Event> held_;               // a mouse event that came while the program drew
    const uint8_t* pixels_ = nullptr;         // the framebuffer of the last frame shown
    PointerImage pointer_;                    // the program's pointer in that frame
    bool host_inside_ = true;                 // the page's pointer may be over the canvas
    uint32_t colours_[16] = {};               // its palette, as RGBA bytes
    std::vector<uint32_t> shown_;             // the picture shown, pointer included, RGBA bytes
};

}  // namespace

// In the web build the program's window is the page's canvas.
std::unique_ptr<Backend> make_window_backend() { return std::make_unique<CanvasBackend>(); }

}  // namespace platform
