// Rigid bodies in the Bullet world: creation and removal, their settings,
// the game's transform writes pushed in before a step and the poses written
// back after it, and activation as the step sees it.
#include "engine/physics/world_impl.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/convert.h"

namespace te {

using namespace phys;

namespace {

constexpr float kMinMass = 1e-3f;
// Drag is given per second; Bullet's damping is a per-second factor.
constexpr float kStep = 0.02f;

BodyConfig configOf(const RigidBody& b) {
  BodyConfig c;
  c.mass = b.mass;
  c.drag = b.drag;
  c.angularDrag = b.angularDrag;
  c.friction = b.friction;
  c.bounciness = b.bounciness;
  c.kinematic = b.isKinematic;
  c.gravity = b.useGravity;
  c.constraints = b.constraints();
  return c;
}

// Per-second drag as Bullet damping, so that one step scales velocity by 1 / (1 + drag * dt).
btScalar dampingOf(float drag) {
  if (!(drag > 0)) return 0;
  return btScalar(std::clamp(1.0 - std::pow(1.0 + double(drag) * kStep, -1.0 / kStep), 0.0, 1.0));
}

}  // namespace

void PhysicsWorld::Impl::addBody(RigidBody& b) {
  RigidBody::Impl& bi = *b.impl();
  bi.world = this;
  bi.objectKey = keyOf(b.object());
  bi.order = nextOrder++;
  b.object().watchMoves(true);
  partsOn[&b.object()].bodies.push_back(&b);
  bi.ref = ActorRef{&b, nullptr, false};
  btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, noShape.get(), btVector3(0, 0, 0));
  bi.rb = std::make_unique<btRigidBody>(info);
  bi.rb->setUserPointer(&bi.ref);
  bi.rb->setFlags(bi.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  bi.com = btTransform::getIdentity();
  bi.shapeDirty = true;
  bi.inWorld = false;
  bi.hasMove = false;
  bi.force = Vec3(0.f);
  bodies.push_back(&b);
  applyConfig(b, true);
  bi.rb->setLinearVelocity(toBt(bi.velocity) * bi.rb->getLinearFactor());
  bi.rb->setAngularVelocity(toBt(bi.angularVelocity) * bi.rb->getAngularFactor());
  // The colliders below may now belong to this body.
  markSubtree(b.object());
  structureDirty = true;
}

void PhysicsWorld::Impl::markSubtree(const Object& o) {
  for (const auto& comp : o.components())
    if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->impl()->world == this) markDirty(*c);
  for (const Object* child : o.children()) markSubtree(*child);
}

void PhysicsWorld::Impl::removeBody(RigidBody& b) {
  RigidBody::Impl& bi = *b.impl();
  if (bi.world != this) return;
  bi.offPending = false;
  if (bi.inWorld) dynamics.removeRigidBody(bi.rb.get());
  bi.inWorld = false;
  bi.velocity = toVec(bi.rb->getLinearVelocity());
  bi.angularVelocity = toVec(bi.rb->getAngularVelocity());
  for (Collider* c : bi.solids) {
    c->impl()->placed = false;
    c->impl()->body = nullptr;
    markDirty(*c);
  }
  for (Collider* c : bi.triggers) {
    Collider::Impl& ci = *c->impl();
    dynamics.removeCollisionObject(ci.own.get());
    ci.own.reset();
    ci.placed = false;
    ci.body = nullptr;
    markDirty(*c);
  }
  bi.solids.clear();
  bi.triggers.clear();
  b.object().watchMoves(false);
  if (auto it = partsOn.find(&b.object()); it != partsOn.end()) {
    std::erase(it->second.bodies, &b);
    if (it->second.bodies.empty() && it->second.colliders.empty()) partsOn.erase(it);
  }
  waitingBodies.erase(std::remove(waitingBodies.begin(), waitingBodies.end(), &b), waitingBodies.end());
  bi.rb.reset();
  bi.compound.reset();
  bi.parts.clear();
  bi.world = nullptr;
  bi.hasMove = false;
  bodies.erase(std::find(bodies.begin(), bodies.end(), &b));
  structureDirty = true;
}

