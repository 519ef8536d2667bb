// Rigid bodies: falling and resting, kinematic moves, constraints, forces,
// and the transform sync between scene objects and the physics world.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "physics_support.h"

using namespace physicstest;
using te::Constraints;
using te::RigidBody;

// Ten steps are 0.2 s at 0.02 s each, in which free fall covers about 0.2 units and reaches nearly
// -2 units/s, so both limits leave room for integration error.
TEST(PhysicsBodies, BoxFallsOntoStaticGroundAndRests) {
  auto w = testutil::makeWorld();
  floor(*w);
  Object& box = bodyBox(*w, "Box", Vec3(0, 3, 0));
  steps(*w, 10);
  EXPECT_LT(box.position().y, 3.f - 0.1f) << "falls";
  EXPECT_LT(box.get<RigidBody>()->velocity().y, -1.f);
  // The 2.5 unit drop takes about 0.7 s. The remaining time of these 2.8 s lets the contact settle
  // before the near-zero speed is checked.
  steps(*w, 140);
  EXPECT_NEAR(box.position().y, 0.5f, 0.02f) << "rests on the floor's top";
  EXPECT_NEAR(glm::length(box.get<RigidBody>()->velocity()), 0.f, 0.05f);
  EXPECT_NEAR(box.position().x, 0.f, 1e-3f);
}

TEST(PhysicsBodies, SceneGravityAndGravityFlag) {
  auto w = testutil::makeWorld();
  // Gravity points along z, so a body that still fell along y would show that the world's own
  // vector was ignored. No floor is needed, and the boxes stand 5 apart so they can't touch.
  physics(*w).setGravity(Vec3(0, 0, -2));
  Object& a = bodyBox(*w, "A", Vec3(0, 0, 0));
  Object& b = bodyBox(*w, "B", Vec3(5, 0, 0));
  b.get<RigidBody>()->setGravity(false);
  steps(*w, 50);  // one second
  EXPECT_NEAR(a.get<RigidBody>()->velocity().z, -2.f, 1e-3f);
  EXPECT_NEAR(a.position().y, 0.f, 1e-5f);
  // Compared exactly: with gravity off and no velocity set, a second of stepping must not move the
  // body at all.
  EXPECT_EQ(b.position(), Vec3(5, 0, 0));
  b.get<RigidBody>()->setGravity(true);
  steps(*w, 1);
  // Turning the flag back on acts from the very next step: -2 * 0.02 = -0.04 units/s.
  EXPECT_NEAR(b.get<RigidBody>()->velocity().z, -2.f * kStep, 1e-4f);
}

TEST(PhysicsBodies, AddForceOverOneStepChangesVelocityByForceOverMassTimesStep) {
  auto w = testutil::makeWorld();
  Object& o = bodyBox(*w, "Box", Vec3(0));
  auto* rb = o.get<RigidBody>();
  rb->setGravity(false);
  rb->setMass(2.f);
  steps(*w, 1);
  rb->addForce(Vec3(10, 0, 0));
  rb->addForce(Vec3(0, 4, 0));  // forces of one step add up
  steps(*w, 1);
  // With mass 2, a force of 10 over one 0.02 s step adds 10 / 2 * 0.02 = 0.1 units/s, and the
  // force of 4 adds 0.04. Gravity is off, so nothing else changes the y part.
  EXPECT_NEAR(rb->velocity().x, 10.f / 2.f * kStep, 1e-6f);
  EXPECT_NEAR(rb->velocity().y, 4.f / 2.f * kStep, 1e-6f);
  steps(*w, 1);  // the force lasted one step only
  EXPECT_NEAR(rb->velocity().x, 10.f / 2.f * kStep, 1e-6f);
}

TEST(PhysicsBodies, VelocityMovesTheBodyAndIsReadBack) {
  auto w = testutil::makeWorld();
  Object& o = bodyBox(*w, "Box", Vec3(0));
  auto* rb = o.get<RigidBody>();
  rb->setGravity(false);
  rb->setVelocity(Vec3(3, 0, 0));
  // Read back before any step has run, so the setter's value must be visible at once.
  EXPECT_EQ(rb->velocity(), Vec3(3, 0, 0));
  steps(*w, 50);
  // Fifty steps of 3 * 0.02 add up to 3 units. Any damping on a new body would leave it short.
  EXPECT_NEAR(o.position().x, 3.f, 1e-3f);
}

