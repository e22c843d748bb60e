#pragma once

namespace merrow {

// Gives the memory the allocator holds free back to the system, where the C library keeps it otherwise: glibc keeps
// the pages of freed blocks resident in each thread's arena (inside a heap as well as at its end) until it is asked
// to trim. Costs a walk of the free blocks; call it once a large piece of work has let its memory go, off the UI
// thread. Elsewhere it does nothing: the Windows heap decommits large free ranges by itself.
void releaseFreeMemory();

} // namespace merrow
