#include "game/objects/caixa_grande.h"

#include "engine/core/object.h"
#include "game/objects/impact_sound.h"
#include "engine/core/time.h"
#include "game/objects/probe.h"

namespace tressidor {

void CaixaGrande::start() {
  t = 0;
  s = false;
  ok = true;
}

void CaixaGrande::update() {
  const float dt = time().delta();
  te::Object& box = object();

  // 1. Impact sound, 0.9 s from its start.
  runImpactSound(s, t, som, kImpactLength, dt);

  // 2. Side directions.
  fwd = box.right();
  fwe = -box.right();

  // 3. Right side first; the left only when the right is empty.
  if (!objects::probe(*this, box.position(), fwd, dist, hit)) objects::probe(*this, box.position(), fwe, dist, hit);

  // 4. Blocked by a wall, a floor or a button spot.
  ok = !(objects::hitTag(hit, "parede") || objects::hitTag(hit, "chaoconcreto") || objects::hitTag(hit, "chao") ||
         objects::hitTag(hit, "localbotao"));
}

void CaixaGrande::onContactStart(te::Object& other) {
  if (other.tag == "chaoconcreto" || other.tag == "parede" || other.tag == "chao") s = true;
}

}  // namespace tressidor