TEST(PhysicsBodies, KinematicMovePositionPushesADynamicBox) {
  auto w = testutil::makeWorld();
  floor(*w);
  Object& pusher = bodyBox(*w, "Pusher", Vec3(-2, 0.5f, 0), true);
  Object& box = bodyBox(*w, "Box", Vec3(0, 0.5f, 0));
  steps(*w, 5);
  auto* rb = pusher.get<RigidBody>();
  for (int i = 0; i < 100; ++i) {
    // The target is built from the pose the last step produced. A step that missed its target
    // would lose that distance for good, and the 100 moves of 0.04 would not add up to the 4 units
    // from -2 to 2.
    rb->movePosition(pusher.position() + Vec3(2.f * kStep, 0, 0));
    steps(*w, 1);
  }
  EXPECT_NEAR(pusher.position().x, 2.f, 1e-3f) << "the kinematic body goes where it is sent";
  EXPECT_NEAR(pusher.position().y, 0.5f, 1e-5f);
  // The boxes are one unit wide, so in contact their centres are 1 apart. The limit of 0.9 allows
  // a little overlap but fails if the pusher runs through the box.
  EXPECT_GT(box.position().x, pusher.position().x + 0.9f) << "the box is pushed ahead, not passed through";
}

TEST(PhysicsBodies, DynamicMovePositionPlacesTheBodyAndKeepsItsVelocity) {
  auto w = testutil::makeWorld();
  Object& o = bodyBox(*w, "Player", Vec3(0, 10, 0));
  auto* rb = o.get<RigidBody>();
  steps(*w, 10);
  Vec3 v = rb->velocity();
  ASSERT_LT(v.y, -1.f);
  Vec3 p = o.position();
  rb->movePosition(p + Vec3(0.5f, 0, 0));
  EXPECT_EQ(o.position(), p) << "takes effect with the next step";
  steps(*w, 1);
  // The move is a placement, not a push: turned into speed, 0.5 units in one step would be 25
  // units/s along x, while the body must keep none.
  EXPECT_NEAR(o.position().x, 0.5f, 1e-5f);
  EXPECT_NEAR(rb->velocity().y, v.y - 9.81f * kStep, 1e-3f) << "falls on as before";
  EXPECT_NEAR(rb->velocity().x, 0.f, 1e-6f);
}

TEST(PhysicsBodies, FreezingPositionZKeepsAPushedBodyOnTheLane) {
  auto w = testutil::makeWorld();
  floor(*w);
  Object& box = bodyBox(*w, "Box", Vec3(0, 0.5f, 0));
  box.get<RigidBody>()->freezePositionZ = true;
  // Position z and the three rotations are frozen, x and y stay free, so the box can still be
  // pushed along the lane and rest on the floor.
  box.get<RigidBody>()->setConstraints(Constraints{false, false, true, true, true, true});
  // Pushed by a kinematic body coming in at an angle, and told to move along z.
  Object& pusher = bodyBox(*w, "Pusher", Vec3(-2, 0.5f, -0.6f), true);
  // Speed along a frozen axis has to be dropped. If it were stored, the last check would read it
  // back.
  box.get<RigidBody>()->setVelocity(Vec3(0, 0, 3));
  for (int i = 0; i < 60; ++i) {
    // Sixty moves take the pusher from x -2 to 1 and from z -0.6 to 0. It meets the box off centre
    // after about 20 of them and pushes it sideways as well as ahead.
    pusher.get<RigidBody>()->movePosition(pusher.position() + Vec3(0.05f, 0, 0.01f));
    steps(*w, 1);
  }
  EXPECT_GT(box.position().x, 0.3f);
  EXPECT_EQ(box.position().z, 0.f);
  EXPECT_EQ(box.get<RigidBody>()->velocity().z, 0.f);
}

