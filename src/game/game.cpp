/*
 * Fills a registry with the game's types, one group after another, then sets up the shared state.
 */
#include "game/game.h"

#include "engine/scene/registry.h"
#include "game/shared_state.h"

namespace tressidor {

// Declared by hand, so each definition must keep this exact signature and namespace to link.
void register_player(te::Registry& r);
void register_objects(te::Registry& r);
void register_pursuers(te::Registry& r);
void register_mechanisms(te::Registry& r);
void register_scenes(te::Registry& r);
void register_progress(te::Registry& r);
void register_ui(te::Registry& r);

void registerGameTypes(te::Registry& r) {
  register_player(r);
  register_objects(r);
  register_pursuers(r);
  register_mechanisms(r);
  register_scenes(r);
  register_progress(r);
  register_ui(r);
  registerSharedState();
}

}  // namespace tressidor
