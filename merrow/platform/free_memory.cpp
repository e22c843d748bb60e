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

} // namespace merrow
