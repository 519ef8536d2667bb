#pragma once
// Small helpers shared by the boxes and traversal components: ray probes,
// glides and the null-safe part switches that scene data may leave empty.
#include <optional>
#include <string_view>

#include "engine/core/object.h"
#include "engine/physics/physics.h"

namespace tressidor::objects {

// Casts a ray in the component's physics world; nothing when there is none.
inline std::optional<te::RayHit> castRay(const te::Component& c, te::Vec3 origin, te::Vec3 direction,
                                         float length) {
  te::PhysicsWorld* physics = te::physicsOf(c);
  if (!physics) return std::nullopt;
  return physics->raycast(origin, direction, length);
}

// Casts the ray and stores the result in `record` (an empty record on a miss).
// True when something was hit.
inline bool probe(const te::Component& c, te::Vec3 origin, te::Vec3 direction, float length, te::RayHit& record) {
  std::optional<te::RayHit> h = castRay(c, origin, direction, length);
  record = h ? *h : te::RayHit{};
  return h.has_value();
}

inline bool hitTag(const te::RayHit& h, std::string_view tag) { return h.object && h.tag == tag; }

// Sets the object's position to the interpolation from its position toward
// `target` with `factor` clamped to [0, 1].
inline void glide(te::Object& o, te::Vec3 target, float factor) {
  o.setPosition(te::lerp(o.position(), target, te::clamp01(factor)));
}

inline float distanceBetween(const te::Object& a, const te::Object& b) {
  return te::distance(a.position(), b.position());
}

// The object's own rigid body and collider switches; no-ops when absent.
inline void setKinematic(te::Object& o, bool on) {
  if (te::RigidBody* rb = o.get<te::RigidBody>()) rb->setKinematic(on);
}
inline void setOwnCollider(te::Object& o, bool on) {
  if (te::Collider* c = o.get<te::Collider>()) c->setEnabled(on);
}

// Adds `d` to the box collider's size, one axis at a time (x, then y, then z).
inline void resize(te::BoxCollider& c, float d) {
  te::Vec3 s = c.size;
  s.x += d;
  c.setSize(s);
  s = c.size;
  s.y += d;
  c.setSize(s);
  s = c.size;
  s.z += d;
  c.setSize(s);
}

}  // namespace tressidor::objects
