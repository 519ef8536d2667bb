#pragma once

namespace tressidor {
// Records every class-level field of the game with its class initial value,
// so that te::resetSharedState() and the trace know them.
void registerSharedState();
}  // namespace tressidor
