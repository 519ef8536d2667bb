// Moving dynamic bodies: `movePosition` as far as the shape goes toward its
// target, the sweep of a fast body's step to the first surface it meets, and
// the bounce it leaves that surface with.
#include "engine/physics/world_impl.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/object.h"
#include "engine/physics/convert.h"

namespace te {

using namespace phys;

namespace {

// A dynamic body moved by movePosition stops this far short of what it would
// enter, and sweeps this far above its pose so that the ground it rests on
// (and the seams between ground pieces) does not stop it.
constexpr float kMoveSkin = 0.005f;
constexpr float kMoveLift = 0.04f;
constexpr float kMoveShell = 0.02f;
// Surfaces at most this steep (normal's up component at least this) let a
// stopped move slide along them: ramps and low bumps, not walls.
constexpr float kWalkable = 0.7f;

// What stops a dynamic body's move: solid level geometry and kinematic
// bodies, met head-on. Dynamic bodies are not obstacles (the move pushes
// them); triggers and the body's own parts are ignored, and so is a surface
// the move runs along or away from.
struct MoveSweep : btCollisionWorld::ClosestConvexResultCallback {
  const RigidBody* self;
  const RigidBody* ignore;
  btVector3 dir;
  btVector3 normal{0, 0, 0};
  MoveSweep(const RigidBody* me, const RigidBody* skip, const btVector3& from, const btVector3& to)
      : ClosestConvexResultCallback(from, to), self(me), ignore(skip), dir((to - from).normalized()) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    auto* ref = static_cast<const ActorRef*>(o->getUserPointer());
    if (!ref || ref->trigger || !o->hasContactResponse()) return false;
    if (ref->body) return ref->body != self && ref->body != ignore && ref->body->impl()->applied.kinematic;
    return true;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.dot(dir) > btScalar(-1e-3)) return m_closestHitFraction;
    normal = n;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};

}  // namespace

// The first obstacle on the straight way of the body's shape from `from`
// by `delta` (body frames): the fraction of the way that is free and the
// obstacle's normal. 1 when nothing is in the way. `ignore` (a kinematic
// body) is no obstacle.
btScalar PhysicsWorld::Impl::sweep(const RigidBody& b, const btTransform& from, const btVector3& delta, btVector3& normal,
               const btCollisionObject** obstacle, const RigidBody* ignore) {
  const RigidBody::Impl& bi = *b.impl();
  btTransform to(from.getBasis(), from.getOrigin() + delta);
  btScalar best = 1;
  auto one = [&](const btCollisionShape* shape, const btTransform& local) {
    if (!shape->isConvex()) return;
    // The shape less a thin shell, so that what it only grazes from the
    // side (scenery beside the lane) does not stop it.
    const btConvexShape* cast = static_cast<const btConvexShape*>(shape);
    std::optional<btCapsuleShape> capsule;
    std::optional<btBoxShape> box;
    if (shape->getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
      auto* c = static_cast<const btCapsuleShape*>(shape);
      btScalar r = std::max(c->getRadius() - kMoveShell, c->getRadius() * btScalar(0.5));
      int axis = c->getUpAxis();
      switch (axis) {
        case 0: capsule.emplace(btCapsuleShapeX(r, 2 * c->getHalfHeight())); break;
        case 2: capsule.emplace(btCapsuleShapeZ(r, 2 * c->getHalfHeight())); break;
        default: capsule.emplace(r, 2 * c->getHalfHeight()); break;
      }
      cast = &*capsule;
    } else if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
      btVector3 inner = h - btVector3(kMoveShell, kMoveShell, kMoveShell);
      inner.setMax(h * btScalar(0.5));
      box.emplace(inner);
      cast = &*box;
    }
    btTransform f = from * local, t = to * local;
    MoveSweep cb(&b, ignore, f.getOrigin(), t.getOrigin());
    dynamics.convexSweepTest(cast, f, t, cb);
    if (cb.hasHit() && cb.m_closestHitFraction < best) {
      best = cb.m_closestHitFraction;
      normal = cb.normal;
      if (obstacle) *obstacle = cb.m_hitCollisionObject;
    }
  };
  if (bi.compound) {
    for (int i = 0; i < bi.compound->getNumChildShapes(); ++i)
      one(bi.compound->getChildShape(i), bi.compound->getChildTransform(i));
  } else {
    one(bi.rb->getCollisionShape(), btTransform::getIdentity());
  }
  return best;
}

// A dynamic body's move: as far toward the target as it goes without
// entering level geometry or a kinematic body, sliding along ramps and
// low bumps; never into a wall, so it neither climbs nor jitters there.
btTransform PhysicsWorld::Impl::sweptMove(const RigidBody& b, const btTransform& target) {
  const RigidBody::Impl& bi = *b.impl();
  btTransform from = bi.rb->getWorldTransform();
  btVector3 delta = target.getOrigin() - from.getOrigin();
  btTransform result(target.getBasis(), from.getOrigin());
  const btVector3 lift(0, kMoveLift, 0);
  for (int pass = 0; pass < 2 && delta.length2() > btScalar(1e-12); ++pass) {
    btTransform start(target.getBasis(), result.getOrigin() + lift);
    btVector3 n(0, 1, 0);
    btScalar f = sweep(b, start, delta, n);
    if (f >= 1) {
      result.setOrigin(result.getOrigin() + delta);
      break;
    }
    btScalar len = delta.length();
    btScalar free = std::max(btScalar(0), f * len - kMoveShell - kMoveSkin);
    result.setOrigin(result.getOrigin() + delta * (free / len));
    if (n.y() < kWalkable) break;
    btVector3 rest = delta * (1 - free / len);
    delta = rest - n * rest.dot(n);
  }
  return result;
}

