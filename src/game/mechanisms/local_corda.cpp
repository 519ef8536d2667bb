#include "game/mechanisms/local_corda.h"

#include "engine/animation/animation.h"
#include "engine/core/object.h"
#include "game/player/jogador.h"

namespace tressidor {

void LocalCorda::start() {
  puxada = false;
  if (anim) anim->setEnabled(false);
}

void LocalCorda::update() {
  const Jogador* j = jogador ? jogador->get<Jogador>() : nullptr;
  if (!puxada && j && j->puxacorda && corda && j->cordaobj == corda) puxada = true;
  if (puxada && anim) anim->setEnabled(true);
}

}  // namespace tressidor
