// What long work that waits needs of the platform: a hook that the console's
// waits (kbhit, getch, delay) call on every pass, whether the display is a
// live window, and the window's title.
#pragma once
#include <string>

namespace platform {

// Called on every pass of the console's waits, before the backend is pumped;
// nullptr for none. The hook may draw.
void set_wait_hook(void (*hook)());
void run_wait_hook();
// True while a live window is open (it is presented and pumped as the program draws).
bool display_is_live();
// Sets the window's title; nothing without a window.
void set_window_title(const char* title);
// The title windows are given when they open (set_window_identity).
std::string window_identity_title();

}  // namespace platform
