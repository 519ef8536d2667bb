#pragma once

namespace te {
class Registry;
}

namespace tressidor {
// Registers every game component with `r`, and the shared game state; the
// engine's parts must be registered first. Safe to call more than once.
void registerGameTypes(te::Registry& r);
}  // namespace tressidor
