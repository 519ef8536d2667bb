#include "game/scenes/intro.h"

#include "engine/core/world.h"
#include "game/progress/keys.h"
#include "game/scenes/naoapaga.h"

namespace tressidor {

void Intro::start() {
  keys::store(world().prefs(), keys::kTitleDismissed, Naoapaga::i, 0);
  // Stage 3 is stored as 3 and stage 1 as 0. Any other value is not one the
  // game writes (a hand-edited file): it starts stage 1 rather than leaving
  // the player on the intro for good. The stored value stays until the game
  // writes the stage again.
  world().scenes().load(Naoapaga::fazeatual == 3 ? "3" : "1");
}

}  // namespace tressidor
