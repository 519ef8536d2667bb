/*
 * Latches the player's pull on this rope into an enabled Animator, and with denovo undoes both
 * once that run has finished.
 */
#include "game/mechanisms/local_corda.h"

#include "engine/animation/animation.h"
#include "engine/core/object.h"
#include "game/player/jogador.h"

namespace tressidor {

void LocalCorda::start() {
  puxada = false;
  if (anim) anim->setEnabled(false);
  if (corda) inicio = corda->localPosition();
}

void LocalCorda::update() {
  const Jogador* j = jogador ? jogador->get<Jogador>() : nullptr;
  if (!puxada && j && j->puxacorda && corda && j->cordaobj == corda) puxada = true;
  if (puxada && anim) anim->setEnabled(true);
  // Its course run, the rope hangs down again for another pull.
  if (denovo && puxada && anim && anim->finished() && !(j && j->puxacorda && j->cordaobj == corda)) {
    // Reached only once the player has let go; otherwise the same pull would set the latch again
    // on the next update.
    puxada = false;
    anim->setEnabled(false);
    if (corda) corda->setLocalPosition(inicio);
  }
}

}  // namespace tressidor
