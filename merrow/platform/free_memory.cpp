#include "merrow/platform/free_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace merrow {

void releaseFreeMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void limitFreeMemoryHeld()
{
#if defined(__GLIBC__)
    // Blocks from 1 MiB (a frame's text, a day's inflated payload) are mapped apart and unmapped when freed; a
    // heap's free end past 2 MiB goes back at once. The lists of a large store (tens of thousands of handles) stay
    // below the first, so that a push's copies do not map memory each time.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    mallopt(M_TRIM_THRESHOLD, 2 << 20);
#endif
}

} // namespace merrow
