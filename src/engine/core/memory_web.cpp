#include "engine/core/memory.h"

namespace te {

void tuneAllocator() {}
void returnFreeMemory() {}

}  // namespace te
