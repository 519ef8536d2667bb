#pragma once

namespace tressidor {
// The composition root: registers every part with the global registry (the
// engine's modules from the bottom floor up, then the game's subsystems) and
// hands every new world the scene builder over that registry and a platform
// of its own. Safe to call more than once.
void registerAllParts();
}  // namespace tressidor
