// Waiting for input on file descriptors.
#pragma once

#include <poll.h>

namespace platform {

// poll(2): waits up to ms milliseconds (-1: without end) until one of fds is
// ready; the number ready, 0 after the time-out. It may return early with 0,
// so callers look again. In the browser nothing can wait without letting the
// page run (input comes from the page, and the page runs only between the
// program's turns): there a wait with nothing ready is one turn of the
// browser's event loop instead of a spin.
int wait_for_input(pollfd* fds, nfds_t count, int ms);

}  // namespace platform
