// The window backend: shows the emulated screen in an SDL2 window and turns
// SDL's events into the platform's own Event records. This is the only file
// that knows SDL; nothing outside it sees an SDL type.
//
// The picture is scaled by a whole factor (the largest that fits the desktop's
// usable area, or ENCONTRO_SCALE), without smoothing; a resized window keeps
// the picture sharp and letterboxed. The pointer image is drawn over the
// picture at present time, never into the framebuffer.
#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/backend.h"

namespace platform {

namespace {

// Scan codes of the old PC keyboard for keys that give no character; getch
// returned 0 and then one of these, so a special key is delivered the same way.
struct SpecialKey {
    SDL_Keycode sym;
    int scan_code;
};
constexpr SpecialKey kSpecialKeys[] = {
    {SDLK_F1, 59},     {SDLK_F2, 60},     {SDLK_F3, 61},    {SDLK_F4, 62},       {SDLK_F5, 63},
    {SDLK_F6, 64},     {SDLK_F7, 65},     {SDLK_F8, 66},    {SDLK_F9, 67},       {SDLK_F10, 68},
    {SDLK_F11, 133},   {SDLK_F12, 134},   {SDLK_HOME, 71},  {SDLK_UP, 72},       {SDLK_PAGEUP, 73},
    {SDLK_LEFT, 75},   {SDLK_RIGHT, 77},  {SDLK_END, 79},   {SDLK_DOWN, 80},     {SDLK_PAGEDOWN, 81},
    {SDLK_INSERT, 82}, {SDLK_DELETE, 83},
};

// Keys that give a control character, which SDL does not report as text.
struct ControlKey {
    SDL_Keycode sym;
    int character;
};
constexpr ControlKey kControlKeys[] = {
    {SDLK_RETURN, 13}, {SDLK_KP_ENTER, 13}, {SDLK_ESCAPE, 27}, {SDLK_BACKSPACE, 8}, {SDLK_TAB, 9},
};

constexpr int kMaxScale = 16;  // 640 x 16 = 10240 pixels, well within what X11 and others allow

// Reads ENCONTRO_SCALE: a whole number from 1 to kMaxScale, or 0 when unset or
// not such a number.
// NOTE: an invalid value (also one above kMaxScale) is ignored and the
// automatic factor is used, so a typo never keeps the window from opening.
int scale_from_environment() {
    const char* text = std::getenv("ENCONTRO_SCALE");
    if (!text || !*text) return 0;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value < 1 || value > kMaxScale) return 0;
    return static_cast<int>(value);
}

// The largest whole factor at which a width x height picture fits the usable
// area of the first display; at least 1.
int automatic_scale(int width, int height) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    int scale = 1;
    while (width * (scale + 1) <= usable.w && height * (scale + 1) <= usable.h) ++scale;
    return scale;
}

// False when SDL found no real display and fell back on a driver that shows
// nothing (SDL does so by itself when no X11 or Wayland display answers).
// NOTE: a window that no one can see would wait for a key forever, so that
// counts as no display, unless SDL_VIDEODRIVER asked for such a driver.
bool visible_driver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    bool invisible = std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return !invisible || (asked && *asked);
}

// The file descriptor of the window's connection to the X server, or -1 when
// SDL does not show it through X11.
int x11_connection(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display)
        return ConnectionNumber(info.info.x11.display);
#else
    (void)window;
#endif
    return -1;
}

// The first character of a UTF-8 text: its code when it lies in 1-255, else '?',
// so that every character typed counts as a key.
int first_character(const char* text) {
    auto byte = static_cast<unsigned char>(text[0]);
    if (byte < 0x80) return byte;
    if ((byte & 0xE0) == 0xC0 && (text[1] & 0xC0) == 0x80) {
        int code = ((byte & 0x1F) << 6) | (text[1] & 0x3F);
        if (code < 256) return code;
    }
    return '?';
}

class WindowBackend final : public Backend {
public:
    ~WindowBackend() override { close(); }

