/*
 * Each frame, turns the images in one object's tree on or off together, by three shared flags.
 */
#include "game/player/mostra_controles.h"

#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"
#include "game/player/jogador.h"
#include "game/scenes/faze3.h"

namespace tressidor {

namespace {

void showImages(te::Object& o, bool on) {
  // A button's own images keep their state, but its children are still visited below.
  if (!o.get<te::Button>())
    for (te::Image* i : o.getAll<te::Image>()) i->setEnabled(on);
  for (te::Object* c : o.children()) showImages(*c, on);
}

}  // namespace

void MostraControles::update() {
  if (!objetos) return;
  showImages(*objetos, input().touchSeen && Jogador::vivo && !Faze3::ajoelhar);
}

}  // namespace tressidor
