#include "engine/scene/registry.h"

namespace tressidor {

// Registers this subsystem's components, their fields and button handlers.
void register_pursuers(te::Registry& r) {
  (void)r;
}

}  // namespace tressidor
