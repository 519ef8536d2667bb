#include "game/objects/deslize.h"

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "game/objects/probe.h"
#include "game/player/jogador.h"

namespace tressidor {

void Deslize::start() {
  desliza = false;
  tdesliza = 0;
}

void Deslize::update() {
  const float dt = time().delta();
  te::Object& zone = object();

  // 1. The zone's up axis.
  fwd = zone.up();
  // 2. Standing still restarts the zone's timer.
  if (Jogador::parado) tdesliza = 0;
  // 3. The player over the zone starts a slide; a miss changes nothing.
  if (objects::probe(*this, zone.position(), fwd, dist, hit) && hit.tag == "jogador") desliza = true;
  // 4. While sliding the player never counts as stopped.
  if (desliza) {
    Jogador::parado = false;
    tdesliza += dt;
  }
  // 5. The slide ends after `max` seconds.
  if (tdesliza >= max) {
    desliza = false;
    tdesliza = 0;
  }
}

}  // namespace tressidor
