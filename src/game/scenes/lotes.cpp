/*
 * Switches city blocks and the camera framing by the player's distance, measured again each frame.
 */
#include "game/scenes/lotes.h"

#include "engine/core/object.h"
#include "game/scenes/reach.h"

namespace tressidor {

void GerenteLotes::update() {
  struct Row {
    te::Object* marker;
    bool block1, block2, block3;
  };
  const Row rows[] = {
      {lote1, true, false, false},
      {lote3, true, true, false},
      {lote6, false, true, true},
  };
  // No break here: if lote1 and lote3 are both in reach, lote3's row is written last and block 2
  // ends up on.
  for (const Row& r : rows) {
    if (!within(jogador, r.marker, float(dist))) continue;
    te::setActive(quarteirao1, r.block1);
    te::setActive(quarteirao2, r.block2);
    te::setActive(quarteirao3, r.block3);
  }
}

void DistaciaCamera::update() {
  if (!jogador || !camerasegue) return;
  bool wide = te::distance(object().position(), jogador->position()) <= float(dist);
  camerasegue->setLocalPosition(wide ? kWide : kClose);
}

}  // namespace tressidor
