/*
 * Sets a label each frame to its Portuguese caption when Traducao::i is 1, otherwise to the
 * English one.
 */
#include "game/ui/legenda.h"

#include "engine/core/object.h"
#include "engine/ui/ui.h"
#include "game/ui/traducao.h"

namespace tressidor {

void Legenda::start() {
  if (!rotulo) rotulo = object().get<te::TextLabel>();
}

void Legenda::update() {
  if (!rotulo) return;
  rotulo->setText(Traducao::i == 1 ? portugues : ingles);
}

}  // namespace tressidor
