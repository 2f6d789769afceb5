#include "platform/system/memory.h"

#include <cstdlib>  // defines __GLIBC__ with the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void grow_heaps_in_large_steps() {
#if defined(__GLIBC__)
    // NOTE: 4 MB instead of 128 KB: a reference made beside the points asked
    // the kernel to widen a heap 300 times, each change of the map stalling
    // the threads' page faults.
    constexpr int kHeapStep = 4 << 20;
    mallopt(M_TOP_PAD, kHeapStep);
#endif
}

}  // namespace platform
