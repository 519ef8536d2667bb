#include "engine/core/threads.h"

namespace te {

// Built without shared memory, so a page needs no cross-origin isolation.
bool threadsAvailable() { return false; }

}  // namespace te
