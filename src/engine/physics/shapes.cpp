// Colliders' shapes in Bullet's terms: the sizes a collider asks for at its
// object's scale, and the Bullet shapes built from them.
#include "engine/physics/shapes.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/convert.h"
#include "engine/physics/physics.h"

namespace te::phys {

namespace {

constexpr float kMinExtent = 1e-3f;

// A part of a compound: the same shape, its bounding box grown by the
// distance at which contacts are kept. Bullet tests a compound's parts
// against what they may meet by their bare boxes, and drops the contacts of a
// part whose box does not overlap; a part stopped a hair short of a surface
// (as the move sweep stops it) would never touch it. A body of one shape gets
// that distance from the broadphase, which grows every box by it.
template <class Shape>
struct CompoundPart final : Shape {
  using Shape::Shape;
  void getAabb(const btTransform& t, btVector3& lo, btVector3& hi) const override {
    Shape::getAabb(t, lo, hi);
    const btVector3 reach(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    lo -= reach;
    hi += reach;
  }
};

template <template <class> class Wrap>
std::unique_ptr<btCollisionShape> buildShape(const ShapeSpec& s) {
  switch (s.kind) {
    case ShapeKind::Box: {
      auto b = std::make_unique<Wrap<btBoxShape>>(toBt(s.dims));
      float smallest = std::min({s.dims.x, s.dims.y, s.dims.z});
      b->setMargin(std::min(0.04f, 0.25f * smallest));
      return b;
    }
    case ShapeKind::Sphere:
      return std::make_unique<Wrap<btSphereShape>>(s.dims.x);
    case ShapeKind::Capsule: {
      float r = s.dims.x, h = 2.f * s.dims.y;
      switch (int(s.dims.z)) {
        case 0: return std::make_unique<Wrap<btCapsuleShapeX>>(r, h);
        case 2: return std::make_unique<Wrap<btCapsuleShapeZ>>(r, h);
        default: return std::make_unique<Wrap<btCapsuleShape>>(r, h);
      }
    }
    case ShapeKind::None:
      break;
  }
  return nullptr;
}

template <class Shape>
using Plain = Shape;

}  // namespace

ShapeKind kindOf(const Collider& c) {
  if (dynamic_cast<const BoxCollider*>(&c)) return ShapeKind::Box;
  if (dynamic_cast<const SphereCollider*>(&c)) return ShapeKind::Sphere;
  if (dynamic_cast<const CapsuleCollider*>(&c)) return ShapeKind::Capsule;
  return ShapeKind::None;
}

ShapeSpec descOf(const Collider& c, ShapeKind kind, Vec3 scale) {
  ShapeSpec s;
  s.kind = kind;
  s.trigger = c.isTrigger;
  s.offset = scale * c.center;
  Vec3 a = glm::abs(scale);
  switch (kind) {
    case ShapeKind::Box: {
      Vec3 h = glm::abs(static_cast<const BoxCollider&>(c).size) * a * 0.5f;
      s.dims = glm::max(h, Vec3(kMinExtent));
      break;
    }
    case ShapeKind::Sphere: {
      float r = std::abs(static_cast<const SphereCollider&>(c).radius) * std::max({a.x, a.y, a.z});
      s.dims = Vec3(std::max(r, kMinExtent), 0, 0);
      break;
    }
    case ShapeKind::Capsule: {
      const auto& k = static_cast<const CapsuleCollider&>(c);
      int axis = std::clamp(int(k.direction), 0, 2);
      float radial = std::max(a[(axis + 1) % 3], a[(axis + 2) % 3]);
      float r = std::max(std::abs(k.radius) * radial, kMinExtent);
      float half = std::max(std::abs(k.height) * a[axis] * 0.5f - r, 0.f);
      s.dims = Vec3(r, half, float(axis));
      break;
    }
    case ShapeKind::None:
      break;
  }
  return s;
}

void ownBox(const btCollisionShape& shape, btVector3& lo, btVector3& hi) {
  shape.getAabb(btTransform::getIdentity(), lo, hi);
  if (!shape.isCompound()) return;
  const btVector3 reach(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
  lo += reach;
  hi -= reach;
}

std::unique_ptr<btCollisionShape> makeShape(const ShapeSpec& s) { return buildShape<Plain>(s); }
std::unique_ptr<btCollisionShape> makePart(const ShapeSpec& s) { return buildShape<CompoundPart>(s); }

}  // namespace te::phys
