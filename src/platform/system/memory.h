// How the C library's allocator grows the program's memory.
#pragma once

namespace platform {

// Many threads about to allocate many small blocks at once: each thread's
// heap then grows in large steps, so that the threads do not queue one after
// another for the process's memory map at every small step. Pages are still
// given only when first touched. Where the C library has no such setting,
// nothing changes.
void grow_heaps_in_large_steps();

}  // namespace platform