void PhysicsWorld::Impl::putInWorld(RigidBody::Impl& bi) {
  dynamics.addRigidBody(bi.rb.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  bi.rb->forceActivationState(DISABLE_DEACTIVATION);
  bi.inWorld = true;
}

void PhysicsWorld::Impl::applyGravity(RigidBody::Impl& bi) {
  bi.rb->setGravity(bi.applied.gravity && !bi.applied.kinematic ? toBt(gravity) : btVector3(0, 0, 0));
}

void PhysicsWorld::Impl::applyMass(RigidBody::Impl& bi) {
  btRigidBody& rb = *bi.rb;
  if (bi.applied.kinematic) {
    rb.setMassProps(0, btVector3(0, 0, 0));
    rb.setCollisionFlags((rb.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                         btCollisionObject::CF_KINEMATIC_OBJECT);
  } else {
    btScalar m = std::max(bi.applied.mass, kMinMass);
    btVector3 inertia(0, 0, 0);
    const btCollisionShape* shape = rb.getCollisionShape();
    if (!shape->isCompound()) {
      shape->calculateLocalInertia(m, inertia);
    } else if (static_cast<const btCompoundShape*>(shape)->getNumChildShapes() > 0) {
      // As a solid box of the compound's extent, as Bullet reckons a compound.
      btVector3 lo, hi;
      ownBox(*shape, lo, hi);
      const btVector3 l = hi - lo;
      inertia = btVector3(l.y() * l.y() + l.z() * l.z(), l.x() * l.x() + l.z() * l.z(), l.x() * l.x() + l.y() * l.y()) *
                (m / btScalar(12));
    }
    rb.setMassProps(m, inertia);
    rb.setCollisionFlags(rb.getCollisionFlags() &
                         ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT));
  }
  // How far a step may carry the body before its motion is swept (0: never).
  bi.fastMotion = 0;
  const btCollisionShape* own = rb.getCollisionShape();
  if (!bi.applied.kinematic && !(own->isCompound() && static_cast<const btCompoundShape*>(own)->getNumChildShapes() == 0)) {
    btVector3 lo, hi;
    ownBox(*own, lo, hi);
    btVector3 half = (hi - lo) * btScalar(0.5);
    bi.fastMotion = std::min({half.x(), half.y(), half.z()}) * btScalar(0.5);
  }
  rb.updateInertiaTensor();
  applyGravity(bi);
}

void PhysicsWorld::Impl::applyConfig(RigidBody& b, bool force) {
  RigidBody::Impl& bi = *b.impl();
  BodyConfig c = configOf(b);
  if (!force && c == bi.applied) return;
  bool kindChanged = force || c.kinematic != bi.applied.kinematic;
  bi.applied = c;
  btRigidBody& rb = *bi.rb;
  bool readd = kindChanged && bi.inWorld;
  if (readd) {
    dynamics.removeRigidBody(&rb);
    bi.inWorld = false;
  }
  applyMass(bi);
  rb.setDamping(dampingOf(c.drag), dampingOf(c.angularDrag));
  rb.setFriction(c.friction);
  rb.setRestitution(c.bounciness);
  const Constraints& k = c.constraints;
  btVector3 lin(k.freezePositionX ? 0 : 1, k.freezePositionY ? 0 : 1, k.freezePositionZ ? 0 : 1);
  btVector3 ang(k.freezeRotationX ? 0 : 1, k.freezeRotationY ? 0 : 1, k.freezeRotationZ ? 0 : 1);
  rb.setLinearFactor(lin);
  rb.setAngularFactor(ang);
  if (kindChanged && !force) {
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
    rb.setInterpolationWorldTransform(rb.getWorldTransform());
  } else {
    rb.setLinearVelocity(rb.getLinearVelocity() * lin);
    rb.setAngularVelocity(rb.getAngularVelocity() * ang);
  }
  if (readd) {
    putInWorld(bi);
    // Its triggers' pairs depend on the body's kind: let the broadphase redo them.
    for (Collider* t : bi.triggers) {
      btCollisionObject* o = t->impl()->own.get();
      dynamics.removeCollisionObject(o);
      dynamics.addCollisionObject(o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
      o->forceActivationState(DISABLE_DEACTIVATION);
    }
  }
}

void PhysicsWorld::Impl::placeBody(RigidBody::Impl& bi, const btTransform& t, bool teleport) {
  if (!finite(t)) return;  // a broken write from game code: the body stays where it was
  bi.rb->setWorldTransform(t);
  if (teleport) bi.rb->setInterpolationWorldTransform(t);
  bi.rb->updateInertiaTensor();
  if (bi.inWorld) dynamics.updateSingleAabb(bi.rb.get());
}

// Field writes that bypassed the setters (scene code may write them).
void PhysicsWorld::Impl::pollFields() {
  for (RigidBody* b : bodies) applyConfig(*b, false);
  for (Collider* c : colliders) {
    Collider::Impl& ci = *c->impl();
    if (!ci.dirty && !(descOf(*c, ci.kind, ci.scale) == ci.desc)) markDirty(*c);
  }
}

// A body goes where its object now is, with its solid colliders where theirs
// are. False when it waits for its shape to be rebuilt.
bool PhysicsWorld::Impl::syncBody(RigidBody& body) {
  RigidBody* b = &body;
  RigidBody::Impl& bi = *b->impl();
  if (bi.shapeDirty) return false;
  const Object& o = b->object();
  bool moved = o.transformVersion() != bi.seen;
  bool comChanged = false;
  for (size_t i = 0; i < bi.solids.size(); ++i) {
    Collider& c = *bi.solids[i];
    Collider::Impl& ci = *c.impl();
    if (c.object().transformVersion() == ci.seen) continue;
    ci.seen = c.object().transformVersion();
    if (&c.object() != &o && ownerOf(c) != b) {
      markDirty(c);
      continue;
    }
    Vec3 s = c.object().lossyScale();
    if (s != ci.scale) {
      ci.scale = s;
      if (!(descOf(c, ci.kind, s) == ci.desc)) {
        markDirty(c);
        continue;
      }
    }
    btTransform rel = relativePose(c, *b, ci.desc.offset);
    if (rel == ci.rel) continue;
    ci.rel = rel;
    if (bi.compound) bi.compound->updateChildTransform(int(i), rel, true);
    else bi.com = rel;
    comChanged = true;
  }
  if (moved || comChanged) {
    bi.seen = o.transformVersion();
    placeBody(bi, poseOf(o) * bi.com, true);
  }
  return true;
}

// A collider of its own (a static or a trigger) goes where its object now is.
void PhysicsWorld::Impl::syncCollider(Collider& collider) {
  Collider* c = &collider;
  Collider::Impl& ci = *c->impl();
  if (!ci.own || c->object().transformVersion() == ci.seen) return;
  ci.seen = c->object().transformVersion();
  if (ownerOf(*c) != ci.body) {
    markDirty(*c);
    return;
  }
  Vec3 s = c->object().lossyScale();
  if (s != ci.scale) {
    ci.scale = s;
    if (!(descOf(*c, ci.kind, s) == ci.desc)) {
      markDirty(*c);
      return;
    }
  }
  btTransform t = ownPose(*c);
  if (!finite(t)) return;
  ci.own->setWorldTransform(t);
  dynamics.updateSingleAabb(ci.own.get());
}

// Transforms written by game code since the last look: bodies and colliders
// go where their objects now are. Only what moved is looked at (the world
// lists the moved objects that hold a body or collider), and in the order of
// registration, bodies first, as a look at everything would: the broadphase's
// tree, and with it the order contacts come in, depends on that order.
void PhysicsWorld::Impl::syncTransforms() {
  if (!world) {
    for (RigidBody* b : bodies) syncBody(*b);
    for (Collider* c : colliders) syncCollider(*c);
    return;
  }
  world->takeWatchedMoves(movedObjects);
  syncBodies.swap(waitingBodies);
  waitingBodies.clear();
  syncColliders.clear();
  for (Object* o : movedObjects) {
    auto it = partsOn.find(o);
    if (it == partsOn.end()) continue;  // watched by another world
    for (RigidBody* b : it->second.bodies) syncBodies.push_back(b);
    for (Collider* c : it->second.colliders) {
      Collider::Impl& ci = *c->impl();
      if (ci.own) syncColliders.push_back(c);
      else if (ci.placed && ci.body) syncBodies.push_back(ci.body);  // a solid part of a body
    }
  }
  auto byOrder = [](const auto* x, const auto* y) { return x->impl()->order < y->impl()->order; };
  std::sort(syncBodies.begin(), syncBodies.end(), byOrder);
  syncBodies.erase(std::unique(syncBodies.begin(), syncBodies.end()), syncBodies.end());
  std::sort(syncColliders.begin(), syncColliders.end(), byOrder);
  syncColliders.erase(std::unique(syncColliders.begin(), syncColliders.end()), syncColliders.end());
  for (RigidBody* b : syncBodies)
    if (!syncBody(*b)) waitingBodies.push_back(b);  // looked at again once its shape is rebuilt
  for (Collider* c : syncColliders) syncCollider(*c);
}

void PhysicsWorld::Impl::writeBack() {
  struct Item {
    int depth;
    RigidBody* body;
  };
  std::vector<Item> items;
  items.reserve(bodies.size());
  bool sorted = true;
  for (RigidBody* b : bodies) {
    RigidBody::Impl& bi = *b->impl();
    if (!bi.inWorld || (bi.applied.kinematic && !bi.moved)) continue;
    int depth = 0;
    for (const Object* p = b->object().parent(); p; p = p->parent()) ++depth;
    if (!items.empty() && depth < items.back().depth) sorted = false;
    items.push_back({depth, b});
  }
  // Parents first, so that a child's pose is not moved again by its parent's.
  if (!sorted)
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.depth < b.depth; });
  for (const Item& it : items) {
    RigidBody::Impl& bi = *it.body->impl();
    btTransform t = bi.rb->getWorldTransform() * bi.com.inverse();
    Object& o = it.body->object();
    o.setPosition(toVec(t.getOrigin()));
    o.setRotation(toQuat(t.getRotation()));
  }
  // These writes are the physics' own: not game moves to push back in.
  for (const Item& it : items) {
    RigidBody::Impl& bi = *it.body->impl();
    bi.seen = it.body->object().transformVersion();
    for (Collider* c : bi.solids) c->impl()->seen = c->object().transformVersion();
  }
}

