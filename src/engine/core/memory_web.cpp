#include "engine/core/memory.h"

namespace te {

void returnFreeMemory() {}

}  // namespace te
