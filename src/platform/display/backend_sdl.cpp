// The window backend: shows the emulated screen in an SDL2 window and turns
// SDL's events into the platform's own Event records. This is the only file
// that knows SDL; nothing outside it sees an SDL type.
//
// The picture is scaled by a whole factor (the largest that fits the desktop's
// usable area, or ENCONTRO_SCALE when that fits), without smoothing, into the
// window's own surface; a resized or fullscreen window keeps the picture sharp
// and letterboxed. Only what changed is drawn and sent to the display, at most
// once a refresh, and an idle window sleeps until an event comes. The pointer
// image is drawn over the picture while the desktop's pointer is over the
// picture, never into the framebuffer; the desktop's cursor shows everywhere
// else. On X11 the connection is watched: a display that goes away ends the
// run with kExitDisplayLost, a window destroyed from outside counts as closed.
#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/backend.h"
#include "platform/display/x11_watch.h"
#include "platform/output/snapshot.h"
#include "platform/system/quit.h"

namespace platform {

namespace {

// Scan codes of the old PC keyboard for keys that give no character; getch
// returned 0 and then one of these, so a special key is delivered the same way.
// NOTE: F11 is not among them: it toggles fullscreen, as Alt+Enter does.
struct SpecialKey {
    SDL_Keycode sym;
    int scan_code;
};
constexpr SpecialKey kSpecialKeys[] = {
    {SDLK_F1, 59},     {SDLK_F2, 60},    {SDLK_F3, 61},    {SDLK_F4, 62},       {SDLK_F5, 63},
    {SDLK_F6, 64},     {SDLK_F7, 65},    {SDLK_F8, 66},    {SDLK_F9, 67},       {SDLK_F10, 68},
    {SDLK_F12, 134},   {SDLK_HOME, 71},  {SDLK_UP, 72},    {SDLK_PAGEUP, 73},   {SDLK_LEFT, 75},
    {SDLK_RIGHT, 77},  {SDLK_END, 79},   {SDLK_DOWN, 80},  {SDLK_PAGEDOWN, 81}, {SDLK_INSERT, 82},
    {SDLK_DELETE, 83},
};

// Keys that give a control character, which SDL does not report as text.
struct ControlKey {
    SDL_Keycode sym;
    int character;
};
constexpr ControlKey kControlKeys[] = {
    {SDLK_RETURN, 13}, {SDLK_KP_ENTER, 13}, {SDLK_ESCAPE, 27}, {SDLK_BACKSPACE, 8}, {SDLK_TAB, 9},
};

constexpr int kMaxScale = 16;       // 640 x 16 = 10240 pixels, well within what X11 and others allow
constexpr int kDefaultFrameRate = 60;  // presents a second when the display does not say its refresh

// Reads ENCONTRO_SCALE: a whole number from 1 to kMaxScale written in digits
// only, or 0 when unset or not such a number.
// NOTE: an invalid value is ignored and the automatic factor is used, so a
// typo never keeps the window from opening.
int scale_from_environment() {
    const char* text = std::getenv("ENCONTRO_SCALE");
    if (!text || !*text || std::strlen(text) > 2) return 0;
    int value = 0;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9') return 0;
        value = value * 10 + (*c - '0');
    }
    return value >= 1 && value <= kMaxScale ? value : 0;
}

// The largest whole factor at which a width x height picture fits in
// room_w x room_h pixels; at least 1.
int fitting_scale(int width, int height, double room_w, double room_h) {
    int scale = 1;
    while (scale < kMaxScale && width * (scale + 1) <= room_w && height * (scale + 1) <= room_h) ++scale;
    return scale;
}

// False when SDL found no real display and fell back on a driver that shows
// nothing. NOTE: a window that no one can see would wait for a key forever,
// so that counts as no display, unless SDL_VIDEODRIVER asked for such a driver.
bool visible_driver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    bool invisible = std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return !invisible || (asked && *asked);
}

