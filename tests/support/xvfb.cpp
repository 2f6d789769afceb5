/*
 * Gives tests a private X server, drives windows on it and compares what appears with an expected
 * picture. The Xvfb object starts the server, learns its display number through a pipe and stops
 * it again; each query or action opens its own connection to that display or runs xdotool against
 * it. BackgroundRun starts the program on such a display and tracks its exit, output and processor
 * time. Screenshots, enlarged snapshots, crops and drawn-in pointers share one RGB picture form,
 * so count_differences can compare them pixel by pixel. The fixture at the end joins the server to
 * a program run.
 */
#include "support/xvfb.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace testing_support {

namespace {

// The steady clock does not jump when the system time is changed, so deadlines built on it hold.
int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Asks the shell, whose command -v succeeds only when it can resolve the name.
bool on_path(const char* program) {
    std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// X errors (a window that has just gone away) are expected in these tests;
// Xlib's default handler would end the test process.
int ignore_x_error(::Display*, XErrorEvent*) { return 0; }

// One short-lived connection to the display for each query, so no state is
// shared between tests or left open.
class Connection {
public:
    // dpy_ is null when the server cannot be reached, so users test get() first. The error handler
    // is global to the process and stays installed after this connection closes.
    explicit Connection(const std::string& display) : dpy_(XOpenDisplay(display.c_str())) {
        XSetErrorHandler(ignore_x_error);
    }
    ~Connection() {
        if (dpy_) XCloseDisplay(dpy_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ::Display* get() const { return dpy_; }

private:
    ::Display* dpy_;
};

// Counts the zero bits below the lowest set one: 0xFF0000 gives 16. A zero mask gives 0; without
// the first test the loop would never end on it.
unsigned shift_of(unsigned long mask) {
    unsigned shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// A window's name: _NET_WM_NAME (UTF-8) when it has one, else WM_NAME; nothing without either.
std::optional<std::string> window_name(::Display* dpy, Window window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length is counted in 32-bit units, so up to 4096 bytes of the name are read.
    if (XGetWindowProperty(dpy, window, XInternAtom(dpy, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(dpy, "UTF8_STRING", False), &type, &format, &count, &after, &data) == Success &&
        data) {
        std::string name(reinterpret_cast<char*>(data), count);
        XFree(data);
        if (type != None) return name;
    }
    char* title = nullptr;
    if (XFetchName(dpy, window, &title) && title) {
        std::string name = title;
        XFree(title);
        return name;
    }
    return std::nullopt;
}

// Searches the window tree below parent for a mapped window named name.
Window find_named(::Display* dpy, Window parent, const std::string& name) {
    Window root_return, parent_return, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy, parent, &root_return, &parent_return, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        // A window without a name compares unequal to any string. IsViewable also requires every
        // ancestor to be mapped, so a window in a hidden parent does not match.
        if (window_name(dpy, children[i]) == name && XGetWindowAttributes(dpy, children[i], &attributes) &&
            attributes.map_state == IsViewable)
            found = children[i];
        // A window manager puts program windows inside frames of its own, so the search has to go
        // below the root's direct children.
        if (!found) found = find_named(dpy, children[i], name);
    }
    if (children) XFree(children);
    return found;
}

}  // namespace

bool Xvfb::available() { return on_path("Xvfb") && on_path("xdotool"); }

// Returns only after the server has reported its number or the wait has failed; on failure
// display_ is not set. Width 640, height 480 and depth 24 become the screen text 640x480x24.
Xvfb::Xvfb(int width, int height, int depth) {
    if (!available()) return;
    int fds[2];
    if (pipe(fds) != 0) return;
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
    // Descriptors made by pipe stay open across exec, so the server can write to this same number.
    std::string fd_text = std::to_string(fds[1]);
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        // -displayfd: Xvfb picks a free display number itself and writes it
        // to the pipe once it accepts connections, so parallel tests never clash.
        execlp("Xvfb", "Xvfb", "-displayfd", fd_text.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's copy closed, a server that dies early causes end of file, and the loop
    // below stops at once instead of waiting the full 10 seconds.
    close(fds[1]);
    std::string number;
    auto deadline = now_ns() + 10'000'000'000LL;
    while (now_ns() < deadline) {
        pollfd pfd = {fds[0], POLLIN, 0};
        if (::poll(&pfd, 1, 100) <= 0) continue;
        char c;
        // Read byte by byte up to the newline: the characters 9, 9 and newline give the display
        // :99.
        if (read(fds[0], &c, 1) != 1) break;
        if (c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
}

// The window manager goes first, while its server is still there. The server gets SIGTERM, not
// SIGKILL, so that it can remove its lock file and socket. Each waitpid reaps the child so that no
// zombie remains.
Xvfb::~Xvfb() {
    if (window_manager_ > 0) {
        kill(window_manager_, SIGKILL);
        int status;
        waitpid(window_manager_, &status, 0);
    }
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status;
        waitpid(pid_, &status, 0);
    }
}

bool Xvfb::window_manager_available() { return on_path("openbox"); }

// Returns true only once the window manager is ready, so a window opened afterwards is managed
// from the start. On a timeout the process is left for the destructor to end.
bool Xvfb::start_window_manager() {
    if (!ok() || !window_manager_available()) return false;
    window_manager_ = fork();
    if (window_manager_ == 0) {
        int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        // Set in the child alone; the test process keeps its own DISPLAY.
        setenv("DISPLAY", display_.c_str(), 1);
        // A configuration of its own, so no user's settings take part.
        execlp("openbox", "openbox", "--config-file", "/dev/null", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The window manager is at work once it has named itself on the root window.
    Connection connection(display_);
    if (!connection.get()) return false;
    ::Display* dpy = connection.get();
    const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    auto deadline = now_ns() + 10'000'000'000LL;
    while (now_ns() < deadline) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                               &after, &data) == Success &&
            data) {
            XFree(data);
            // A buffer can come back with no items in it when the property has another type, so
            // the count decides.
            if (count == 1) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Ends the server abruptly, as a crash would. Resetting pid_ keeps the destructor from signalling
// a process that is already reaped.
void Xvfb::kill_server() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

// Tells whether the current cursor image is wholly transparent. No value means that the question
// could not be answered, because the server or the XFixes extension was not there.
std::optional<bool> Xvfb::cursor_hidden() const {
    Connection connection(display_);
    int event_base = 0, error_base = 0;
    if (!connection.get() || !XFixesQueryExtension(connection.get(), &event_base, &error_base)) return std::nullopt;
    XFixesCursorImage* cursor = XFixesGetCursorImage(connection.get());
    if (!cursor) return std::nullopt;
    bool hidden = true;
    // The top byte of each pixel is its alpha, so a single pixel with any opacity makes the cursor
    // visible.
    for (size_t i = 0; i < size_t(cursor->width) * cursor->height; ++i)
        if ((cursor->pixels[i] >> 24) & 0xFF) hidden = false;
    XFree(cursor);
    return hidden;
}

RgbImage Xvfb::icon(unsigned long window) const {
    RgbImage image;
    Connection connection(display_);
    if (!connection.get()) return image;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The limit of 1 << 20 units of 32 bits allows 4 MiB of icon data.
    if (XGetWindowProperty(connection.get(), window, XInternAtom(connection.get(), "_NET_WM_ICON", False), 0,
                           1 << 20, False, XA_CARDINAL, &type, &format, &count, &after, &data) != Success ||
        !data)
        return image;
    // 32-bit properties come back as longs: width, height, then ARGB pixels.
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    // The sizes come from the program under test, so they are checked against the number of values
    // received: a 16 by 16 icon needs 2 + 256 = 258. Further icons after the first are not read.
    if (count >= 2 && values[0] > 0 && values[1] > 0 && count >= 2 + values[0] * values[1]) {
        image.width = int(values[0]);
        image.height = int(values[1]);
        // The mask drops the alpha byte and leaves 0xRRGGBB.
        for (unsigned long i = 0; i < values[0] * values[1]; ++i) image.rgb.push_back(uint32_t(values[2 + i]) & 0xFFFFFF);
    }
    XFree(data);
    return image;
}

// Takes the window away without asking the program, unlike close_window. XSync waits until the
// server has carried out the request.
void Xvfb::destroy_window(unsigned long window) const {
    Connection connection(display_);
    if (!connection.get()) return;
    XDestroyWindow(connection.get(), window);
    XSync(connection.get(), False);
}

// Returns what the command printed on standard output; its standard error goes to the test's own.
// The DISPLAY prefix is shell syntax that covers only the first command, so a chain of commands
// would need it repeated.
std::string Xvfb::run(const std::string& command, int* status) const {
    std::string full = "DISPLAY=" + display_ + " " + command;
    std::string out;
    FILE* pipe = popen(full.c_str(), "r");
    if (!pipe) {
        if (status) *status = -1;
        return out;
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    int result = pclose(pipe);
    // A command ended by a signal has no exit code and reports -1, as does one that could not be
    // started.
    if (status) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return out;
}

unsigned long Xvfb::find_window(const std::string& name, int timeout_ms) const {
    // Widened before multiplying: 3000 ms is 3,000,000,000 ns, more than a 32-bit int holds.
    auto deadline = now_ns() + int64_t(timeout_ms) * 1'000'000;
    Connection connection(display_);
    if (!connection.get()) return 0;
    // The body runs before the clock is checked, so a timeout of 0 still searches once. The result
    // is 0 when no viewable window has the name.
    do {
        XSync(connection.get(), False);
        Window found = find_named(connection.get(), DefaultRootWindow(connection.get()), name);
        if (found) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (now_ns() < deadline);
    return 0;
}

bool Xvfb::window_visible(unsigned long window) const {
    Connection connection(display_);
    XWindowAttributes attributes;
    // For a window that is gone the server sends an error, which the installed handler swallows,
    // and the attribute call returns 0, so the answer is false.
    return connection.get() && XGetWindowAttributes(connection.get(), window, &attributes) &&
           attributes.map_state == IsViewable;
}

WindowGeometry Xvfb::geometry(unsigned long window) const {
    WindowGeometry g;
    Connection connection(display_);
    XWindowAttributes attributes;
    if (!connection.get() || !XGetWindowAttributes(connection.get(), window, &attributes)) return g;
    Window child;
    // attributes.x and y are relative to the parent, which may be a window manager's frame;
    // translating the window's own corner gives its place on the screen.
    XTranslateCoordinates(connection.get(), window, DefaultRootWindow(connection.get()), 0, 0, &g.x, &g.y, &child);
    g.width = attributes.width;
    g.height = attributes.height;
    return g;
}

// Takes screenshots until one matches, since the program draws in its own time. On a timeout the
// last shot is returned, so the test can report how it differs. At least one shot is taken.
RgbImage Xvfb::wait_for_picture(unsigned long window, const RgbImage& expected, int timeout_ms) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    RgbImage shot;
    do {
        shot = screenshot(window);
        if (count_differences(shot, expected) == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < deadline);
    return shot;
}

RgbImage Xvfb::screenshot(unsigned long window) const {
    RgbImage shot;
    Connection connection(display_);
    XWindowAttributes attributes;
    if (!connection.get() || !XGetWindowAttributes(connection.get(), window, &attributes)) return shot;
    // Can fail even for an existing window, for instance when it is unmapped or reaches beyond the
    // screen; the result is then an empty picture.
    XImage* image = XGetImage(connection.get(), window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return shot;
    // The channel layout is taken from the image, not assumed. With a red mask of 0xFF0000, pixel
    // 0x123456 gives red 0x12.
    unsigned rs = shift_of(image->red_mask), gs = shift_of(image->green_mask), bs = shift_of(image->blue_mask);
    shot.width = attributes.width;
    shot.height = attributes.height;
    shot.rgb.resize(static_cast<size_t>(shot.width) * static_cast<size_t>(shot.height));
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            unsigned long p = XGetPixel(image, x, y);
            uint32_t r = uint32_t((p & image->red_mask) >> rs) & 0xFF;
            uint32_t g = uint32_t((p & image->green_mask) >> gs) & 0xFF;
            uint32_t b = uint32_t((p & image->blue_mask) >> bs) & 0xFF;
            shot.rgb[static_cast<size_t>(y) * shot.width + x] = (r << 16) | (g << 8) | b;
        }
    XDestroyImage(image);
    return shot;
}

// With --sync xdotool waits for the pointer to move before it exits, so a click that follows
// happens at the new place.
void Xvfb::move_pointer(int x, int y) const {
    run("xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y));
}

// Turns a point in the window into a screen position: (10, 5) in a window at (100, 50) is (110,
// 55). The window is looked up on each call, so an earlier move of it is taken into account.
void Xvfb::move_pointer_in(unsigned long window, int x, int y) const {
    WindowGeometry g = geometry(window);
    move_pointer(g.x + x, g.y + y);
}

// Presses and releases at the pointer's present position, so move the pointer first. Buttons
// follow X numbering: 1 left, 2 middle, 3 right.
void Xvfb::click(int button) const { run("xdotool click " + std::to_string(button)); }

// The button stays down until button_up is called with the same number, which lets a test move the
// pointer in between to drag.
void Xvfb::button_down(int button) const { run("xdotool mousedown " + std::to_string(button)); }

void Xvfb::button_up(int button) const { run("xdotool mouseup " + std::to_string(button)); }

void Xvfb::key(unsigned long window, const std::string& keysym) const {
    // Without a window manager nothing gives the window the focus; keys typed
    // would go to whatever lies under the pointer.
    run("xdotool windowfocus --sync " + std::to_string(window) + " key " + keysym);
}

// Sends the message a window manager sends when the user closes a window. It is only a request:
// the program decides what to do, and the window may still exist on return.
void Xvfb::close_window(unsigned long window) const {
    Connection connection(display_);
    ::Display* dpy = connection.get();
    if (!dpy) return;
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    // Format 32 means that the payload is read from data.l: the protocol first, then the time.
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With no event mask the server delivers the message to the client that created the window,
    // whatever events it has selected.
    XSendEvent(dpy, window, False, NoEventMask, &event);
    XSync(dpy, False);
}

// Also moves the window to its parent's top left corner. On return the server has received the
// request, but the program may not have redrawn yet.
void Xvfb::resize_window(unsigned long window, int width, int height) const {
    Connection connection(display_);
    if (!connection.get()) return;
    XMoveResizeWindow(connection.get(), window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(connection.get(), False);
}

// The output files have fixed names and are emptied at the start, so two runs in progress need
// different directories. The display given here replaces any DISPLAY in options.env.
BackgroundRun::BackgroundRun(const RunOptions& options, const std::string& display) {
    std::string dir = options.cwd.empty() ? std::string(".") : options.cwd;
    out_file_ = dir + "/stdout.txt";
    err_file_ = dir + "/stderr.txt";
    std::map<std::string, std::string> env = options.env;
    env["DISPLAY"] = display;
    const std::vector<std::string> env_strings = program_environment(env);
    // Taken just before the fork, so elapsed_ms includes the program's start-up.
    start_ns_ = now_ns();
    pid_ = fork();
    if (pid_ == 0) {
        int in = open("/dev/null", O_RDONLY);
        int out = open(out_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in >= 0) dup2(in, 0);
        if (out >= 0) dup2(out, 1);
        if (err >= 0) dup2(err, 2);
        if (chdir(dir.c_str()) != 0) _exit(126);
        exec_encontro(options, env_strings);
    }
}

// Kills only a process that has not been reaped. The output files stay for the owner of the
// directory to remove.
BackgroundRun::~BackgroundRun() {
    if (pid_ > 0 && !status_) {
        kill(pid_, SIGKILL);
        int status;
        waitpid(pid_, &status, 0);
    }
}

double BackgroundRun::elapsed_ms() const { return double(now_ns() - start_ns_) / 1e6; }

// The first call that sees the exit stores it, and later calls return the stored value at once. No
// value means that the program was still running when the time ran out.
std::optional<int> BackgroundRun::wait_exit(int timeout_ms) {
    auto deadline = now_ns() + int64_t(timeout_ms) * 1'000'000;
    while (!status_ && pid_ > 0) {
        int status = 0;
        pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            // An ordinary exit keeps its code; a signal becomes 128 plus its number, so SIGSEGV
            // (11) gives 139.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        // Checked after waitpid, so a timeout of 0 makes exactly one attempt.
        if (now_ns() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status_;
}

// Looks once without waiting. If the program has just ended, this call also reaps it and stores
// its status.
bool BackgroundRun::running() { return pid_ > 0 && !wait_exit(0); }

// Ask while the program runs or before its exit is collected: a reaped process has no /proc entry,
// and the result is then -1.
double BackgroundRun::cpu_ms() const {
    std::ifstream file("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The command name in parentheses may hold blanks: count fields after it.
    size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    // Skips the parenthesis and the blank after it, so the first field read is the state.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long utime = -1, stime = -1;
    // Fields 3 onward: state is field 3, utime field 14, stime field 15.
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number == 14) utime = std::stol(field);
        if (number == 15) stime = std::stol(field);
    }
    if (utime < 0 || stime < 0) return -1;
    // Ticks are turned into milliseconds by the system's rate: 12 + 3 ticks at 100 per second are
    // 150 ms.
    return double(utime + stime) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// Can be called while the program runs; it then returns what has been written to the file so far,
// without anything still in the program's buffers.
std::string BackgroundRun::out() const {
    std::ifstream file(out_file_);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::string BackgroundRun::err() const {
    std::ifstream file(err_file_);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Builds the picture a window should show: palette colours, with each snapshot pixel enlarged to a
// square of scale by scale. An unusable snapshot or a scale below 1 gives an empty picture.
RgbImage snapshot_colours(const Image& snapshot, int scale) {
    RgbImage image;
    if (!snapshot.ok() || snapshot.index.empty() || scale < 1) return image;
    image.width = snapshot.width * scale;
    image.height = snapshot.height * scale;
    image.rgb.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // Integer division picks the source pixel: at scale 2, (5, 3) comes from (2, 1).
            uint8_t index = snapshot.at(x / scale, y / scale);
            // An index beyond the palette becomes a value with its top byte set. Screenshot pixels
            // have only 24 bits, so it can never match one by chance.
            image.rgb[static_cast<size_t>(y) * image.width + x] =
                index < snapshot.palette.size() ? snapshot.palette[index] : 0xFFFFFFFFu;
        }
    return image;
}

// Returns 0 only for pictures of equal size and content. When where is given it describes the
// first difference in reading order, and it is left untouched if there is none.
long count_differences(const RgbImage& a, const RgbImage& b, std::string* where) {
    if (a.width != b.width || a.height != b.height) {
        if (where)
            *where = "sizes differ: " + std::to_string(a.width) + "x" + std::to_string(a.height) + " and " +
                     std::to_string(b.width) + "x" + std::to_string(b.height);
        // Pictures of different size never count as equal, even when neither holds a pixel, hence
        // the minimum of 1. A failed, empty screenshot therefore keeps wait_for_picture trying.
        return std::max<long>(1, long(a.rgb.size()) + long(b.rgb.size()));
    }
    long count = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.at(x, y) != b.at(x, y)) {
                if (count == 0 && where) {
                    char text[96];
                    std::snprintf(text, sizeof text, "first at (%d, %d): %06X against %06X", x, y, a.at(x, y),
                                  b.at(x, y));
                    *where = text;
                }
                ++count;
            }
    return count;
}

RgbImage crop(const RgbImage& image, int x, int y, int width, int height) {
    RgbImage part;
    // A rectangle that is not wholly inside gives an empty picture; it is not clipped to fit.
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > image.width || y + height > image.height)
        return part;
    part.width = width;
    part.height = height;
    part.rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            part.rgb[static_cast<size_t>(row) * width + col] = image.at(x + col, y + row);
    return part;
}

// Draws a 16 by 16 two-mask pointer into a copy of the picture, with its hot spot at (x, y). With
// hot_x 3 and x 100, column 0 lands at 97. Parts beyond the edges are left out.
RgbImage with_pointer(RgbImage picture, const CursorMask& mask, int hot_x, int hot_y, int x, int y) {
    for (int row = 0; row < 16; ++row)
        for (int column = 0; column < 16; ++column) {
            const int px = x - hot_x + column, py = y - hot_y + row;
            if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) continue;
            // The leftmost column is the highest bit of the row's word.
            const uint32_t bit = 0x8000u >> column;
            uint32_t& pixel = picture.rgb[static_cast<size_t>(py) * picture.width + px];
            // The screen mask must be applied before the cursor mask. A clear screen bit blackens
            // the pixel, then a set cursor bit inverts it: clear and clear gives black, clear and
            // set white, set and clear leaves the picture, set and set inverts it.
            if (!(mask.screen[row] & bit)) pixel = 0;
            if (mask.cursor[row] & bit) pixel ^= 0xFFFFFF;
        }
    return picture;
}

// Skips the test where the tools are missing and fails it where the server does not start. Both
// macros leave only this function, so a caller must check for a skip or failure before it uses
// xvfb_.
void XvfbTest::start_display(int width, int height) {
    if (!Xvfb::available()) GTEST_SKIP() << "Xvfb or xdotool not installed";
    // A depth of 24 gives the 8 bits per channel that screenshot works with.
    xvfb_ = std::make_unique<Xvfb>(width, height, 24);
    ASSERT_TRUE(xvfb_->ok()) << "Xvfb did not start";
}

// Needs a display from start_display, since xvfb_ is dereferenced. The window mode is only a
// default: an ENCONTRO_VIDEO already in options.env is kept.
std::unique_ptr<BackgroundRun> XvfbTest::start_in_window(RunOptions options) const {
    options.env.emplace("ENCONTRO_VIDEO", "window");
    return std::make_unique<BackgroundRun>(options, xvfb_->display());
}

}  // namespace testing_support
