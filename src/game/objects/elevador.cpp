#include "game/objects/elevador.h"

#include "engine/core/object.h"
#include "game/objects/probe.h"

namespace tressidor {

void Elevador::update() {
  te::Object& rider = object();
  // 1. Down, in the rider's own frame.
  fwd = -rider.up();
  // 2. What is underneath; nothing means no change.
  if (!objects::probe(*this, rider.position(), fwd, dist, hit)) return;
  // 3. On the elevator: ride with its floor.
  if (hit.tag == "elevador") {
    te::Object* floor = qualquer ? hit.object : chao;
    if (floor) rider.setParent(floor);
  }
  // 4. On an exit or on concrete ground: free again.
  if (hit.tag == "sai" || hit.tag == "chaoconcreto") rider.setParent(nullptr);
}

}  // namespace tressidor