const char* environment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// Starts SDL's video on the display the environment names: X11 first when
// DISPLAY is set, then Wayland when WAYLAND_DISPLAY is set; SDL_VIDEODRIVER
// chooses for itself. False with the reason when none starts.
// NOTE: left to itself SDL tries every driver it has, and the Wayland library
// prints a line of its own on the terminal when XDG_RUNTIME_DIR is not set.
bool start_video(std::string& reason) {
    if (environment("SDL_VIDEODRIVER")) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        reason = std::string("SDL_VIDEODRIVER=") + environment("SDL_VIDEODRIVER") + ": " + SDL_GetError();
        return false;
    }
    const char* x_display = environment("DISPLAY");
    const char* wayland_display = environment("WAYLAND_DISPLAY");
    if (!x_display && !wayland_display) {
        reason = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return false;
    }
    if (x_display) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        reason = std::string("cannot open the X display \"") + x_display + "\" (" + SDL_GetError() + ")";
    }
    if (wayland_display) {
        if (!reason.empty()) reason += "; ";
        if (wayland_display[0] != '/' && !environment("XDG_RUNTIME_DIR")) {
            reason += std::string("cannot reach the Wayland display \"") + wayland_display +
                      "\" (XDG_RUNTIME_DIR is not set)";
            return false;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        reason += std::string("cannot open the Wayland display \"") + wayland_display + "\" (" + SDL_GetError() + ")";
    }
    return false;
}

// The reason graphics could not start, printed on standard error when the
// program ends.
// NOTE: the program prints its own message on standard output after
// initgraph has returned; the reason follows it. A plain array, so that it
// needs no destructor at exit.
char failure_reason[512];

void print_failure_reason() {
    if (failure_reason[0])
        std::fprintf(stderr, "encontro: no window: %s; ENCONTRO_VIDEO=headless draws into a PNG file instead\n",
                     failure_reason);
}

void report_failure(const std::string& reason) {
    static bool registered = false;
    std::snprintf(failure_reason, sizeof failure_reason, "%s", reason.c_str());
    if (!registered) registered = std::atexit(print_failure_reason) == 0;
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

// Floor division, for window positions left of or above the picture.
int floor_div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }


// A rectangle of screen pixels, x0 and y0 included, x1 and y1 not.
struct Area {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};

