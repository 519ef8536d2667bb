#pragma once
// Small helpers shared by the level mechanisms: probes from a list of points,
// moves by a speed, the gate drive that plates and wall buttons share.
#include <initializer_list>
#include <string_view>

#include "engine/core/object.h"
#include "engine/physics/physics.h"
#include "game/objects/probe.h"

namespace tressidor::mechanisms {

// Moves the object's world position by `delta`.
inline void moveBy(te::Object& o, te::Vec3 delta) { o.setPosition(o.position() + delta); }

// The plate test: a ray along `up` from each point in order (an empty point
// is passed over); the first ray that hits anything decides. A hit with one of
// `pressing` presses the plate, any other hit keeps `was`, no hit releases it.
inline bool plateTest(const te::Component& c, std::initializer_list<const te::Object*> points, te::Vec3 up,
                      float dist, te::RayHit& hit, bool was, std::initializer_list<std::string_view> pressing) {
  for (const te::Object* p : points) {
    if (!p) continue;
    if (!objects::probe(c, p->position(), up, dist, hit)) continue;
    for (std::string_view tag : pressing)
      if (hit.tag == tag) return true;
    return was;
  }
  return false;
}

// A pressed plate sinks at 0.6 down to a local height of 0.02; a released one
// springs back at 2.5 up to 0.2. Each stops once past its limit.
inline void plateTravel(te::Object& plate, bool pressed, float dt) {
  const float y = plate.localPosition().y;
  if (pressed && y >= 0.02f) moveBy(plate, te::Vec3(0, -0.6f * dt, 0));
  if (!pressed && y <= 0.2f) moveBy(plate, te::Vec3(0, 2.5f * dt, 0));
}

// Where a gate stops and how fast it goes: it rises at `up` until its local
// height is above `top` and drops at `down` until it is below `bottom`.
struct GateTravel {
  float top, up, bottom, down;
};
// The garage gate of a single plate and of a wall button.
inline constexpr GateTravel kGarageGate{0.4f, 1.0f, -0.437f, 4.0f};
// The tall gate of a plate pair.
inline constexpr GateTravel kTallGate{6.04f, 1.0f, 3.12f, 0.9f};

// One frame of a gate: true when it moved, false when it stays past its limit.
inline bool driveGate(te::Object& gate, bool open, const GateTravel& g, float dt) {
  const float y = gate.localPosition().y;
  if (open) {
    if (y > g.top) return false;
    moveBy(gate, te::Vec3(0, g.up * dt, 0));
    return true;
  }
  if (y < g.bottom) return false;
  moveBy(gate, te::Vec3(0, -g.down * dt, 0));
  return true;
}

}  // namespace tressidor::mechanisms
