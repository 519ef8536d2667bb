// The physics world on Bullet. Scene objects keep their own transforms; the
// physics layer mirrors rigid bodies and colliders into a
// btDiscreteDynamicsWorld, pushes game writes in before each step, writes
// dynamic poses back after it and turns Bullet's contact manifolds into
// start / stay / end callbacks. This file is the step; the rest is by idea:
//  - bodies.cpp: rigid bodies, their settings, transform sync both ways, activation;
//  - colliders.cpp: colliders placed in bodies or on their own, a body's compound;
//  - shapes.cpp: the Bullet shape of each collider;
//  - moves.cpp: movePosition, swept fast steps and their bounce;
//  - rays.cpp: ray casts, exact per shape;
//  - contacts.cpp: which pairs meet, and the contact callbacks.
#include "engine/physics/physics.h"

#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/convert.h"
#include "engine/physics/world_impl.h"

namespace te {

using namespace phys;

PhysicsWorld::Impl::Impl() {
  broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
  dynamics.setGravity(toBt(gravity));
  // Statics only move when game code moves them; their boxes are refreshed then.
  dynamics.setForceUpdateAllAabbs(false);
}

PhysicsWorld::Impl::~Impl() {
  while (!colliders.empty()) removeCollider(*colliders.back());
  while (!bodies.empty()) removeBody(*bodies.back());
}

uint64_t PhysicsWorld::Impl::keyOf(const Object& o) {
  auto [it, added] = objectKeys.try_emplace(&o, nextKey);
  if (added) ++nextKey;
  return it->second;
}

// Bodies moved by the last step: their broadphase boxes follow before a query looks.
void PhysicsWorld::Impl::refreshAabbs() {
  if (!aabbsStale) return;
  aabbsStale = false;
  for (RigidBody* b : bodies)
    if (b->impl()->inWorld && (!b->impl()->applied.kinematic || b->impl()->moved))
      dynamics.updateSingleAabb(b->impl()->rb.get());
}

void PhysicsWorld::Impl::prepareQuery() {
  refreshAabbs();
  flush();
  if (world && (world->hasWatchedMoves() || !waitingBodies.empty())) {
    syncTransforms();
    flush();
  }
}

void PhysicsWorld::Impl::step(float dt, std::vector<ContactEvent>& events) {
  retireSwitchedOff();
  pollFields();
  flush();
  syncTransforms();
  flush();
  refreshAabbs();
  applyMovesAndForces(dt);
  resolveMoverPushes();
  dynamics.stepSimulation(dt, 0);
  holdCaughtBodies();
  applyRebounds();
  aabbsStale = true;
  writeBack();
  rememberMoverPoses();
  collectContacts(events);
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::setGravity(Vec3 g) {
  impl_->gravity = g;
  impl_->dynamics.setGravity(toBt(g));
  for (RigidBody* b : impl_->bodies) impl_->applyGravity(*b->impl());
}

void PhysicsWorld::fixedStep(World& w, float dt) {
  impl_->world = &w;
  std::vector<ContactEvent> events;
  impl_->step(dt, events);
  dispatch(events);
}

PhysicsWorld::Counts PhysicsWorld::counts() const {
  const Impl& w = *impl_;
  return {int(w.bodies.size()), int(w.colliders.size()), w.dynamics.getNumCollisionObjects(), int(w.retired.size())};
}

PhysicsWorld* physicsOf(const Component& c) {
  World* w = c.object().world();
  return w ? w->system<PhysicsWorld>() : nullptr;
}

}  // namespace te
