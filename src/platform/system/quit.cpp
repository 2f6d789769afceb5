// SIGINT, SIGTERM and SIGHUP while a display is open, and the one check of
// the quit state. The signal handler only notes the signal (a lock-free
// atomic, safe in a handler and between threads); everything else happens
// where the program looks at the note.
#include "platform/system/quit.h"

#include <signal.h>

#include <atomic>
#include <csignal>
#include <iterator>

#include "platform/display/backend.h"
#include "platform/machine/screen.h"

namespace platform {

static std::atomic<int> noted_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch lock-free atomics");
static bool catching = false;

namespace {

constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous[std::size(kQuitSignals)];
bool caught[std::size(kQuitSignals)] = {};

}  // namespace

// NOTE: only async-signal-safe calls here. A second signal means the program
// did not end after the first (it may be stuck), so it gets the default action.
extern "C" void note_quit_signal(int signal_number) {
    if (noted_signal != 0) {
        ::signal(signal_number, SIG_DFL);
        ::raise(signal_number);
        return;
    }
    noted_signal.store(signal_number);
}

void catch_quit_signals() {
    if (catching) return;
    struct sigaction action = {};
    action.sa_handler = note_quit_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked read returns EINTR and its loop looks at the note
    noted_signal.store(0);
    for (size_t i = 0; i < std::size(kQuitSignals); ++i) {
        caught[i] = false;
        if (sigaction(kQuitSignals[i], nullptr, &previous[i]) != 0) continue;
        if (previous[i].sa_handler == SIG_IGN) continue;
        caught[i] = sigaction(kQuitSignals[i], &action, nullptr) == 0;
    }
    catching = true;
}

void release_quit_signals() {
    if (!catching) return;
    for (size_t i = 0; i < std::size(kQuitSignals); ++i)
        if (caught[i]) sigaction(kQuitSignals[i], &previous[i], nullptr);
    catching = false;
}

int caught_quit_signal() { return noted_signal.load(); }

void end_if_quit_signal() {
    const int signal_number = noted_signal.load();
    if (signal_number != 0) throw EndProgram{kExitSignalBase + signal_number};
}

void check_quit() {
    end_if_quit_signal();
    display_tick();
}

}  // namespace platform
