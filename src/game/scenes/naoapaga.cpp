#include "game/scenes/naoapaga.h"

#include "engine/animation/animation.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "game/progress/keys.h"

namespace tressidor {

void Naoapaga::start() {
  i = world().prefs().getInt(keys::kTitleDismissed);
  t = 0;
  fazeatual = world().prefs().getInt(keys::kResumeStage);
  // While the title menu is up the keys and fingers are its own: none walks
  // the player behind it.
  if (cenario) world().holdPlayInput(i == 0);
}

void Naoapaga::update() {
  if (!cenario) return;
  world().holdPlayInput(i == 0);
  if (i != 0) {
    if (anim) anim->setEnabled(true);
    uso = false;
    t += time().frameDt;
  } else {
    te::setActive(menuobj, true);
    uso = true;
    if (anim) anim->setEnabled(false);
    if (world().platform().takeStartRequest()) Inicia();
  }
  if (t >= kMenuHiddenAfter) te::setActive(menuobj, false);
}

void Naoapaga::Inicia() { keys::store(world().prefs(), keys::kTitleDismissed, i, 1); }

}  // namespace tressidor
