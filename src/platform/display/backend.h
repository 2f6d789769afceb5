// The narrow interface between the emulated PC and a display: open, present a
// frame, pump input, clock. No windowing library's types appear here.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class MouseButton { left = 0, right = 1, middle = 2 };

// The pointer as the mouse driver wants it shown; drawn by the backend over the
// frame at present time, never into the framebuffer.
struct PointerImage {
    bool visible = false;
    int x = 0, y = 0;          // hot spot position in screen pixels
    int hot_x = 0, hot_y = 0;  // hot spot inside the 16 x 16 image
    uint16_t screen_mask[16] = {};  // AND mask, bit 15 = leftmost column
    uint16_t cursor_mask[16] = {};  // XOR mask; set bits mean colour 15
};

struct Frame {
    const uint8_t* pixels = nullptr;  // width * height colour indices 0-15
    int width = 0, height = 0;
    uint32_t palette[16] = {};        // 0xRRGGBB, entry 0 showing the background
    PointerImage pointer;
};

struct Event {
    enum class Type { key, quit, pointer_move, button_down, button_up, snapshot, wheel, shift };
    Type type = Type::key;
    int key = 0;                 // key: the character
    int notches = 0;             // wheel: notches turned, positive away from the user (up)
    bool down = false;           // shift: a Shift key is held now
    int x = 0, y = 0;            // pointer_move: screen pixel
    MouseButton button = MouseButton::left;  // button_down / button_up
    std::string file;            // snapshot: where to write the screen
};

// What a window shows of the program besides its picture: its title, and an
// icon of icon_size x icon_size colour indices through icon_palette.
struct WindowIdentity {
    std::string title = "encontro";  // UTF-8
    int icon_size = 0;               // 0: no icon
    std::vector<uint8_t> icon_pixels;
    uint32_t icon_palette[16] = {};  // 0xRRGGBB
};

// Receives the events of one pump.
using EventSink = void (*)(const Event& event);

class Backend {
public:
    virtual ~Backend() = default;
    // The title and icon that open() gives the window; a backend without a window ignores them.
    virtual void set_identity(const WindowIdentity&) {}
    // Opens the display for a screen of the given size; false when it cannot.
    virtual bool open(int width, int height) = 0;
    // Shows the frame (pixels, palette and pointer).
    virtual void present(const Frame& frame) = 0;
    // Delivers the input of one step to sink. A window delivers everything
    // pending, waiting up to wait_ms for the first event when none is pending;
    // the headless backend applies one command of its input script.
    virtual void pump(int wait_ms, EventSink sink) = 0;
    // True when the display is live, so long drawings are presented and pumped as they go.
    virtual bool live() const = 0;
    // Milliseconds from an arbitrary start.
    virtual uint32_t milliseconds() = 0;
    // Buttons of the pointing device; 0 when there is none.
    virtual int mouse_buttons() const = 0;
    virtual void close() = 0;
    // The window's title (UTF-8); nothing without a window.
    virtual void set_title(const char* /*title*/) {}
};

// Headless: no window; input from the script file (nullptr for none).
std::unique_ptr<Backend> make_headless_backend(const char* input_script);
// SDL2 window (the page's canvas in the web build); nullptr when the program
// was built without it.
std::unique_ptr<Backend> make_window_backend();

// Sets the title and icon of every window opened from now on.
void set_window_identity(WindowIdentity identity);

// Thrown to end the program at once (window closed while drawing, a bad input
// script, a snapshot that cannot be written, the display gone); main() catches it.
struct EndProgram {
    int status;
};

// The status of a run whose display went away under its window (EX_IOERR,
// shared with a file that cannot be read: both are a failed channel).
constexpr int kExitDisplayLost = 74;

}  // namespace platform