    bool open(int width, int height) override {
        if (window_ || width <= 0 || height <= 0) return false;
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
        // NOTE: the software renderer is enough for a 640 x 480 picture and
        // starts without loading a GL driver (tens of milliseconds); the
        // environment variables SDL_RENDER_DRIVER and
        // SDL_FRAMEBUFFER_ACCELERATION still override these two hints.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
        if (!visible_driver()) {
            SDL_Quit();
            return false;
        }
        width_ = width;
        height_ = height;
        int scale = scale_from_environment();
        if (scale == 0) scale = automatic_scale(width, height);
        window_ = SDL_CreateWindow("encontro", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width * scale,
                                   height * scale, SDL_WINDOW_RESIZABLE);
        if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (renderer_) {
            SDL_RenderSetLogicalSize(renderer_, width, height);
            SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width,
                                         height);
        }
        if (!texture_) {
            close();
            return false;
        }
        shown_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFF000000u);
        x11_fd_ = x11_connection(window_);
        SDL_ShowCursor(SDL_DISABLE);
        SDL_StartTextInput();
        show();
        return true;
    }

    void present(const Frame& frame) override {
        if (!texture_ || !frame.pixels || frame.width != width_ || frame.height != height_) return;
        size_t count = shown_.size();
        for (size_t i = 0; i < count; ++i) shown_[i] = 0xFF000000u | frame.palette[frame.pixels[i] & 15];
        if (frame.pointer.visible) draw_pointer(frame);
        show();
    }

    void pump(int wait_ms, EventSink sink) override {
        if (!window_) return;
        SDL_Event event;
        bool any = SDL_PollEvent(&event);
        if (!any && wait_ms > 0) {
            wait_for_input(wait_ms);
            any = SDL_PollEvent(&event);
        }
        for (; any; any = SDL_PollEvent(&event)) translate(event, sink);
    }

    bool live() const override { return true; }
    uint32_t milliseconds() override { return SDL_GetTicks(); }
    // NOTE: a window always has a mouse with three buttons, as far as the
    // driver's reset is concerned; a missing mouse simply never moves.
    int mouse_buttons() const override { return 3; }
    void set_title(const char* title) override {
        if (window_) SDL_SetWindowTitle(window_, title);
    }

    void close() override {
        // NOTE: the members are cleared before SDL_Quit, so that an exit from
        // within SDL (Xlib ends the process on a fatal X error) cannot run the
        // destructor's close() over freed objects.
        SDL_Texture* texture = texture_;
        SDL_Renderer* renderer = renderer_;
        SDL_Window* window = window_;
        bool started = width_ != 0;
        texture_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
        width_ = height_ = 0;
        x11_fd_ = -1;
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        if (started) SDL_Quit();
    }

