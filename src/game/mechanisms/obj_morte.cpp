/*
 * Each frame both components measure the player's distance, limit included, and write Jogador's
 * static state; without a linked player they do nothing.
 */
#include "game/mechanisms/obj_morte.h"

#include "engine/core/object.h"
#include "game/player/jogador.h"

namespace tressidor {

void ObjMorte::update() {
  if (jogador && te::distance(object().position(), jogador->position()) <= float(dist)) Jogador::vivo = false;
}

void AumentaDist::update() {
  if (jogador && te::distance(object().position(), jogador->position()) <= dist) Jogador::tnochao += 1;
}

}  // namespace tressidor