TEST(PhysicsBodies, RemovingEveryConstraintLetsAHeldBodyFall) {
  auto w = testutil::makeWorld();
  Object& o = bodyBox(*w, "Coluna", Vec3(0, 5, 0));
  auto* rb = o.get<RigidBody>();
  Constraints held;
  held.freezePositionY = true;
  rb->setConstraints(held);
  // Half a second of gravity would drop a free body by about 1.2 units, so an unchanged height
  // shows the y freeze holding.
  steps(*w, 25);
  EXPECT_EQ(o.position().y, 5.f);
  // The new set replaces the old one instead of being merged with it, so the y freeze goes away
  // too.
  rb->setConstraints(Constraints::none());
  EXPECT_EQ(rb->constraints(), Constraints::none());
  steps(*w, 25);
  EXPECT_LT(o.position().y, 4.f);
}

TEST(PhysicsBodies, FrozenRotationKeepsACapsuleUpright) {
  auto w = testutil::makeWorld();
  floor(*w);
  Object& p = w->create("Player");
  p.setPosition(Vec3(0, 1, 0));
  auto& rb = p.add<RigidBody>();
  rb.setConstraints(Constraints::frozenRotation());
  auto& cap = p.add<te::CapsuleCollider>();
  // The capsule is 2 high and centred 1 above the origin, which puts its lowest point at the
  // object's own position. Standing therefore means y near 0, not near 1.
  cap.center = Vec3(0, 1, 0);
  cap.radius = 0.4f;
  cap.height = 2.f;
  steps(*w, 50);
  EXPECT_NEAR(p.position().y, 0.f, 0.02f) << "stands on its feet: the centre offset holds";
  // Walked into a kerb at its feet, and spun: a free capsule would tip over.
  staticBox(*w, "Kerb", Vec3(1.5f, 0.15f, 0), Vec3(1, 0.3f, 1));
  rb.setAngularVelocity(Vec3(0, 0, 5));
  // Spin about locked axes is discarded when it is set, before any step runs.
  EXPECT_EQ(rb.angularVelocity(), Vec3(0));
  for (int i = 0; i < 50; ++i) {
    // The y speed is passed through so that walking doesn't cancel gravity or the floor's support.
    rb.setVelocity(Vec3(2, rb.velocity().y, 0));
    steps(*w, 1);
  }
  EXPECT_EQ(p.rotation(), te::Quat(1, 0, 0, 0));
  // The kerb's near face is at x 1 and the capsule's radius is 0.4, so even a walker stopped by
  // the kerb gets past 0.5.
  EXPECT_GT(p.position().x, 0.5f);
}

TEST(PhysicsBodies, TogglingKinematicKeepsThePose) {
  auto w = testutil::makeWorld();
  floor(*w);
  Object& box = bodyBox(*w, "Box", Vec3(0, 2, 0));
  auto* rb = box.get<RigidBody>();
  steps(*w, 10);
  Vec3 p = box.position();
  te::Quat q = box.rotation();
  // The box is in mid-air here, falling at about 2 units/s. Going kinematic must stop it on the
  // spot.
  rb->setKinematic(true);
  EXPECT_TRUE(rb->kinematic());
  steps(*w, 20);
  EXPECT_EQ(box.position(), p) << "a kinematic body hangs where it was";
  EXPECT_EQ(box.rotation(), q);
  rb->setKinematic(false);
  steps(*w, 1);
  // From rest, one step falls 9.81 * 0.02 * 0.02, about 0.004 units. Had the speed from before the
  // switch come back, the drop would be about ten times that.
  EXPECT_NEAR(box.position().y, p.y - 9.81f * kStep * kStep, 1e-4f) << "falls again from rest, no jump";
  steps(*w, 100);
  EXPECT_NEAR(box.position().y, 0.5f, 0.02f);
}

