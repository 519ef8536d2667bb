/*
 * Connects scene JSON to physics: one table binds component fields by name to members and attaches
 * a check to each type, while a separate path reads the scene's gravity into the world. Both
 * material parsing and the checks report failure through an error string. The checks look at the
 * numbers as authored; object scale enters later, when descOf turns a collider into a ShapeSpec.
 */
#include "engine/physics/register_physics.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/physics/world_impl.h"
#include "engine/scene/field_checks.h"
#include "engine/scene/json.h"
#include "engine/scene/registry.h"

namespace te {

namespace {

// "material": {"friction": f, "bounciness": b}, both optional.
bool parseMaterial(RigidBody& b, const JsonValue& v, std::string& e) {
  if (!v.isObject()) {
    e = "expected {\"friction\": f, \"bounciness\": b}";
    return false;
  }
  // Values go straight into the body as they are read, so a bad second key leaves the first one
  // already stored.
  for (const auto& [k, m] : v.members) {
    float* dst = k == "friction" ? &b.friction : k == "bounciness" ? &b.bounciness : nullptr;
    if (!dst) {
      e = "unknown material key '" + k + "' (friction, bounciness)";
      return false;
    }
    // Only the type is tested here; ranges are left to the body's validate rule, which covers the
    // same two members.
    if (!readFloat(m, *dst)) {
      e = "material '" + k + "' must be a number";
      return false;
    }
  }
  return true;
}

}  // namespace

// The gravity of a scene's "settings": [x, y, z], 9.81 down when absent.
bool PhysicsWorld::applySceneSettings(World& w, const JsonValue& s, std::string& error) {
  // Set before anything can fail, so the world stays linked even when the gravity is rejected.
  impl_->world = &w;
  Vec3 g(0, -9.81f, 0);
  if (const JsonValue* gv = s.find("gravity")) {
    if (!gv->isArray() || gv->items.size() != 3) {
      error = "\"gravity\" must be [x, y, z]";
      return false;
    }
    // Components land in the local copy, so a bad one leaves the world's gravity untouched. The
    // limit is inclusive: -1000 passes, 1000.5 does not.
    for (int i = 0; i < 3; ++i) {
      if (!readFloat(gv->items[size_t(i)], g[i]) || std::fabs(g[i]) > 1000.f) {
        error = "\"gravity\" must be [x, y, z], each at most 1000 in size";
        return false;
      }
    }
  }
  // Also reached without a "gravity" key, which puts the default back over any earlier value.
  setGravity(g);
  return true;
}

void registerPhysics(Registry& r) {
  r.add<RigidBody>("RigidBody")
      .field("mass", &RigidBody::mass)
      .field("isKinematic", &RigidBody::isKinematic)
      .field("useGravity", &RigidBody::useGravity)
      .field("drag", &RigidBody::drag)
      .field("angularDrag", &RigidBody::angularDrag)
      .field("friction", &RigidBody::friction)
      .field("bounciness", &RigidBody::bounciness)
      .custom("material", parseMaterial)
      .field("freezePositionX", &RigidBody::freezePositionX)
      .field("freezePositionY", &RigidBody::freezePositionY)
      .field("freezePositionZ", &RigidBody::freezePositionZ)
      .field("freezeRotationX", &RigidBody::freezeRotationX)
      .field("freezeRotationY", &RigidBody::freezeRotationY)
      .field("freezeRotationZ", &RigidBody::freezeRotationZ)
      .validate([](RigidBody& b, std::string& e) {
        // Negated so that NaN fails along with zero and negative mass.
        if (!(b.mass > 0)) return fieldError(e, "mass", "must be greater than 0");
        if (tooLarge(b.mass)) return fieldError(e, "mass", kBeyondLimit);
        if (b.drag < 0) return fieldError(e, "drag", "must not be negative");
        if (b.angularDrag < 0) return fieldError(e, "angularDrag", "must not be negative");
        if (b.friction < 0) return fieldError(e, "friction", "must not be negative");
        // Both ends are allowed, while friction has no upper bound.
        if (b.bounciness < 0 || b.bounciness > 1) return fieldError(e, "bounciness", "must be between 0 and 1");
        return true;
      });
  r.add<BoxCollider>("BoxCollider")
      .field("center", &BoxCollider::center)
      .field("isTrigger", &BoxCollider::isTrigger)
      .field("size", &BoxCollider::size)
      .validate([](BoxCollider& c, std::string& e) {
        // Zero is accepted because descOf raises each half extent to at least 0.001: size (2, 0,
        // 1) at scale 1 gives (1, 0.001, 0.5).
        if (c.size.x < 0 || c.size.y < 0 || c.size.z < 0) return fieldError(e, "size", "must not be negative");
        if (tooLarge(c.size)) return fieldError(e, "size", kBeyondLimit);
        if (tooLarge(c.center)) return fieldError(e, "center", kBeyondLimit);
        return true;
      });
  r.add<CapsuleCollider>("CapsuleCollider")
      .field("center", &CapsuleCollider::center)
      .field("isTrigger", &CapsuleCollider::isTrigger)
      .field("radius", &CapsuleCollider::radius)
      .field("height", &CapsuleCollider::height)
      .field("direction", &CapsuleCollider::direction)
      .validate([](CapsuleCollider& c, std::string& e) {
        // descOf uses this number as an axis index into the scale.
        if (c.direction < 0 || c.direction > 2) return fieldError(e, "direction", "must be 0 (x), 1 (y) or 2 (z)");
        if (c.radius < 0) return fieldError(e, "radius", "must not be negative");
        // Height includes both caps and may be less than twice the radius: radius 0.5 with height
        // 2 leaves a half cylinder of 0.5, and with height 0.6 it clamps to 0, a sphere.
        if (c.height < 0) return fieldError(e, "height", "must not be negative");
        if (tooLarge(c.radius)) return fieldError(e, "radius", kBeyondLimit);
        if (tooLarge(c.height)) return fieldError(e, "height", kBeyondLimit);
        if (tooLarge(c.center)) return fieldError(e, "center", kBeyondLimit);
        return true;
      });
  r.add<SphereCollider>("SphereCollider")
      .field("center", &SphereCollider::center)
      .field("isTrigger", &SphereCollider::isTrigger)
      .field("radius", &SphereCollider::radius)
      .validate([](SphereCollider& c, std::string& e) {
        // A zero radius becomes 0.001 in descOf, which scales by the object's largest axis.
        if (c.radius < 0) return fieldError(e, "radius", "must not be negative");
        if (tooLarge(c.radius)) return fieldError(e, "radius", kBeyondLimit);
        if (tooLarge(c.center)) return fieldError(e, "center", kBeyondLimit);
        return true;
      });
}

}  // namespace te