// Activation as this step sees it: what was switched off since the last
// step and is still off leaves the world now; what was switched off and on
// again never left it, and keeps its contacts, moves and forces.
void PhysicsWorld::Impl::retireSwitchedOff() {
  for (size_t i = colliders.size(); i-- > 0;)
    if (colliders[i]->impl()->offPending) removeCollider(*colliders[i]);
  for (size_t i = bodies.size(); i-- > 0;)
    if (bodies[i]->impl()->offPending) removeBody(*bodies[i]);
}

// ---------------------------------------------------------------- RigidBody

RigidBody::RigidBody() : impl_(std::make_unique<Impl>()) {}
RigidBody::~RigidBody() {
  if (impl_->world) impl_->world->removeBody(*this);
}

Vec3 RigidBody::velocity() const { return impl_->rb ? toVec(impl_->rb->getLinearVelocity()) : impl_->velocity; }
void RigidBody::setVelocity(Vec3 v) {
  if (!isFinite(v)) return;
  if (impl_->rb) impl_->rb->setLinearVelocity(toBt(v) * impl_->rb->getLinearFactor());
  else impl_->velocity = v;
}
Vec3 RigidBody::angularVelocity() const {
  return impl_->rb ? toVec(impl_->rb->getAngularVelocity()) : impl_->angularVelocity;
}
void RigidBody::setAngularVelocity(Vec3 v) {
  if (!isFinite(v)) return;
  if (impl_->rb) impl_->rb->setAngularVelocity(toBt(v) * impl_->rb->getAngularFactor());
  else impl_->angularVelocity = v;
}
void RigidBody::setKinematic(bool on) {
  isKinematic = on;
  if (impl_->world) impl_->world->applyConfig(*this, false);
}
void RigidBody::setGravity(bool on) {
  useGravity = on;
  if (impl_->world) impl_->world->applyConfig(*this, false);
}
void RigidBody::setMass(float m) {
  mass = m;
  if (impl_->world) impl_->world->applyConfig(*this, false);
}
Constraints RigidBody::constraints() const {
  return {freezePositionX, freezePositionY, freezePositionZ, freezeRotationX, freezeRotationY, freezeRotationZ};
}
void RigidBody::setConstraints(const Constraints& c) {
  freezePositionX = c.freezePositionX;
  freezePositionY = c.freezePositionY;
  freezePositionZ = c.freezePositionZ;
  freezeRotationX = c.freezeRotationX;
  freezeRotationY = c.freezeRotationY;
  freezeRotationZ = c.freezeRotationZ;
  if (impl_->world) impl_->world->applyConfig(*this, false);
}
void RigidBody::addForce(Vec3 f) {
  if (impl_->world && isFinite(f)) impl_->force += f;
}
void RigidBody::movePosition(Vec3 p) {
  if (impl_->world) {
    impl_->hasMove = true;
    impl_->moveTarget = p;
  } else {
    object().setPosition(p);
  }
}
void RigidBody::onEnable() {
  if (impl_->offPending) {  // off and on again before a step: it never left
    impl_->offPending = false;
    return;
  }
  if (PhysicsWorld* pw = physicsOf(*this)) {
    pw->impl().world = &world();
    pw->impl().addBody(*this);
  }
}
void RigidBody::onDisable() {
  // Leaves at the next step, unless switched on again before it.
  if (impl_->world) impl_->offPending = true;
}

}  // namespace te
