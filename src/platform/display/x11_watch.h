// The window module's watch over SDL's X11 connection (x11_watch.cpp).
#pragma once
#include <SDL.h>
#include <SDL_syswm.h>

#include <string>

namespace platform {

// Thrown when SDL's X connection broke, out through Xlib's and SDL's frames,
// back to the backend call that was under way; nothing calls SDL after it.
struct XConnectionLost {};

// Installs Xlib's error handlers (and ignores SIGPIPE) while the window is open.
void install_x_handlers();
// Puts back the handlers found at install_x_handlers.
void remove_x_handlers();
// Watches SDL's connection of the window; its file descriptor, or -1 when
// SDL does not show the window through X11.
int watch_x11_connection(SDL_Window* window);
// True once the window was destroyed by someone else.
bool x_window_gone();
// Notes that the window was destroyed by someone else.
void note_x_window_gone();
// True when the X server no longer knows the window.
bool x_window_destroyed();
// True unless SDL shows the window through X11 and no window manager runs.
bool window_manager_present();
// Names the X window: _NET_WM_NAME in UTF-8, WM_NAME in Latin-1.
void name_x11_window(const std::string& title);
// True for the X event that says the window was destroyed.
bool destroys_window(const SDL_SysWMmsg* message);

}  // namespace platform
