// What a kinematic mover (an elevator floor, a door, anything the game or an
// animator moves) does to the dynamic bodies in its way. Bullet pushes them
// out of it with no regard for what is behind them: a floor coming down on
// a body that stands on the ground would press it through the ground. So
// before the step, each body a mover has moved into is checked: when the
// mover's motion would drive it into level geometry or another kinematic
// body, it is caught, and
//  - it is moved aside, sideways (across both the push and gravity, along
//    an axis it may move on), to the nearer side where it clears the mover
//    and the way there is free, as a closing door or a descending platform
//    shoves what stands under it out of the way;
//  - with no free side, the mover's push gives way: the body is held where
//    it stands along the push's line for as long as the mover is in it and
//    goes on that way (or stands still), and the mover passes into it
//    rather than pressing it through what holds it. Its contacts go on.
// Bodies the mover only pushes into open space are left to Bullet.
#include "engine/physics/world_impl.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/convert.h"

namespace te {

using namespace phys;

namespace {

// A mover's overlap deeper than this means it moved into the body.
constexpr btScalar kOverlap = 0.002f;
// How far past the mover's side a body moved aside ends, and how high above
// its pose the way aside is swept (so the ground it stands on and low seams
// do not stop it).
constexpr btScalar kAsideGap = 0.01f;
constexpr btScalar kAsideLift = 0.04f;

struct Deepest : btCollisionWorld::ContactResultCallback {
  btScalar depth = 0;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    depth = std::max(depth, -cp.getDistance());
    return 0;
  }
};

void shapeBox(const btRigidBody& rb, btVector3& lo, btVector3& hi) {
  rb.getCollisionShape()->getAabb(rb.getWorldTransform(), lo, hi);
}

}  // namespace

// Where each mover stood after the step: its next step's motion starts
// here, whether game code, an animator or a move took it on (queries between
// steps may have synced it already).
void PhysicsWorld::Impl::rememberMoverPoses() {
  for (RigidBody* b : bodies) {
    RigidBody::Impl& bi = *b->impl();
    bi.beforeKnown = bi.inWorld && bi.applied.kinematic;
    if (bi.beforeKnown) bi.before = bi.rb->getWorldTransform();
  }
}

// Does mover `m` still overlap `b` by more than a graze?
bool PhysicsWorld::Impl::overlapsDeeply(RigidBody& m, RigidBody& b) {
  btVector3 mlo, mhi, blo, bhi;
  shapeBox(*m.impl()->rb, mlo, mhi);
  shapeBox(*b.impl()->rb, blo, bhi);
  if (!TestAabbAgainstAabb2(mlo, mhi, blo, bhi)) return false;
  Deepest d;
  dynamics.contactPairTest(m.impl()->rb.get(), b.impl()->rb.get(), d);
  return d.depth > kOverlap;
}