private:
    // Waits up to wait_ms for input. On X11 this waits on the connection
    // itself, and SDL_PollEvent then reads what came.
    // NOTE: SDL_WaitEventTimeout would do the same but, on X11, wakes itself
    // by an event sent to the window over a second connection; when the
    // window is closed just after such a wake-up the X server may find the
    // window gone, and the BadWindow error that comes back makes Xlib end the
    // program with status 1 inside SDL_Quit.
    void wait_for_input(int wait_ms) {
        if (x11_fd_ >= 0) {
            pollfd input = {x11_fd_, POLLIN, 0};
            ::poll(&input, 1, wait_ms);
        } else {
            SDL_WaitEventTimeout(nullptr, wait_ms);
        }
    }

    // Draws the 16 x 16 pointer image into shown_: each pixel's colour index is
    // (screen AND screen-mask bit) XOR cursor-mask bit, each bit spread over all
    // four bits of the index, then mapped through the palette.
    void draw_pointer(const Frame& frame) {
        const PointerImage& p = frame.pointer;
        for (int row = 0; row < 16; ++row) {
            int y = p.y - p.hot_y + row;
            if (y < 0 || y >= height_) continue;
            for (int col = 0; col < 16; ++col) {
                int x = p.x - p.hot_x + col;
                if (x < 0 || x >= width_) continue;
                unsigned bit = 0x8000u >> col;
                size_t at = static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
                unsigned index = frame.pixels[at] & 15u;
                if (!(p.screen_mask[row] & bit)) index = 0;
                if (p.cursor_mask[row] & bit) index ^= 15u;
                shown_[at] = 0xFF000000u | frame.palette[index];
            }
        }
    }

    // Uploads shown_ and presents it, letterboxed on black.
    void show() {
        SDL_UpdateTexture(texture_, nullptr, shown_.data(), width_ * 4);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

    // A window position (already mapped to logical pixels by the renderer)
    // clamped to the screen, since the letterbox bars lie outside it.
    void pointer_at(int x, int y, Event& event) const {
        event.x = x < 0 ? 0 : x >= width_ ? width_ - 1 : x;
        event.y = y < 0 ? 0 : y >= height_ ? height_ - 1 : y;
    }

    static void deliver_key(int character, EventSink sink) {
        Event event;
        event.type = Event::Type::key;
        event.key = character;
        sink(event);
    }

    void translate_key(const SDL_KeyboardEvent& key, EventSink sink) {
        SDL_Keycode sym = key.keysym.sym;
        for (const ControlKey& k : kControlKeys)
            if (k.sym == sym) return deliver_key(k.character, sink);
        for (const SpecialKey& k : kSpecialKeys)
            if (k.sym == sym) {
                deliver_key(0, sink);
                return deliver_key(k.scan_code, sink);
            }
        // Ctrl with a letter gives its control code (Ctrl+A = 1), as on the old
        // console; SDL reports no text for it.
        if ((key.keysym.mod & KMOD_CTRL) && sym >= SDLK_a && sym <= SDLK_z)
            deliver_key(static_cast<int>(sym - SDLK_a) + 1, sink);
        // Everything else that gives a character arrives as SDL_TEXTINPUT;
        // modifier keys alone give nothing.
    }

    void translate(const SDL_Event& sdl, EventSink sink) {
        Event event;
        switch (sdl.type) {
        case SDL_QUIT:
            event.type = Event::Type::quit;
            sink(event);
            break;
        case SDL_TEXTINPUT:
            if (sdl.text.text[0]) deliver_key(first_character(sdl.text.text), sink);
            break;
        case SDL_KEYDOWN:
            translate_key(sdl.key, sink);
            break;
        case SDL_MOUSEMOTION:
            event.type = Event::Type::pointer_move;
            pointer_at(sdl.motion.x, sdl.motion.y, event);
            sink(event);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (sdl.button.button != SDL_BUTTON_LEFT && sdl.button.button != SDL_BUTTON_RIGHT &&
                sdl.button.button != SDL_BUTTON_MIDDLE)
                break;
            // The press happens where the button event says, which a motion
            // event may not have reported yet.
            event.type = Event::Type::pointer_move;
            pointer_at(sdl.button.x, sdl.button.y, event);
            sink(event);
            event.type = sdl.type == SDL_MOUSEBUTTONDOWN ? Event::Type::button_down : Event::Type::button_up;
            event.button = sdl.button.button == SDL_BUTTON_LEFT    ? MouseButton::left
                           : sdl.button.button == SDL_BUTTON_RIGHT ? MouseButton::right
                                                                   : MouseButton::middle;
            sink(event);
            break;
        }
        case SDL_WINDOWEVENT:
            // The window system may have lost what was shown: show it again.
            if (sdl.window.event == SDL_WINDOWEVENT_EXPOSED || sdl.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                sdl.window.event == SDL_WINDOWEVENT_RESTORED)
                show();
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            show();
            break;
        default:
            break;
        }
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int width_ = 0, height_ = 0;
    int x11_fd_ = -1;              // the X server connection when SDL shows the window through X11
    std::vector<uint32_t> shown_;  // the last picture shown, pointer included, ARGB
};

}  // namespace

std::unique_ptr<Backend> make_window_backend() { return std::make_unique<WindowBackend>(); }

}  // namespace platform
