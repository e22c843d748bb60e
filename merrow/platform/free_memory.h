#pragma once

namespace merrow {

// Gives the memory the allocator holds free back to the system, where the C library keeps it otherwise: glibc keeps
// the pages of freed blocks resident in each thread's arena (inside a heap as well as at its end) until it is asked
// to trim. Costs a walk of the free blocks; call it once a large piece of work has let its memory go, off the UI
// thread. Elsewhere it does nothing: the Windows heap decommits large free ranges by itself.
void releaseFreeMemory();

// Keeps the allocator from holding on to large amounts of freed memory: with glibc, fixed thresholds instead of the
// ones it raises as large blocks come and go (up to 32 MB blocks then kept inside the heaps, and up to 64 MB free at
// the end of each thread's heap, which no trim gives back). Call once, at start.
void limitFreeMemoryHeld();

} // namespace merrow
