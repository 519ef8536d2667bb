/*
 * Plays a cut scene from one latch, fim, and one timer, tempo, which start resets and update
 * advances.
 */
#include "game/scenes/cena2.h"

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

namespace tressidor {

void Cena2::start() {
  te::setActive(sombra, false);
  tempo = 0;
  fim = false;
}

void Cena2::update() {
  te::setActive(bpausa, false);
  float dt = time().frameDt;
  if (caminhao && te::distance(object().position(), caminhao->position()) < dist) {
    fim = true;
    tempo += dt;
  } else if (fim) {
    tempo += dt;
  }
  if (tempo >= kShadowAfter) te::setActive(sombra, true);
  // Stays true on later frames, so the load is requested again until the scene changes.
  if (tempo >= kStage3After) world().scenes().load("3");
}

}  // namespace tressidor
