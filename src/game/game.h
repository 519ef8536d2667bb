#pragma once

namespace te {
class Registry;
}

namespace tressidor {
// Registers the engine's parts and every game component with `r`, and the
// shared game state. Safe to call more than once.
void registerGameTypes(te::Registry& r);
void registerGameTypes();  // with the global registry
}  // namespace tressidor
