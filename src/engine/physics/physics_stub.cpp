// Placeholder until the Bullet world lands: bodies keep their values, rays hit nothing.
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/scene/json.h"

namespace te {

// Backs the physics interface with plain stored values and no simulation. Setters write straight
// to component fields or to a small private state, and getters read them back. The step does
// nothing, so a stored velocity or gravity moves no object and no contact callback is sent. Only
// movePosition changes a transform.
struct RigidBody::Impl {
  Vec3 velocity{0.f};
};
// Empty, yet it must be defined before the destructor below, because unique_ptr needs a complete
// type to delete.
struct Collider::Impl {};
struct PhysicsWorld::Impl {
  Vec3 gravity{0, -9.81f, 0};
};

RigidBody::RigidBody() = default;
RigidBody::~RigidBody() = default;
// The private state exists only after the first setVelocity, so until then the body reports rest.
Vec3 RigidBody::velocity() const { return impl_ ? impl_->velocity : Vec3(0.f); }
void RigidBody::setVelocity(Vec3 v) {
  if (!impl_) impl_ = std::make_unique<Impl>();
  impl_->velocity = v;
}
Vec3 RigidBody::angularVelocity() const { return Vec3(0.f); }
void RigidBody::setAngularVelocity(Vec3) {}
void RigidBody::setKinematic(bool on) { isKinematic = on; }
void RigidBody::setGravity(bool on) { useGravity = on; }
void RigidBody::setMass(float m) { mass = m; }
Constraints RigidBody::constraints() const {
  // Filled by position, so this order must match the member order of Constraints.
  return {freezePositionX, freezePositionY, freezePositionZ, freezeRotationX, freezeRotationY, freezeRotationZ};
}
void RigidBody::setConstraints(const Constraints& c) {
  freezePositionX = c.freezePositionX;
  freezePositionY = c.freezePositionY;
  freezePositionZ = c.freezePositionZ;
  freezeRotationX = c.freezeRotationX;
  freezeRotationY = c.freezeRotationY;
  freezeRotationZ = c.freezeRotationZ;
}
void RigidBody::addForce(Vec3) {}
// Takes effect at once, with no sweep or collision test.
void RigidBody::movePosition(Vec3 p) { object().setPosition(p); }
void RigidBody::onEnable() {}
void RigidBody::onDisable() {}

Collider::Collider() = default;
Collider::~Collider() = default;
void Collider::onEnable() {}
void Collider::onDisable() {}
// Looked up afresh on each call, so no cached body can go stale after reparenting.
RigidBody* Collider::attachedBody() const { return object().getInParents<RigidBody>(); }
void Collider::shapeChanged() {}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;
Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }
void PhysicsWorld::setGravity(Vec3 g) { impl_->gravity = g; }
std::optional<RayHit> PhysicsWorld::raycast(Vec3, Vec3, float) const { return std::nullopt; }
void PhysicsWorld::fixedStep(World&, float) {}
bool PhysicsWorld::applySceneSettings(World&, const JsonValue& s, std::string& error) {
  // Reset first, so a scene without a "gravity" entry gets the default, not the previous scene's
  // value.
  impl_->gravity = Vec3(0, -9.81f, 0);
  if (const JsonValue* g = s.find("gravity")) {
    if (!g->isArray() || g->items.size() != 3) {
      error = "\"gravity\" must be [x, y, z]";
      return false;
    }
    for (int i = 0; i < 3; ++i) {
      if (!g->items[size_t(i)].isNumber()) {
        error = "\"gravity\" must be [x, y, z]";
        return false;
      }
      impl_->gravity[i] = float(g->items[size_t(i)].number);
    }
  }
  return true;
}
void PhysicsWorld::objectsDestroyed(World&, const std::vector<Object*>&) {}

PhysicsWorld* physicsOf(const Component& c) {
  World* w = c.object().world();
  return w ? w->system<PhysicsWorld>() : nullptr;
}

}  // namespace te
