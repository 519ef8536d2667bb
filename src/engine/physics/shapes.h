#pragma once
// What a collider's Bullet shape is built from, and the shapes themselves:
// a collider's own shape, and the same shape as one part of a body's compound.
// Bullet's inline shape code, compiled with the compound parts' shapes,
// trips GCC's uninitialised-use analysis.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <btBulletDynamicsCommon.h>
#pragma GCC diagnostic pop
#else
#include <btBulletDynamicsCommon.h>
#endif

#include <cstdint>
#include <memory>

#include "engine/core/math.h"

namespace te {

class Collider;

namespace phys {

enum class ShapeKind : int8_t { None, Box, Sphere, Capsule };

// What a collider's Bullet shape is built from, in world units.
struct ShapeSpec {
  ShapeKind kind = ShapeKind::None;
  Vec3 dims{0.f};    // box: half extents; sphere: (radius); capsule: (radius, half cylinder, axis)
  Vec3 offset{0.f};  // the collider's centre in its object's (scaled) frame
  bool trigger = false;
  bool sameShape(const ShapeSpec& o) const { return kind == o.kind && dims == o.dims; }
  bool operator==(const ShapeSpec&) const = default;
};

ShapeKind kindOf(const Collider& c);
// The collider's shape at the given scale of its object.
ShapeSpec descOf(const Collider& c, ShapeKind kind, Vec3 scale);

// A collider's own shape: alone in a body, or a static or trigger object.
std::unique_ptr<btCollisionShape> makeShape(const ShapeSpec& s);
// The same shape as one part of a body's compound.
std::unique_ptr<btCollisionShape> makePart(const ShapeSpec& s);
// The box a body's shape fills in its own frame: a compound's without the
// reach its parts are grown by.
void ownBox(const btCollisionShape& shape, btVector3& lo, btVector3& hi);

}  // namespace phys
}  // namespace te
