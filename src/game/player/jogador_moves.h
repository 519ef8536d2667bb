#pragma once
// Small moves of the player's objects and body, shared by his parts.
#include "engine/core/object.h"
#include "engine/physics/physics.h"

namespace tressidor::player {

inline void setLocalX(te::Object* o, float x) {
  if (!o) return;
  te::Vec3 p = o->localPosition();
  p.x = x;
  o->setLocalPosition(p);
}

inline void setLocalZ(te::Object* o, float z) {
  if (!o) return;
  te::Vec3 p = o->localPosition();
  p.z = z;
  o->setLocalPosition(p);
}

inline void setKinematic(te::RigidBody* rb, bool on) {
  if (rb && rb->kinematic() != on) rb->setKinematic(on);
}

inline void setGravity(te::RigidBody* rb, bool on) {
  if (rb && rb->gravity() != on) rb->setGravity(on);
}

}  // namespace tressidor::player