TEST(PhysicsBodies, GameWritesTeleportBodiesBeforeTheNextStep) {
  auto w = testutil::makeWorld();
  Object& o = bodyBox(*w, "Box", Vec3(0));
  auto* rb = o.get<RigidBody>();
  rb->setGravity(false);
  rb->setVelocity(Vec3(1, 0, 0));
  steps(*w, 5);
  o.setPosition(Vec3(10, 2, 0));  // a teleport, velocity kept
  o.setRotation(te::eulerDegrees(Vec3(0, 0, 90)));
  steps(*w, 1);
  // The step starts from the written position and then adds its own motion: 10 + 1 * 0.02.
  EXPECT_NEAR(o.position().x, 10.f + 1.f * kStep, 1e-5f);
  EXPECT_NEAR(o.position().y, 2.f, 1e-5f);
  // For unit quaternions a dot product of 1 means the same orientation, which spares comparing the
  // four parts one by one.
  EXPECT_NEAR(glm::dot(o.rotation(), te::eulerDegrees(Vec3(0, 0, 90))), 1.f, 1e-5f);
  EXPECT_NEAR(rb->velocity().x, 1.f, 1e-6f);
}

TEST(PhysicsBodies, PinningZEveryStepKeepsADynamicBodyOnTheLane) {
  auto w = testutil::makeWorld();
  floor(*w);
  // A tilted ramp that would throw the box off the lane.
  Object& ramp = staticBox(*w, "Ramp", Vec3(0, 0, 0), Vec3(4, 0.5f, 4));
  // Tilted about x, the ramp slopes along z, so the box is driven across the lane.
  ramp.setRotation(te::eulerDegrees(Vec3(20, 0, 0)));
  Object& box = bodyBox(*w, "Box", Vec3(0, 2, 0));
  for (int i = 0; i < 100; ++i) {
    Vec3 p = box.position();
    // Each write changes z alone and keeps the x and y the physics gave. The sideways speed isn't
    // cleared, so the box drifts again within the step that follows.
    box.setPosition(Vec3(p.x, p.y, 0));
    steps(*w, 1);
  }
  // Over one 0.02 s step, 0.1 units allows for a sideways speed of up to 5 units/s.
  EXPECT_LT(std::abs(box.position().z), 0.1f) << "one step of drift at most";
}

TEST(PhysicsBodies, KinematicBoxParentedToAMovingHandFollowsIt) {
  auto w = testutil::makeWorld();
  floor(*w);
  // The player: a dynamic body walking right; the hand is a plain child.
  Object& player = bodyBox(*w, "Player", Vec3(0, 0.5f, 0));
  player.get<RigidBody>()->setConstraints(Constraints::frozenRotation());
  Object& hand = w->create("Hand", &player);
  hand.setLocalPosition(Vec3(0.8f, 1.0f, 0));
  Object& box = bodyBox(*w, "Box", Vec3(3, 0.25f, 0), false, Vec3(0.5f));
  steps(*w, 10);
  // Kinematic comes first so gravity no longer pulls the box off the hand. With its collider off
  // it can't bump into anything while carried, and the zero local position puts it exactly at the
  // hand.
  box.get<RigidBody>()->setKinematic(true);
  box.get<te::BoxCollider>()->setEnabled(false);
  box.setParent(&hand);
  box.setLocalPosition(Vec3(0));
  for (int i = 0; i < 50; ++i) {
    player.get<RigidBody>()->setVelocity(Vec3(2, player.get<RigidBody>()->velocity().y, 0));
    steps(*w, 1);
  }
  EXPECT_GT(player.position().x, 1.5f);
  EXPECT_NEAR(distance(box.position(), hand.position()), 0.f, 1e-5f);
  // Its collider back on: the physics world has it at the hand, not where it was taken.
  box.get<te::BoxCollider>()->setEnabled(true);
  auto hit = physics(*w).raycast(hand.position() + Vec3(0, 2, 0), Vec3(0, -1, 0), 5);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, &box);
  // Dropped: dynamic again, no parent, it falls from the hand.
  player.get<RigidBody>()->setVelocity(Vec3(0));
  box.get<RigidBody>()->setKinematic(false);
  // Without a parent the box no longer follows the player. The hand is 0.8 out, and half the
  // player plus half the box is 0.5 + 0.25 = 0.75, so it drops just clear of him.
  box.setParent(nullptr);
  Vec3 at = box.position();
  steps(*w, 60);
  // It falls straight down: the walking speed of the hand isn't handed on to the box.
  EXPECT_NEAR(box.position().x, at.x, 0.05f);
  EXPECT_NEAR(box.position().y, 0.25f, 0.02f);
}

