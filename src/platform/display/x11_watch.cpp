// The window module's watch over SDL's X11 connection: Xlib's error handlers,
// which tell a display that went away and a window destroyed from outside,
// the window manager's presence and the window's name. Without X11 in SDL
// every function here does nothing.
#include "platform/display/x11_watch.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/output/snapshot.h"
#include "platform/display/backend.h"

namespace platform {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// What the Xlib handlers know of the window's X connection. Xlib calls them
// with no room for a context, so this is module state.
struct XWatch {
    ::Display* display = nullptr;  // SDL's connection, once the window is open
    ::Window window = 0;           // the window, for errors about it
    bool window_gone = false;      // the window was destroyed by someone else
    XErrorHandler previous_error = nullptr;
    XIOErrorHandler previous_io_error = nullptr;
    struct sigaction previous_sigpipe = {};
    bool installed = false;
};
XWatch x_watch;

// Protocol errors: one about the window means it no longer exists; the rest
// are let go.
// NOTE: Xlib's default handler ends the process (status 1) on any error, and
// SDL's own handler hands errors to the one it found at its start, this one.
int on_x_error(::Display*, XErrorEvent* error) {
    if ((error->error_code == BadWindow || error->error_code == BadDrawable) && x_watch.window != 0 &&
        error->resourceid == x_watch.window)
        x_watch.window_gone = true;
    return 0;
}

const char* environment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// The connection broke. For SDL's connection, Xlib goes on to on_x_io_exit.
// Before the window is open SDL's connection is not known yet, and Xlib would
// end the process with status 1: the run ends here, the snapshot written.
int on_x_io_error(::Display* display) {
    if (x_watch.display != nullptr && display == x_watch.display) return 0;
    if (x_watch.display == nullptr) {
        std::fprintf(stderr, "encontro: lost the connection to the display %s; the run ends\n",
                     environment("DISPLAY") ? environment("DISPLAY") : "");
        std::fflush(stdout);
        const char* file = environment("ENCONTRO_SNAPSHOT");
        if (file) (void)snapshot_or_report(file);
        _exit(kExitDisplayLost);
    }
    return x_watch.previous_io_error ? x_watch.previous_io_error(display) : 0;
}

// Called by Xlib after on_x_io_error instead of exit(1).
// NOTE: returning is no way out: Xlib would return to SDL, which waits for
// events in loops (XIfEvent) that never end on a dead connection. The
// exception unwinds those C frames (built with unwind tables, as Debian
// builds them) back to the backend, which then ends the run itself.
void on_x_io_exit(::Display*, void*) { throw XConnectionLost{}; }

}  // namespace

// NOTE: SIGPIPE is ignored while the window is open: Xlib writing to the
// socket of a server that has ended would otherwise kill the process before
// any handler of Xlib's is called.
void install_x_handlers() {
    if (x_watch.installed) return;
    x_watch = XWatch{};
    x_watch.previous_error = XSetErrorHandler(on_x_error);
    x_watch.previous_io_error = XSetIOErrorHandler(on_x_io_error);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &x_watch.previous_sigpipe);
    x_watch.installed = true;
}

void remove_x_handlers() {
    if (!x_watch.installed) return;
    XSetErrorHandler(x_watch.previous_error);
    XSetIOErrorHandler(x_watch.previous_io_error);
    sigaction(SIGPIPE, &x_watch.previous_sigpipe, nullptr);
    x_watch = XWatch{};
}

// Watches SDL's connection of the window; its file descriptor, or -1 when
// SDL does not show the window through X11.
int watch_x11_connection(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return -1;
    x_watch.display = info.info.x11.display;
    x_watch.window = info.info.x11.window;
    XSetIOErrorExitHandler(x_watch.display, on_x_io_exit, nullptr);
    // DestroyNotify reaches SDL as a window-manager event only when asked for.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    return ConnectionNumber(x_watch.display);
}

bool x_window_gone() { return x_watch.window_gone; }

void note_x_window_gone() { x_watch.window_gone = true; }

// True when the window no longer exists: its destruction was seen, or the X
// server says so now (the error handler notes the BadWindow).
bool x_window_destroyed() {
    if (x_watch.window_gone) return true;
    if (!x_watch.display || !x_watch.window) return false;
    XWindowAttributes attributes;
    const bool exists = XGetWindowAttributes(x_watch.display, x_watch.window, &attributes) != 0;
    return !exists || x_watch.window_gone;
}

// True unless SDL shows the window through X11 and no window manager runs
// (none has named itself on the root window), so that nothing would act on
// SDL's requests for fullscreen.
bool window_manager_present() {
    if (!x_watch.display) return true;
    ::Display* display = x_watch.display;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(display, DefaultRootWindow(display),
                                          XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), 0, 1, False,
                                          XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
                       data && count == 1;
    if (data) XFree(data);
    return found;
}

namespace {

// A UTF-8 title in ISO Latin-1, the encoding of the old title property: the
// dash as '-', other characters beyond Latin-1 as '?'.
std::string latin1_title(const std::string& title) {
    std::string latin1;
    for (size_t i = 0; i < title.size();) {
        auto c = static_cast<unsigned char>(title[i]);
        size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (length == 1) latin1 += static_cast<char>(c);
        else if (length == 2 && i + 1 < title.size())
            latin1 += static_cast<char>(((c & 0x1F) << 6) | (static_cast<unsigned char>(title[i + 1]) & 0x3F));
        else if (title.compare(i, 3, "\xE2\x80\x94") == 0) latin1 += '-';
        else latin1 += '?';
        i += length;
    }
    return latin1;
}

}  // namespace

// Names the X window: _NET_WM_NAME in UTF-8 for today's window managers,
// WM_NAME in Latin-1 for the others.
// NOTE: SDL converts the title through the C library's locale, which this
// program never sets, and then leaves _NET_WM_NAME out and garbles WM_NAME.
void name_x11_window(const std::string& title) {
    if (!x_watch.display || !x_watch.window) return;
    ::Display* display = x_watch.display;
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, x_watch.window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    const std::string latin1 = latin1_title(title);
    XChangeProperty(display, x_watch.window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(latin1.data()), static_cast<int>(latin1.size()));
    XFlush(display);
}

// True for the X event that says the window was destroyed.
bool destroys_window(const SDL_SysWMmsg* message) {
    return message && message->subsystem == SDL_SYSWM_X11 && message->msg.x11.event.type == DestroyNotify &&
           message->msg.x11.event.xdestroywindow.window == x_watch.window;
}
#else
void install_x_handlers() {}
void remove_x_handlers() {}
int watch_x11_connection(SDL_Window*) { return -1; }
bool x_window_gone() { return false; }
void note_x_window_gone() {}
bool x_window_destroyed() { return false; }
bool window_manager_present() { return true; }
void name_x11_window(const std::string&) {}
bool destroys_window(const SDL_SysWMmsg*) { return false; }
#endif

}  // namespace platform
