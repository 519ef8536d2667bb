#include "game/objects/pega_caixa.h"

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "game/objects/probe.h"

namespace tressidor {

void PegaCaixa::start() {
  // 1. No grab, no box in the hand.
  pega = false;
  ncaixa = 0;
  // 2. Grab timer.
  tempo = 0;
  // 3. Nothing in reach yet; the release test is computed by the first frame.
  raio = false;
}

void PegaCaixa::update() {
  const float dt = time().delta();

  // 1. Release test: the two markers close enough together.
  if (blockcaixa && lado) ok = objects::distanceBetween(*blockcaixa, *lado) <= distblock;

  // 2. Probe ahead of the player.
  if (alvo) {
    fwd = alvo->right();
    if (objects::probe(*this, alvo->position(), fwd, dist, hit)) {
      raio = true;
      if (hit.tag == "caixa") te::activate(objpega);
    } else {
      raio = false;
      if (!pega) te::deactivate(objpega);
    }
  }

  // 3. Carried-box collider, from 0.4 s into a grab until the grab ends.
  if (pega) {
    tempo += dt;
    if (tempo >= kColliderDelay) te::activate(colisorcaixa);
  } else {
    te::deactivate(colisorcaixa);
    tempo = 0;
  }
}

}  // namespace tressidor
