#include "engine/core/threads.h"

namespace te {

bool threadsAvailable() { return true; }

}  // namespace te
