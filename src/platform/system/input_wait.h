// Waiting for input on file descriptors.
#pragma once

#include <poll.h>

namespace platform {

// poll(2): waits up to ms milliseconds (-1: without end) until one of fds is
// ready; the number ready, 0 after the time-out. It may return early with 0,
// so callers look again. In the browser a wait must let the page run, since
// the input comes from the page (the data file's bytes, as the page reads
// them) and the page runs only while the program waits: there a wait with
// nothing ready lasts until the page has more of the data file, the run is
// asked to end, or ms have passed.
int wait_for_input(pollfd* fds, nfds_t count, int ms);

}  // namespace platform
