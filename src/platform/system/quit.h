// The quit state that long work looks at: SIGINT, SIGTERM or SIGHUP caught
// while a display is open, and a window closed.
#pragma once

namespace platform {

// A run that a caught signal ended exits with 128 + the signal's number, as a
// shell reports a program that the signal ended (130 for SIGINT, 143 for
// SIGTERM, 129 for SIGHUP).
constexpr int kExitSignalBase = 128;

// Catches SIGINT, SIGTERM and SIGHUP: the first one is noted for the checks
// below; a second one ends the program at once, as it would without the catch.
// A signal that was ignored when the program started stays ignored (nohup,
// a shell's background job). Blocking reads are not restarted after a caught
// signal, so a wait for input ends with it.
void catch_quit_signals();
// Gives the signals back the handling they had before; the noted signal is kept.
void release_quit_signals();
// The signal noted since catch_quit_signals; 0 when none.
int caught_quit_signal();

// Ends the program (throws EndProgram) when a signal was noted.
void end_if_quit_signal();
// Ends the program when a quit was asked: a noted signal, or a live window's
// quit event found by a pump made at most every 1/30 s (which also presents
// the framebuffer, so the window keeps answering). Cheap: readers of input
// files call it for every chunk they read and while they wait for bytes.
void check_quit();

}  // namespace platform
