/*
 * Moves objects by time alone: one is placed at waypoints on a 45-second cycle, jumping rather
 * than gliding, and the others turn at a steady rate about one axis.
 */
#include "game/mechanisms/movers.h"

#include "engine/core/object.h"
#include "engine/core/time.h"

namespace tressidor {

void Transit::start() {
  tempo = 0;
  if (movel && pos1) movel->setPosition(pos1->position());
}

te::Object* Transit::waypointAt(float t) const {
  // Each window excludes its lower bound and includes its upper one.
  if (t <= 2) return nullptr;
  if (t <= 4) return pos2;
  if (t <= 8) return pos3;
  if (t <= 15) return pos4;
  if (t <= 25) return pos3;
  if (t <= 30) return pos5;
  if (t <= 45) return pos2;
  return nullptr;
}

void Transit::update() {
  tempo += time().delta();
  if (te::Object* to = waypointAt(tempo); movel && to) movel->setPosition(to->position());
  // No waypoint applies for the first 2 s, so after a wrap the object stays at `pos2`; `pos1` is
  // used only at start.
  if (tempo >= 45) tempo = 0;
}

void Rotor::update() { object().rotate(te::Vec3(0, float(vel) * time().delta(), 0)); }

void Rotor1::update() { object().rotate(te::Vec3(0, 0, float(vel) * time().delta())); }

}  // namespace tressidor
