// Waiting for input on file descriptors, natively and in the browser.
#include "platform/system/input_wait.h"

#ifdef __EMSCRIPTEN__
// Lets the page run until it has more of the data file for the program, or
// ms have passed (web/library_page.js).
extern "C" void page_wait_for_data(int wait_ms);
#endif

namespace platform {

int wait_for_input(pollfd* fds, nfds_t count, int ms) {
#ifdef __EMSCRIPTEN__
    // NOTE: Emscripten's poll only looks; it never waits, whatever ms says.
    const int ready = ::poll(fds, count, 0);
    if (ready != 0 || ms == 0) return ready;
    page_wait_for_data(ms);
    return ::poll(fds, count, 0);
#else
    return ::poll(fds, count, ms);
#endif
}

}  // namespace platform