TEST(PhysicsBodies, ChildCollidersMakeACompoundWithTheBody) {
  auto w = testutil::makeWorld();
  floor(*w);
  // A dumbbell: a body with no collider of its own, two child spheres.
  Object& body = w->create("Dumbbell");
  body.setPosition(Vec3(0, 3, 0));
  body.add<RigidBody>().setConstraints(Constraints::frozenRotation());
  for (float x : {-1.f, 1.f}) {
    Object& end = w->create(x < 0 ? "Left" : "Right", &body);
    // The spheres sit one unit to each side of a body that has no shape itself, so the resting
    // height of 0.5 can come only from the children's radius.
    end.setLocalPosition(Vec3(x, 0, 0));
    end.add<te::SphereCollider>().radius = 0.5f;
  }
  steps(*w, 100);
  EXPECT_NEAR(body.position().y, 0.5f, 0.02f) << "rests on both spheres";
  EXPECT_EQ(body.child("Left")->get<te::SphereCollider>()->attachedBody(), body.get<RigidBody>());
  // A collider with no body up the hierarchy is static.
  Object& post = staticBox(*w, "Post", Vec3(5, 1, 0), Vec3(1, 2, 1));
  EXPECT_EQ(post.get<te::BoxCollider>()->attachedBody(), nullptr);
  steps(*w, 20);
  EXPECT_EQ(post.position(), Vec3(5, 1, 0));
}

TEST(PhysicsBodies, DeactivatingAnObjectTakesItsBodyAndCollidersOut) {
  auto w = testutil::makeWorld();
  Object& ground = floor(*w);
  Object& box = bodyBox(*w, "Box", Vec3(0, 0.5f, 0));
  steps(*w, 20);
  // The box is already resting here, so losing its support has to set it moving again.
  ground.setActive(false);
  steps(*w, 25);
  EXPECT_LT(box.position().y, -0.5f) << "nothing to stand on";
  box.setActive(false);
  Vec3 p = box.position();
  steps(*w, 25);
  EXPECT_EQ(box.position(), p) << "an inactive body does not move";
  ground.setActive(true);
  box.setActive(true);
  // The box has fallen below the floor's top, so it is lifted above it before the next step, and
  // its speed is cleared to start a fresh fall.
  box.setPosition(Vec3(0, 2, 0));
  box.get<RigidBody>()->setVelocity(Vec3(0));
  steps(*w, 100);
  EXPECT_NEAR(box.position().y, 0.5f, 0.02f);
}

TEST(PhysicsBodies, DisabledColliderLetsABoxFallThrough) {
  auto w = testutil::makeWorld();
  Object& ground = floor(*w);
  Object& box = bodyBox(*w, "Box", Vec3(0, 0.5f, 0));
  steps(*w, 10);
  ground.get<te::BoxCollider>()->setEnabled(false);
  // The ground object stays active with just its collider off. In 0.6 s the box drops about 1.8
  // units, well past the limit.
  steps(*w, 30);
  EXPECT_LT(box.position().y, -0.5f);
}

TEST(PhysicsBodies, TriggersDoNotStopBodies) {
  auto w = testutil::makeWorld();
  Object& zone = staticBox(*w, "Zone", Vec3(0, 0, 0), Vec3(4, 1, 4));
  zone.get<te::BoxCollider>()->isTrigger = true;
  Object& box = bodyBox(*w, "Box", Vec3(0, 2, 0));
  steps(*w, 50);
  // One second of free fall covers about 4.9 units, from 2 to about -2.9. A solid zone would have
  // held the box at y 1.
  EXPECT_LT(box.position().y, -2.f);
}

