#include "engine/core/memory.h"

#include <cstdlib>  // defines __GLIBC__ on glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace te {

// glibc's own thresholds are left as they are: a fixed low bound for giving
// large blocks pages of their own saved about 3 MB in a stage-1 run but put
// every frame's larger driver buffers through mmap and munmap, and the frame
// took 15-20% longer at "Low".
void returnFreeMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace te
