// Colliders in the Bullet world: who owns each (the nearest body up the
// hierarchy, or none), where it sits, and the shape of a body built from its
// solid colliders. Changes are marked and applied together by `flush`.
#include "engine/physics/world_impl.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/convert.h"

namespace te {

using namespace phys;

void PhysicsWorld::Impl::markDirty(Collider& c) {
  c.impl()->dirty = true;
  structureDirty = true;
}

// The nearest live body of this world up the hierarchy.
RigidBody* PhysicsWorld::Impl::ownerOf(const Collider& c) const {
  for (const Object* o = &c.object(); o; o = o->parent())
    if (RigidBody* b = o->get<RigidBody>(); b && b->impl()->world == this) return b;
  return nullptr;
}

// The collider's pose in its body object's frame (position scaled by the
// body's scale, as the object hierarchy does), centre included.
btTransform PhysicsWorld::Impl::relativePose(const Collider& c, const RigidBody& b, Vec3 offset) {
  const Object* top = &b.object();
  const Object* chain[64];
  int n = 0;
  for (const Object* o = &c.object(); o && o != top && n < 64; o = o->parent()) chain[n++] = o;
  Vec3 p(0.f);
  Quat q(1, 0, 0, 0);
  Vec3 s = top->lossyScale();
  for (int i = n - 1; i >= 0; --i) {
    p += q * (s * chain[i]->localPosition());
    q = q * chain[i]->localRotation();
    s *= chain[i]->localScale();
  }
  p += q * offset;
  return btTransform(toBt(glm::normalize(q)), toBt(p));
}

btTransform PhysicsWorld::Impl::ownPose(const Collider& c) {
  const Collider::Impl& ci = *c.impl();
  const Object& o = c.object();
  Quat q = o.rotation();
  return btTransform(toBt(q), toBt(o.position() + q * ci.desc.offset));
}

void PhysicsWorld::Impl::addCollider(Collider& c, ShapeKind kind) {
  Collider::Impl& ci = *c.impl();
  ci.world = this;
  ci.kind = kind;
  ci.objectKey = keyOf(c.object());
  ci.order = nextOrder++;
  c.object().watchMoves(true);
  partsOn[&c.object()].colliders.push_back(&c);
  ci.placed = false;
  ci.body = nullptr;
  colliders.push_back(&c);
  markDirty(c);
}

// Takes the collider out of the Bullet world. A body it leaves gets its
// shape rebuilt at once when `now` (the collider's shape may be freed next).
void PhysicsWorld::Impl::unplace(Collider& c, bool now) {
  Collider::Impl& ci = *c.impl();
  if (!ci.placed) return;
  ci.placed = false;
  RigidBody* body = ci.body;
  ci.body = nullptr;
  if (ci.own) {
    dynamics.removeCollisionObject(ci.own.get());
    ci.own.reset();
    if (body) {
      auto& t = body->impl()->triggers;
      t.erase(std::find(t.begin(), t.end(), &c));
    }
    return;
  }
  if (!body) return;
  RigidBody::Impl& bi = *body->impl();
  bi.solids.erase(std::find(bi.solids.begin(), bi.solids.end(), &c));
  bi.shapeDirty = true;
  if (now) rebuildBody(*body);
}

void PhysicsWorld::Impl::place(Collider& c, RigidBody* owner) {
  Collider::Impl& ci = *c.impl();
  ci.body = owner;
  ci.placed = true;
  ci.seen = c.object().transformVersion();
  if (owner && !ci.desc.trigger) {
    ci.rel = relativePose(c, *owner, ci.desc.offset);
    owner->impl()->solids.push_back(&c);
    owner->impl()->shapeDirty = true;
    return;
  }
  ci.ref = ActorRef{owner, &c, ci.desc.trigger};
  ci.own = std::make_unique<btCollisionObject>();
  btCollisionObject& o = *ci.own;
  o.setCollisionShape(ci.shape.get());
  o.setUserPointer(&ci.ref);
  int flags = owner ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (ci.desc.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  o.setCollisionFlags(flags);
  // The level's surfaces leave friction and bounce to the bodies that meet them.
  o.setFriction(1);
  o.setRestitution(1);
  btTransform t = ownPose(c);
  o.setWorldTransform(finite(t) ? t : btTransform::getIdentity());
  dynamics.addCollisionObject(&o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  if (owner) {
    o.forceActivationState(DISABLE_DEACTIVATION);
    owner->impl()->triggers.push_back(&c);
  } else {
    o.forceActivationState(ISLAND_SLEEPING);
  }
}

void PhysicsWorld::Impl::removeCollider(Collider& c) {
  Collider::Impl& ci = *c.impl();
  if (ci.world != this) return;
  ci.offPending = false;
  unplace(c, true);
  c.object().watchMoves(false);
  if (auto it = partsOn.find(&c.object()); it != partsOn.end()) {
    std::erase(it->second.colliders, &c);
    if (it->second.bodies.empty() && it->second.colliders.empty()) partsOn.erase(it);
  }
  colliders.erase(std::find(colliders.begin(), colliders.end(), &c));
  ci.world = nullptr;
}

void PhysicsWorld::Impl::rebuildBody(RigidBody& b) {
  RigidBody::Impl& bi = *b.impl();
  bi.shapeDirty = false;
  if (bi.inWorld) {
    dynamics.removeRigidBody(bi.rb.get());
    bi.inWorld = false;
  }
  std::unique_ptr<btCompoundShape> compound;
  std::vector<std::unique_ptr<btCollisionShape>> parts;
  if (bi.solids.size() == 1) {
    Collider::Impl& ci = *bi.solids[0]->impl();
    bi.com = ci.rel;
    bi.rb->setCollisionShape(ci.shape.get());
  } else {
    bi.com = btTransform::getIdentity();
    compound = std::make_unique<btCompoundShape>(true, int(bi.solids.size()));
    parts.reserve(bi.solids.size());
    for (Collider* c : bi.solids) {
      parts.push_back(makePart(c->impl()->desc));
      compound->addChildShape(c->impl()->rel, parts.back().get());
    }
    bi.rb->setCollisionShape(compound.get());
  }
  bi.compound = std::move(compound);
  bi.parts = std::move(parts);
  applyMass(bi);
  placeBody(bi, poseOf(b.object()) * bi.com, true);
  bi.seen = b.object().transformVersion();
  putInWorld(bi);
}

void PhysicsWorld::Impl::flush() {
  if (!structureDirty) return;
  structureDirty = false;
  for (Collider* c : colliders) {
    Collider::Impl& ci = *c->impl();
    if (!ci.dirty) continue;
    ci.dirty = false;
    RigidBody* owner = ownerOf(*c);
    ci.scale = c->object().lossyScale();
    ShapeSpec desc = descOf(*c, ci.kind, ci.scale);
    if (ci.placed && owner == ci.body && desc == ci.desc) continue;
    unplace(*c, false);
    if (!ci.shape || !desc.sameShape(ci.desc)) {
      // A body that still holds the old shape is rebuilt below.
      if (ci.shape) retired.push_back(std::move(ci.shape));
      ci.shape = makeShape(desc);
    }
    ci.desc = desc;
    place(*c, owner);
  }
  for (RigidBody* b : bodies)
    if (b->impl()->shapeDirty) rebuildBody(*b);
  retired.clear();
}

// ---------------------------------------------------------------- colliders

Collider::Collider() : impl_(std::make_unique<Impl>()) {}
Collider::~Collider() {
  if (impl_->world) impl_->world->removeCollider(*this);
}
void Collider::onEnable() {
  if (impl_->offPending) {  // off and on again before a step: it never left
    impl_->offPending = false;
    return;
  }
  PhysicsWorld* pw = physicsOf(*this);
  if (!pw) return;
  ShapeKind kind = kindOf(*this);
  if (kind == ShapeKind::None) return;
  pw->impl().world = &world();
  pw->impl().addCollider(*this, kind);
}
void Collider::onDisable() {
  // Leaves at the next step, unless switched on again before it.
  if (impl_->world) impl_->offPending = true;
}
RigidBody* Collider::attachedBody() const { return object().getInParents<RigidBody>(); }
void Collider::shapeChanged() {
  if (impl_->world) impl_->world->markDirty(*this);
}

}  // namespace te
