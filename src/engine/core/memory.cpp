#include "engine/core/memory.h"

#include <cstdlib>  // defines __GLIBC__ on glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace te {

void tuneAllocator() {
#if defined(__GLIBC__)
  // Blocks of 128 KiB and more (sound renders, mesh data, the driver's
  // buffers) get pages of their own, given back when freed. Left alone, glibc
  // raises this bound to the largest block freed so far, and from then on
  // keeps such blocks in the heap, where a freed one stays resident.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);
#endif
}

void returnFreeMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace te
