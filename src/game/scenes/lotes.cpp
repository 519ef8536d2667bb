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
  // Where two markers reach, the later row decides; each block is switched
  // once a frame, not off and on again.
  const Row* last = nullptr;
  for (const Row& r : rows)
    if (within(jogador, r.marker, float(dist))) last = &r;
  if (!last) return;
  te::setActive(quarteirao1, last->block1);
  te::setActive(quarteirao2, last->block2);
  te::setActive(quarteirao3, last->block3);
}

void DistaciaCamera::update() {
  if (!jogador || !camerasegue) return;
  bool wide = te::distance(object().position(), jogador->position()) <= float(dist);
  camerasegue->setLocalPosition(wide ? kWide : kClose);
}

}  // namespace tressidor