void PhysicsWorld::Impl::resolveMoverPushes() {
  // A body a mover gave way to stays held, against the same push, for as
  // long as the mover's box meets its box (moving on or standing still): deep
  // in, the overlap's own measure is no longer to be trusted.
  for (RigidBody* b : bodies) {
    RigidBody::Impl& bi = *b->impl();
    bi.caught = false;
    const RigidBody* by = bi.caughtBy;
    bi.caughtBy = nullptr;
    if (!by || !bi.inWorld || bi.applied.kinematic) continue;
    auto it = std::find(bodies.begin(), bodies.end(), by);
    if (it == bodies.end() || !(*it)->impl()->inWorld || !(*it)->impl()->applied.kinematic) continue;
    RigidBody::Impl& mi = *(*it)->impl();
    // Turned back: it pushes the other way now, and is judged afresh.
    const btVector3 delta = mi.rb->getWorldTransform().getOrigin() - mi.before.getOrigin();
    if (!mi.beforeKnown || delta.dot(bi.caughtDir) < 0) continue;
    btVector3 mlo, mhi, blo, bhi;
    shapeBox(*mi.rb, mlo, mhi);
    shapeBox(*bi.rb, blo, bhi);
    if (!TestAabbAgainstAabb2(mlo, mhi, blo, bhi)) continue;
    bi.caught = true;
    bi.caughtBy = *it;
    bi.caughtAt = bi.rb->getWorldTransform().getOrigin();
  }
  const btVector3 g = dynamics.getGravity();
  const btVector3 down = g.length2() > 0 ? g.normalized() : btVector3(0, 0, 0);
  for (RigidBody* m : bodies) {
    RigidBody::Impl& mi = *m->impl();
    if (!mi.beforeKnown || !mi.inWorld || !mi.applied.kinematic) continue;
    const btVector3 delta = mi.rb->getWorldTransform().getOrigin() - mi.before.getOrigin();
    if (delta.length2() < btScalar(1e-12)) continue;
    const btVector3 dir = delta.normalized();
    btVector3 mlo, mhi;
    shapeBox(*mi.rb, mlo, mhi);
    for (RigidBody* b : bodies) {
      RigidBody::Impl& bi = *b->impl();
      if (b == m || bi.caught || !bi.inWorld || bi.applied.kinematic || !bi.rb->hasContactResponse()) continue;
      if (!overlapsDeeply(*m, *b)) continue;
      btVector3 blo, bhi;
      shapeBox(*bi.rb, blo, bhi);
      // Free to go along with the push: Bullet's push is sound.
      const btTransform at = bi.rb->getWorldTransform();
      btVector3 n;
      if (sweep(*b, at, delta, n, nullptr, m) >= 1) continue;
      // Caught. Aside: each side along a free axis across the push and gravity.
      const btVector3 factor = bi.rb->getLinearFactor();
      const btVector3 lift = -down * kAsideLift;
      btScalar best = BT_LARGE_FLOAT;
      btVector3 aside(0, 0, 0);
      for (int axis = 0; axis < 3; ++axis) {
        if (factor[axis] == 0 || std::fabs(dir[axis]) > btScalar(0.7) || std::fabs(down[axis]) > btScalar(0.7)) continue;
        for (int side : {-1, 1}) {
          const btScalar way = side > 0 ? mhi[axis] - blo[axis] + kAsideGap : bhi[axis] - mlo[axis] + kAsideGap;
          if (!(way > 0) || way >= best) continue;
          btVector3 shift(0, 0, 0);
          shift[axis] = btScalar(side) * way;
          btTransform lifted(at.getBasis(), at.getOrigin() + lift);
          if (sweep(*b, lifted, shift, n, nullptr, m) < 1) continue;
          best = way;
          aside = shift;
        }
      }
      if (best < BT_LARGE_FLOAT) {
        placeBody(bi, btTransform(at.getBasis(), at.getOrigin() + aside), true);
        continue;
      }
      // Nowhere to go: the push gives way.
      bi.caught = true;
      bi.caughtBy = m;
      bi.caughtDir = dir;
      bi.caughtAt = at.getOrigin();
    }
  }
}

void PhysicsWorld::Impl::holdCaughtBodies() {
  for (RigidBody* b : bodies) {
    RigidBody::Impl& bi = *b->impl();
    if (!bi.caught) continue;
    bi.caught = false;
    if (!bi.inWorld || bi.applied.kinematic) continue;
    btRigidBody& rb = *bi.rb;
    btTransform t = rb.getWorldTransform();
    const btScalar along = (t.getOrigin() - bi.caughtAt).dot(bi.caughtDir);
    if (along != 0) {
      t.setOrigin(t.getOrigin() - bi.caughtDir * along);
      placeBody(bi, t, true);
    }
    const btVector3 v = rb.getLinearVelocity();
    rb.setLinearVelocity(v - bi.caughtDir * v.dot(bi.caughtDir));
  }
}

}  // namespace te