// A fast dynamic body (a long fall) would sink deep into what it lands on,
// or pass through something thin, within one step: its shape is swept
// along the step's motion first and the velocity into the first surface
// met is cut to what reaches that surface by the step's end. The speed it
// meets the surface with is kept for the bounce (see applyRebounds): the
// cut speed alone would be all that the contact saw, and a bouncy body
// would barely rise again.
void PhysicsWorld::Impl::limitFastMotion(RigidBody& b, float dt) {
  RigidBody::Impl& bi = *b.impl();
  btRigidBody& rb = *bi.rb;
  bi.rebound = false;
  if (!(bi.fastMotion > 0)) return;
  const btVector3 g = rb.getGravity();
  const btVector3 accel = g + rb.getTotalForce() * rb.getInvMass();
  const btVector3 start = rb.getLinearVelocity() * rb.getLinearFactor();
  const btVector3 v = start + accel * dt * rb.getLinearFactor();
  const btVector3 motion = v * dt;
  const btScalar len = motion.length();
  if (len <= bi.fastMotion) return;
  btVector3 n(0, 1, 0);
  const btCollisionObject* surface = nullptr;
  btScalar f = sweep(b, rb.getWorldTransform(), motion, n, &surface);
  if (f >= 1) return;
  const btVector3 dir = motion / len;
  // Distance to the surface along its normal, less the shell the sweep left out.
  btScalar gap = std::max(btScalar(0), (f * len - kMoveShell - kMoveSkin) * -dir.dot(n));
  btScalar vn = v.dot(n);  // negative: toward the surface
  btScalar allowed = -gap / dt;
  if (vn >= allowed) return;
  btVector3 cut = v - n * (vn - allowed);
  rb.setLinearVelocity(cut - accel * dt * rb.getLinearFactor());
  // The speed at the surface: the step's start speed toward it, sped up
  // (or slowed) by the acceleration over the gap. Bounciness combines as
  // the contacts combine it, by product.
  const btScalar restitution = rb.getRestitution() * (surface ? surface->getRestitution() : btScalar(1));
  if (restitution <= 0) return;
  const btScalar v0n = std::min(btScalar(0), start.dot(n));
  const btScalar an = (accel * rb.getLinearFactor()).dot(n);
  const btScalar impact = std::sqrt(std::max(btScalar(0), v0n * v0n - 2 * an * gap));
  bi.rebound = true;
  bi.reboundNormal = n;
  bi.reboundSpeed = restitution * impact;
}

// After the step: a body that a swept step stopped at a surface leaves it
// with its bounce, the surface's normal speed turned round and scaled.
void PhysicsWorld::Impl::applyRebounds() {
  for (RigidBody* b : bodies) {
    RigidBody::Impl& bi = *b->impl();
    if (!bi.rebound) continue;
    bi.rebound = false;
    if (!bi.inWorld || bi.applied.kinematic) continue;
    btRigidBody& rb = *bi.rb;
    const btVector3 n = bi.reboundNormal;
    btVector3 v = rb.getLinearVelocity();
    const btScalar vn = v.dot(n);
    if (vn >= bi.reboundSpeed) continue;  // already leaving faster
    v += n * (bi.reboundSpeed - vn);
    rb.setLinearVelocity(v * rb.getLinearFactor());
    rb.activate(true);
  }
}

void PhysicsWorld::Impl::applyMovesAndForces(float dt) {
  for (RigidBody* b : bodies) {
    RigidBody::Impl& bi = *b->impl();
    bi.moved = false;
    if (bi.hasMove) {
      bi.hasMove = false;
      bi.moved = true;
      btTransform t = btTransform(toBt(b->object().rotation()), toBt(bi.moveTarget)) * bi.com;
      // Kinematic: Bullet derives the sweep's velocity from the old pose, and
      // pushes what it meets. Dynamic: placed as far as its shape goes
      // toward the target, keeping its velocity; it still pushes dynamic
      // bodies by meeting them.
      if (!bi.applied.kinematic && bi.inWorld) t = sweptMove(*b, t);
      placeBody(bi, t, !bi.applied.kinematic);
    }
    if (bi.force != Vec3(0.f)) {
      if (!bi.applied.kinematic) bi.rb->applyCentralForce(toBt(bi.force));
      bi.force = Vec3(0.f);
    }
    if (!bi.applied.kinematic && bi.inWorld) limitFastMotion(*b, dt);
  }
}

}  // namespace te