// Two runs of the same scene give the same poses to the bit.
TEST(PhysicsBodies, SameInputsGiveTheSamePosesBitForBit) {
  auto run = [] {
    auto w = testutil::makeWorld();
    floor(*w);
    std::vector<Object*> boxes;
    for (int i = 0; i < 12; ++i) {
      // Columns 0.7 apart are narrower than the boxes, and each box starts turned differently, so
      // they knock into each other on the way down. Such contacts would magnify the smallest
      // difference between two runs.
      Object& b = bodyBox(*w, "B" + std::to_string(i), Vec3(float(i % 3) * 0.7f, 1.f + float(i) * 1.1f, 0.1f * float(i % 2)));
      b.setRotation(te::eulerDegrees(Vec3(float(i) * 7, float(i) * 13, 0)));
      boxes.push_back(&b);
    }
    std::vector<float> out;
    for (int f = 0; f < 150; ++f) {
      // Advances in frames of 1/60 s, shorter than the 0.02 s physics step, so the poses are
      // recorded at frame times, not after whole steps.
      testutil::run(*w, 1, 1.0f / 60.0f);
      for (Object* b : boxes) {
        Vec3 p = b->position();
        te::Quat q = b->rotation();
        out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
      }
    }
    return out;
  };
  std::vector<float> a = run(), b = run();
  // Must come before memcmp, which reads a.size() floats from both vectors.
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * sizeof(float)));
}

TEST(PhysicsBodies, ColliderOwnershipFollowsTheHierarchyAtRunTime) {
  auto w = testutil::makeWorld();
  floor(*w);
  // The callers use the result without testing it, so there has to be something below x: the floor
  // or one of the boxes.
  auto probe = [&](float x) { return physics(*w).raycast(Vec3(x, 10, 0), Vec3(0, -1, 0), 20); };
  // A wider collider under the player, switched on later, becomes part of the player's body.
  Object& player = bodyBox(*w, "Player", Vec3(0, 0.5f, 0));
  player.get<RigidBody>()->setConstraints(Constraints::frozenRotation());
  Object& wide = w->create("Wide", &player);
  wide.setLocalPosition(Vec3(1.5f, 0, 0));
  wide.add<te::BoxCollider>();
  wide.setActive(false);
  steps(*w, 5);
  EXPECT_EQ(probe(1.5f)->object->name, "Floor");
  // No step runs between this and the probe, so the ray query itself must already see the
  // collider.
  wide.setActive(true);
  ASSERT_EQ(probe(1.5f)->object, &wide);
  player.get<RigidBody>()->setVelocity(Vec3(1, 0, 0));
  steps(*w, 25);
  EXPECT_NEAR(wide.position().x, player.position().x + 1.5f, 1e-4f);
  EXPECT_NEAR(player.position().y, 0.5f, 0.02f) << "the body stands on both boxes";
  // Taken out from under the player it is a static collider where it was left.
  wide.setParent(nullptr);
  Vec3 left = wide.position();
  player.get<RigidBody>()->setVelocity(Vec3(0, 0, 0));
  // With the player moved far to the left, a collider still tied to his body would go with him.
  player.setPosition(Vec3(-5, 0.5f, 0));
  steps(*w, 10);
  EXPECT_EQ(wide.position(), left);
  EXPECT_EQ(probe(left.x)->object, &wide);
  // A body switched off leaves its colliders static; a body added later takes them over.
  player.get<RigidBody>()->setEnabled(false);
  steps(*w, 1);
  Object& crate = staticBox(*w, "Crate", Vec3(10, 3, 0), Vec3(1));
  steps(*w, 10);
  EXPECT_EQ(crate.position(), Vec3(10, 3, 0));
  // The crate hung still as a static collider. With a body of its own, the same collider falls
  // from 3 to rest at 0.5.
  crate.add<RigidBody>();
  steps(*w, 100);
  EXPECT_NEAR(crate.position().y, 0.5f, 0.02f);
}

