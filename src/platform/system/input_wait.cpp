// Waiting for input on file descriptors, natively and in the browser.
#include "platform/system/input_wait.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace platform {

int wait_for_input(pollfd* fds, nfds_t count, int ms) {
#ifdef __EMSCRIPTEN__
    // NOTE: Emscripten's poll only looks; it never waits, whatever ms says.
    const int ready = ::poll(fds, count, 0);
    if (ready != 0 || ms == 0) return ready;
    emscripten_sleep(0);
    return ::poll(fds, count, 0);
#else
    return ::poll(fds, count, ms);
#endif
}

}  // namespace platform