Area united(const Area& a, const Area& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

bool same_pointer(const PointerImage& a, const PointerImage& b) {
    return a.visible == b.visible && a.x == b.x && a.y == b.y && a.hot_x == b.hot_x && a.hot_y == b.hot_y &&
           std::equal(std::begin(a.screen_mask), std::end(a.screen_mask), b.screen_mask) &&
           std::equal(std::begin(a.cursor_mask), std::end(a.cursor_mask), b.cursor_mask);
}

class WindowBackend final : public Backend {
public:
    // NOTE: no SDL call here. The backend may be destroyed inside exit()
    // (a static owner), where the display may be gone and SDL would wait on
    // it forever; closing is close()'s work, which graphics always call.
    ~WindowBackend() override = default;

    void set_identity(const WindowIdentity& identity) override { identity_ = identity; }

    bool open(int width, int height) override {
        if (window_ || width <= 0 || height <= 0) return false;
        // NOTE: the window's own surface (shared memory on X11) is enough for
        // a 640 x 480 picture, and starts without loading a GL driver.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // NOTE: SDL would turn SIGINT and SIGTERM into a close of the window
        // (and leave SIGHUP to end the process unannounced); the platform's
        // own catch notes all three, so a signalled run ends with its status.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        catch_quit_signals();
        install_x_handlers();
        std::string reason;
        if (!start_video(reason)) {
            report_failure(reason);
            release_quit_signals();
            remove_x_handlers();
            return false;
        }
        video_started_ = true;
        if (!visible_driver()) {
            report_failure(std::string("no visible display (SDL chose the ") + SDL_GetCurrentVideoDriver() +
                           " driver)");
            close();
            return false;
        }
        width_ = width;
        height_ = height;
        indices_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        palette_[0] = 0;
        SDL_Rect usable = {0, 0, width, height};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, width, height};
        window_ = SDL_CreateWindow(identity_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                   height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
        if (!window_) {
            report_failure(std::string("cannot create the window (") + SDL_GetError() + ")");
            close();
            return false;
        }
        x11_fd_ = watch_x11_connection(window_);
        try {
            name_x11_window(identity_.title);
            size_window(usable);
            set_icon();
            frame_ms_ = frame_interval();
            SDL_StartTextInput();
            SDL_ShowWindow(window_);
            full_redraw_ = true;
            show();
        } catch (const XConnectionLost&) {
            report_failure("the display went away while the window opened");
            display_dead_ = true;
            close();
            return false;
        }
        return true;
    }

    void present(const Frame& frame) override {
        if (!window_ || display_dead_ || !frame.pixels || frame.width != width_ || frame.height != height_) return;
        take_frame(frame);
        if (pending_) guarded([this] { show_when_due(); });
    }

    void pump(int wait_ms, EventSink sink) override {
        if (!window_ || display_dead_) return;
        guarded([&] { pump_events(wait_ms, sink); });
    }

    bool live() const override { return true; }
    uint32_t milliseconds() override { return SDL_GetTicks(); }
    // NOTE: a window always has a mouse with three buttons, as far as the
    // driver's reset is concerned; a missing mouse simply never moves.
    int mouse_buttons() const override { return 3; }
    void set_title(const char* title) override {
        if (!window_ || display_dead_) return;
        guarded([&] {
            SDL_SetWindowTitle(window_, title);
            name_x11_window(title);  // as at open: SDL alone garbles a UTF-8 title
        });
    }

    void close() override {
        release_quit_signals();
        SDL_Window* window = window_;
        bool started = video_started_;
        window_ = nullptr;
        video_started_ = false;
        width_ = height_ = 0;
        x11_fd_ = -1;
        // NOTE: on a dead display SDL would wait on the connection; what it
        // holds goes with the process. So it does for a window destroyed from
        // outside: SDL hides a window before destroying it and may wait for
        // the unmap to be reported, which never comes for a window that no
        // longer exists (a run under openbox hung there for good).
        if (!display_dead_) {
            try {
                if (!(window && x_window_destroyed())) {
                    if (window) SDL_DestroyWindow(window);
                    if (started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
                }
            } catch (const XConnectionLost&) {
                display_dead_ = true;
            }
        }
        remove_x_handlers();
    }

private:
    // Runs work, which calls SDL; when the display goes away during it, ends
    // the run (once: no SDL call is made after it).
    template <typename Work>
    void guarded(Work work) {
        try {
            work();
        } catch (const XConnectionLost&) {
            display_dead_ = true;
            const char* display = environment("DISPLAY");
            std::fprintf(stderr, "encontro: lost the connection to the display %s; the run ends\n",
                         display ? display : "");
            throw EndProgram{kExitDisplayLost};
        }
    }

    // Delivers what is pending, or waits up to wait_ms for the first event,
    // showing a deferred frame when its time comes.
    void pump_events(int wait_ms, EventSink sink) {
        SDL_Event event;
        bool any = SDL_PollEvent(&event) != 0;
        if (!any && wait_ms > 0) {
            const uint32_t start = SDL_GetTicks();
            for (;;) {
                uint32_t waited = SDL_GetTicks() - start;
                if (waited >= static_cast<uint32_t>(wait_ms)) break;
                uint32_t wait = static_cast<uint32_t>(wait_ms) - waited;
                if (pending_) wait = std::min(wait, until_due());
                wait_for_input(static_cast<int>(wait));
                if (pending_) show_when_due();
                any = SDL_PollEvent(&event) != 0;
                if (any || x_window_gone() || caught_quit_signal() != 0) break;
            }
        }
        for (; any; any = SDL_PollEvent(&event) != 0) translate(event, sink);
        if (x_window_gone() && !quit_sent_) {
            quit_sent_ = true;
            Event quit;
            quit.type = Event::Type::quit;
            sink(quit);
        }
        if (pending_) show_when_due();
    }

    // Chooses the window's size: the largest whole factor that fits the
    // desktop's usable area, or ENCONTRO_SCALE reduced to it, counted in the
    // display's pixels (a HiDPI output has more of them than the window has
    // units); the window cannot be made smaller than the picture at factor 1.
    void size_window(const SDL_Rect& usable) {
        int units_w = 0, units_h = 0, pixels_w = 0, pixels_h = 0;
        SDL_GetWindowSize(window_, &units_w, &units_h);
        SDL_GetWindowSizeInPixels(window_, &pixels_w, &pixels_h);
        density_ = units_w > 0 && pixels_w > 0 ? static_cast<double>(pixels_w) / units_w : 1.0;
        const int fits = fitting_scale(width_, height_, usable.w * density_, usable.h * density_);
        const int asked = scale_from_environment();
        int scale = asked != 0 ? asked : fits;
        if (asked > fits) {
            std::fprintf(stderr,
                         "encontro: ENCONTRO_SCALE=%d does not fit the desktop's usable area (%d x %d); using %d\n",
                         asked, usable.w, usable.h, fits);
            scale = fits;
        }
        min_w_ = static_cast<int>(std::ceil(width_ / density_));
        min_h_ = static_cast<int>(std::ceil(height_ / density_));
        SDL_SetWindowMinimumSize(window_, min_w_, min_h_);
        SDL_SetWindowSize(window_, static_cast<int>(std::ceil(width_ * scale / density_)),
                          static_cast<int>(std::ceil(height_ * scale / density_)));
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }

    // The icon of the identity, through its palette.
    void set_icon() {
        const int size = identity_.icon_size;
        if (size <= 0 || identity_.icon_pixels.size() != static_cast<size_t>(size) * static_cast<size_t>(size))
            return;
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!icon) return;
        for (int y = 0; y < size; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(icon->pixels) + y * icon->pitch);
            for (int x = 0; x < size; ++x)
                row[x] = 0xFF000000u | identity_.icon_palette[identity_.icon_pixels[y * size + x] & 15];
        }
        SDL_SetWindowIcon(window_, icon);
        SDL_FreeSurface(icon);
    }

    // Milliseconds between two presents: the display's refresh, or 60 a
    // second when it does not say.
    uint32_t frame_interval() const {
        SDL_DisplayMode mode;
        int rate = kDefaultFrameRate;
        int index = SDL_GetWindowDisplayIndex(window_);
        if (SDL_GetCurrentDisplayMode(index < 0 ? 0 : index, &mode) == 0 && mode.refresh_rate >= 24 &&
            mode.refresh_rate <= 1000)
            rate = mode.refresh_rate;
        return static_cast<uint32_t>(1000 / rate);
    }

    // Keeps what the frame holds and notes what changed since the last one.
    void take_frame(const Frame& frame) {
        if (!std::equal(frame.palette, frame.palette + 16, palette_)) {
            std::copy(frame.palette, frame.palette + 16, palette_);
            full_redraw_ = true;
            pending_ = true;
        }
        const size_t row = static_cast<size_t>(width_);
        for (int y = 0; y < height_; ++y) {
            const uint8_t* from = frame.pixels + static_cast<size_t>(y) * row;
            uint8_t* to = indices_.data() + static_cast<size_t>(y) * row;
            if (std::memcmp(from, to, row) == 0) continue;
            std::memcpy(to, from, row);
            changed_ = united(changed_, Area{0, y, width_, y + 1});
            pending_ = true;
        }
        if (!same_pointer(frame.pointer, pointer_)) {
            pointer_ = frame.pointer;
            pending_ = true;
        }
    }

    // Where the program's pointer is drawn now; empty while it is not.
    Area pointer_area() const {
        if (!pointer_.visible || !host_inside_) return {};
        int x0 = pointer_.x - pointer_.hot_x, y0 = pointer_.y - pointer_.hot_y;
        return {std::max(x0, 0), std::max(y0, 0), std::min(x0 + 16, width_), std::min(y0 + 16, height_)};
    }

    uint32_t until_due() const {
        uint32_t since = SDL_GetTicks() - last_show_ms_;
        return since >= frame_ms_ ? 0 : frame_ms_ - since;
    }

    void show_when_due() {
        if (until_due() == 0) show();
    }

    // Where the picture lies in a window of w x h display pixels: the largest
    // whole factor that fits (at least 1), centred.
    struct Layout {
        int scale, left, top;
    };
    Layout layout_for(int w, int h) const {
        const int scale = std::max(1, std::min(w / width_, h / height_));
        return {scale, (w - width_ * scale) / 2, (h - height_ * scale) / 2};
    }

    // Draws what changed into the window's surface and sends it to the display.
    void show() {
        pending_ = false;
        last_show_ms_ = SDL_GetTicks();
        const Area pointer = pointer_area();
        const bool own_pointer = pointer_.visible && host_inside_;
        if (own_pointer == cursor_shown_) {
            cursor_shown_ = !own_pointer;
            SDL_ShowCursor(cursor_shown_ ? SDL_ENABLE : SDL_DISABLE);
        }
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface || surface->format->BytesPerPixel < 1 || surface->format->BytesPerPixel > 4) return;
        const Layout layout = layout_for(surface->w, surface->h);
        if (surface != surface_ || layout.scale != scale_ || layout.left != left_ || layout.top != top_)
            full_redraw_ = true;
        surface_ = surface;
        scale_ = layout.scale;
        left_ = layout.left;
        top_ = layout.top;
        for (int i = 0; i < 16; ++i)
            mapped_[i] = SDL_MapRGB(surface->format, static_cast<uint8_t>(palette_[i] >> 16),
                                    static_cast<uint8_t>(palette_[i] >> 8), static_cast<uint8_t>(palette_[i]));
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
        if (full_redraw_) {
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
            draw(surface, Area{0, 0, width_, height_}, pointer);
        } else {
            const Area areas[3] = {changed_, pointer_drawn_, pointer};
            int count = 0;
            SDL_Rect rects[3];
            for (const Area& area : areas) {
                if (area.empty()) continue;
                draw(surface, area, pointer);
                rects[count++] = window_rect(surface, area);
            }
            if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
            if (count > 0) SDL_UpdateWindowSurfaceRects(window_, rects, count);
            finish(pointer);
            return;
        }
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        SDL_UpdateWindowSurface(window_);
        finish(pointer);
    }

    void finish(const Area& pointer) {
        full_redraw_ = false;
        changed_ = {};
        pointer_drawn_ = pointer;
    }

    // The part of the surface that shows an area of the screen.
    SDL_Rect window_rect(const SDL_Surface* surface, const Area& area) const {
        int x0 = std::max(0, left_ + area.x0 * scale_), y0 = std::max(0, top_ + area.y0 * scale_);
        int x1 = std::min(surface->w, left_ + area.x1 * scale_), y1 = std::min(surface->h, top_ + area.y1 * scale_);
        return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }

    // The colour index shown at a screen pixel: the framebuffer's, or inside
    // the pointer's area (screen AND screen-mask bit) XOR cursor-mask bit,
    // each bit spread over all four bits of the index.
    unsigned shown_index(int x, int y, const Area& pointer) const {
        unsigned index = indices_[static_cast<size_t>(y) * static_cast<size_t>(width_) + x] & 15u;
        if (x < pointer.x0 || x >= pointer.x1 || y < pointer.y0 || y >= pointer.y1) return index;
        int row = y - (pointer_.y - pointer_.hot_y), col = x - (pointer_.x - pointer_.hot_x);
        unsigned bit = 0x8000u >> col;
        if (!(pointer_.screen_mask[row] & bit)) index = 0;
        if (pointer_.cursor_mask[row] & bit) index ^= 15u;
        return index;
    }

    // Draws an area of the screen into the surface, each pixel a scale x scale
    // block, whatever lies off the surface left out.
    void draw(SDL_Surface* surface, const Area& area, const Area& pointer) {
        const int bytes = surface->format->BytesPerPixel;
        const int x_first = left_ + area.x0 * scale_, x_end = left_ + area.x1 * scale_;
        const int from = std::max(0, x_first), to = std::min(surface->w, x_end);
        if (from >= to) return;
        auto* pixels = static_cast<uint8_t*>(surface->pixels);
        for (int y = area.y0; y < area.y1; ++y) {
            const int first_row = top_ + y * scale_;
            uint8_t* line = nullptr;
            for (int r = 0; r < scale_; ++r) {
                const int sy = first_row + r;
                if (sy < 0 || sy >= surface->h) continue;
                uint8_t* target = pixels + static_cast<size_t>(sy) * surface->pitch + static_cast<size_t>(from) * bytes;
                if (line) {
                    std::memcpy(target, line, static_cast<size_t>(to - from) * bytes);
                    continue;
                }
                line = target;
                for (int sx = from; sx < to; ++sx) {
                    const int x = area.x0 + (sx - x_first) / scale_;
                    store(target + static_cast<size_t>(sx - from) * bytes, mapped_[shown_index(x, y, pointer)], bytes);
                }
            }
        }
    }

    static void store(uint8_t* at, uint32_t value, int bytes) {
        switch (bytes) {
        case 4: std::memcpy(at, &value, 4); break;
        case 2: {
            auto v = static_cast<uint16_t>(value);
            std::memcpy(at, &v, 2);
            break;
        }
        case 3:
            if (SDL_BYTEORDER == SDL_LIL_ENDIAN) {
                at[0] = static_cast<uint8_t>(value);
                at[1] = static_cast<uint8_t>(value >> 8);
                at[2] = static_cast<uint8_t>(value >> 16);
            } else {
                at[0] = static_cast<uint8_t>(value >> 16);
                at[1] = static_cast<uint8_t>(value >> 8);
                at[2] = static_cast<uint8_t>(value);
            }
            break;
        default: *at = static_cast<uint8_t>(value); break;
        }
    }

    // Waits up to wait_ms for input. On X11 this waits on the connection
    // itself, and SDL_PollEvent then reads what came.
    // NOTE: SDL_WaitEventTimeout would do the same but, on X11, wakes itself
    // by an event sent to the window over a second connection; when the
    // window is closed just after such a wake-up the X server may find the
    // window gone, and the BadWindow error that comes back makes Xlib end the
    // program with status 1 inside SDL_Quit.
    void wait_for_input(int wait_ms) {
        if (wait_ms <= 0) return;
        if (x11_fd_ >= 0) {
            pollfd input = {x11_fd_, POLLIN, 0};
            ::poll(&input, 1, wait_ms);
        } else {
            SDL_WaitEventTimeout(nullptr, wait_ms);
        }
    }

    // A window position, in window units, as a screen pixel; sets whether it
    // lies on the picture.
    void map_pointer(int x, int y, Event& event) {
        // NOTE: the layout of the window as it is now, which may be newer
        // than the one last drawn (a resize not shown yet).
        int w = 0, h = 0;
        SDL_GetWindowSizeInPixels(window_, &w, &h);
        const Layout layout = layout_for(w, h);
        const int px = static_cast<int>(std::floor(x * density_)), py = static_cast<int>(std::floor(y * density_));
        const int sx = floor_div(px - layout.left, layout.scale), sy = floor_div(py - layout.top, layout.scale);
        set_host_inside(sx >= 0 && sx < width_ && sy >= 0 && sy < height_);
        event.x = std::clamp(sx, 0, width_ - 1);
        event.y = std::clamp(sy, 0, height_ - 1);
    }

    // Reports where the desktop's pointer is now, when it lies on the window.
    // NOTE: a window that grows or shrinks under a pointer at rest (fullscreen
    // on or off) gets no motion event, and the picture moved under the pointer.
    void report_pointer(EventSink sink) {
        int gx = 0, gy = 0, wx = 0, wy = 0, w = 0, h = 0;
        SDL_GetGlobalMouseState(&gx, &gy);
        SDL_GetWindowPosition(window_, &wx, &wy);
        SDL_GetWindowSize(window_, &w, &h);
        if (gx < wx || gy < wy || gx >= wx + w || gy >= wy + h) return;
        Event event;
        event.type = Event::Type::pointer_move;
        map_pointer(gx - wx, gy - wy, event);
        sink(event);
    }

    void set_host_inside(bool inside) {
        if (inside == host_inside_) return;
        host_inside_ = inside;
        pending_ = true;
    }

    // Desktop fullscreen on or off. Without a window manager nothing would
    // act on SDL's request, so the window covers the display itself.
    void toggle_fullscreen() {
        full_redraw_ = true;
        pending_ = true;
        if (covering_display_) {
            covering_display_ = false;
            SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
            SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
            return;
        }
        const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        if (fullscreen || window_manager_present()) {
            SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
            return;
        }
        SDL_Rect bounds;
        int index = SDL_GetWindowDisplayIndex(window_);
        if (SDL_GetDisplayBounds(index < 0 ? 0 : index, &bounds) != 0) return;
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
        covering_display_ = true;
        SDL_SetWindowPosition(window_, bounds.x, bounds.y);
        SDL_SetWindowSize(window_, bounds.w, bounds.h);
    }

    // A window made smaller than the picture at factor 1 is given that size
    // back (a window manager does so from the minimum size; without one, the
    // window does it itself).
    void keep_minimum_size(int w, int h) {
        if (covering_display_ || (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)))
            return;
        if (w >= min_w_ && h >= min_h_) return;
        SDL_SetWindowSize(window_, std::max(w, min_w_), std::max(h, min_h_));
    }

    static void deliver_key(int character, EventSink sink) {
        Event event;
        event.type = Event::Type::key;
        event.key = character;
        sink(event);
    }

    void translate_key(const SDL_KeyboardEvent& key, EventSink sink) {
        SDL_Keycode sym = key.keysym.sym;
        const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
        // Alt+Enter and F11 toggle fullscreen, as in ports of DOS programs;
        // Alt+Tab belongs to the desktop. None of them is a key.
        if (sym == SDLK_F11 || (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER))) {
            if (!key.repeat) toggle_fullscreen();
            return;
        }
        if (alt && sym == SDLK_TAB) return;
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
        case SDL_KEYUP:
            if (sdl.key.keysym.sym == SDLK_LSHIFT || sdl.key.keysym.sym == SDLK_RSHIFT) {
                // Either Shift key: the state after this change, both keys counted.
                event.type = Event::Type::shift;
                event.down = (SDL_GetModState() & KMOD_SHIFT) != 0;
                sink(event);
            } else if (sdl.type == SDL_KEYDOWN) {
                translate_key(sdl.key, sink);
            }
            break;
        case SDL_MOUSEWHEEL:
            if (sdl.wheel.y != 0) {
                event.type = Event::Type::wheel;
                event.notches = sdl.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -sdl.wheel.y : sdl.wheel.y;
                sink(event);
            }
            break;
        case SDL_MOUSEMOTION:
            event.type = Event::Type::pointer_move;
            map_pointer(sdl.motion.x, sdl.motion.y, event);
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
            map_pointer(sdl.button.x, sdl.button.y, event);
            sink(event);
            event.type = sdl.type == SDL_MOUSEBUTTONDOWN ? Event::Type::button_down : Event::Type::button_up;
            event.button = sdl.button.button == SDL_BUTTON_LEFT    ? MouseButton::left
                           : sdl.button.button == SDL_BUTTON_RIGHT ? MouseButton::right
                                                                   : MouseButton::middle;
            sink(event);
            break;
        }
        case SDL_WINDOWEVENT:
            switch (sdl.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                keep_minimum_size(sdl.window.data1, sdl.window.data2);
                report_pointer(sink);
                [[fallthrough]];
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
                // The window system may have lost what was shown: show it again.
                full_redraw_ = true;
                pending_ = true;
                break;
            case SDL_WINDOWEVENT_LEAVE:
                set_host_inside(false);
                break;
            case SDL_WINDOWEVENT_ENTER:
                report_pointer(sink);
                break;
            default:
                break;
            }
            break;
        case SDL_SYSWMEVENT:
            if (destroys_window(sdl.syswm.msg)) note_x_window_gone();
            break;
        default:
            break;
        }
    }

    WindowIdentity identity_;
    SDL_Window* window_ = nullptr;
    bool video_started_ = false;
    bool display_dead_ = false;    // the display went away: no SDL call any more
    bool quit_sent_ = false;       // the window's disappearance was reported
    int width_ = 0, height_ = 0;   // the screen, in pixels
    double density_ = 1.0;         // display pixels per window unit
    int min_w_ = 0, min_h_ = 0;    // the smallest window, in window units
    bool covering_display_ = false;  // fullscreen made by the window itself (no window manager)
    SDL_Rect windowed_ = {};         // where the window was before it covered the display
    int x11_fd_ = -1;              // the X server connection when SDL shows the window through X11

    std::vector<uint8_t> indices_;  // the last frame's colour indices
    uint32_t palette_[16] = {};     // and palette
    PointerImage pointer_;          // and pointer
    bool host_inside_ = false;      // the desktop's pointer lies on the picture
    bool cursor_shown_ = true;      // the desktop's cursor shows over the window

    // What is on the window's surface, and what must be drawn again.
    SDL_Surface* surface_ = nullptr;
    int scale_ = 1, left_ = 0, top_ = 0;
    uint32_t mapped_[16] = {};     // the palette in the surface's pixel format
    bool full_redraw_ = true;
    Area changed_;                 // rows of the framebuffer changed since the last show
    Area pointer_drawn_;           // where the pointer was drawn at the last show
    bool pending_ = false;         // something changed that is not shown yet
    uint32_t last_show_ms_ = 0;
    uint32_t frame_ms_ = 1000 / kDefaultFrameRate;
};

}  // namespace

std::unique_ptr<Backend> make_window_backend() { return std::make_unique<WindowBackend>(); }

}  // namespace platform