TEST(PhysicsBodies, AKinematicPlatformCarriesWhatStandsOnIt) {
  auto w = testutil::makeWorld();
  Object& lift = bodyBox(*w, "Lift", Vec3(0, 0, 0), true, Vec3(4, 0.5f, 4));
  Object& box = bodyBox(*w, "Box", Vec3(0, 0.75f, 0));
  steps(*w, 10);
  auto* rb = lift.get<RigidBody>();
  for (int i = 0; i < 50; ++i) {
    // Fifty moves of 0.02 raise the lift by 1 and shift it by 1. One move per step gives 0.02 /
    // 0.02 = 1 unit/s, the speed read back below.
    rb->movePosition(lift.position() + Vec3(0.02f, 0.02f, 0));
    steps(*w, 1);
  }
  EXPECT_NEAR(lift.position().y, 1.f, 1e-4f);
  EXPECT_NEAR(rb->velocity().y, 1.f, 1e-3f) << "a swept kinematic body reports the sweep's speed";
  // The lift's top is 0.25 above its centre and the box's centre 0.5 above that, so the box rides
  // at 1 + 0.75.
  EXPECT_NEAR(box.position().y, 1.75f, 0.03f) << "lifted, not sunk into the lift";
  EXPECT_NEAR(box.position().x, 1.f, 0.1f) << "carried along by friction";
}

TEST(PhysicsBodies, NonFiniteWritesFromGameCodeLeaveTheWorldWorking) {
  auto w = testutil::makeWorld();
  floor(*w);
  Object& bad = bodyBox(*w, "Bad", Vec3(3, 0.5f, 0));
  Object& good = bodyBox(*w, "Good", Vec3(0, 2, 0));
  steps(*w, 5);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Bad values go in by each route: velocity, force and a requested move here, then a direct
  // transform write after two steps. What becomes of this body isn't checked, just that its
  // neighbour and ray queries still work.
  bad.get<RigidBody>()->setVelocity(Vec3(nan, 0, 0));
  bad.get<RigidBody>()->addForce(Vec3(0, std::numeric_limits<float>::infinity(), 0));
  bad.get<RigidBody>()->movePosition(Vec3(nan));
  steps(*w, 2);
  bad.setPosition(Vec3(nan, 0, 0));
  steps(*w, 100);
  EXPECT_NEAR(good.position().y, 0.5f, 0.02f);
  auto hit = physics(*w).raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), 10);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, &good);
}

// A ball with bounciness 0.8 dropped onto a static floor rises again to about
// 0.8² of its drop height, whether the fall is slow or so fast that its step
// is swept first. Also on a thin floor, which a fast fall would pass through
// (it would then never rise).
TEST(PhysicsBodies, ABouncyBallKeepsItsBounceFromAnyHeight) {
  constexpr float kBounce = 0.8f, kRadius = 0.25f;
  struct Case {
    float height;  // of the ball's bottom above the floor's top
    // From 20 up the ball lands at about 20 units/s, or 0.4 units per step, four times the thin
    // floor's thickness. From 5 it is still about 0.2, so both thin cases can skip the floor
    // between two steps.
    float floorThickness;
  } cases[] = {{1.5f, 1}, {3, 1}, {5, 1}, {10, 1}, {20, 1}, {5, 0.1f}, {20, 0.1f}};
  for (const Case& c : cases) {
    auto w = testutil::makeWorld();
    // Centred half its thickness down, the floor has its top at y 0 in every case, so the ball's
    // bottom height is also its height above the floor.
    staticBox(*w, "Floor", Vec3(0, -c.floorThickness / 2, 0), Vec3(10, c.floorThickness, 10));
    Object& ball = w->create("Ball");
    ball.setPosition(Vec3(0, c.height + kRadius, 0));
    auto& rb = ball.add<RigidBody>();
    rb.bounciness = kBounce;
    ball.add<te::SphereCollider>().radius = kRadius;
    // Down to the floor, then up to the top of the first rebound.
    bool rising = false;
    float apex = 0;
    for (int i = 0; i < 1000; ++i) {
      steps(*w, 1);
      const float bottom = ball.position().y - kRadius;
      const float vy = rb.velocity().y;
      // Stays set after the bounce, so the apex leaves out the drop height. If the ball never
      // rises, the apex stays 0 and the check fails.
      if (vy > 0) rising = true;
      if (rising) apex = std::max(apex, bottom);
      if (rising && vy < 0) break;
    }
    // Rebound height goes with the square of the speed: keeping 0.8 of the speed gives 0.64 of the
    // height, so a drop from 5 should rise to about 3.2.
    EXPECT_NEAR(apex / c.height, kBounce * kBounce, 0.06f) << "from " << c.height << " on a floor "
                                                             << c.floorThickness << " thick";
  }
}
