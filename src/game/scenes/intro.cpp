#include "game/scenes/intro.h"

#include "engine/core/world.h"
#include "game/progress/keys.h"
#include "game/scenes/naoapaga.h"

namespace tressidor {

void Intro::start() {
  keys::store(world().prefs(), keys::kTitleDismissed, Naoapaga::i, 0);
  // Any other stored value is not one the game writes: the intro stays.
  if (Naoapaga::fazeatual == 0) world().scenes().load("1");
  if (Naoapaga::fazeatual == 3) world().scenes().load("3");
}

}  // namespace tressidor
