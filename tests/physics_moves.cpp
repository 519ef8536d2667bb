// A dynamic body walked by movePosition, as the player is: it stops at what it
// would enter instead of sinking in, climbs ramps, passes scenery it only
// grazes, pushes dynamic bodies, and falls freely along a wall it is pushed into.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "physics_support.h"

using namespace physicstest;
using te::RigidBody;

namespace {

constexpr float kRadius = 0.3f;

// A rotation-frozen capsule (radius 0.3, height 1.8) whose bottom is at `bottom`.
Object& walker(te::World& w, Vec3 bottom) {
  Object& o = w.create("Walker");
  o.setPosition(bottom);
  auto& rb = o.add<RigidBody>();
  rb.friction = 0.2f;
  rb.freezeRotationX = rb.freezeRotationY = rb.freezeRotationZ = true;
  auto& c = o.add<te::CapsuleCollider>();
  c.radius = kRadius;
  c.height = 1.8f;
  c.center = Vec3(0, 0.9f, 0);
  return o;
}

// Moves `o` by `step` along x in every physics step for `n` steps.
void walk(te::World& w, Object& o, float step, int n) {
  for (int i = 0; i < n; ++i) {
    o.get<RigidBody>()->movePosition(o.position() + Vec3(step, 0, 0));
    steps(w, 1);
  }
}

}  // namespace

TEST(PhysicsMoves, AWallStopsTheBodyAtItsFaceWithoutClimbingOrShaking) {
  // A face lower than the body and one taller than it, both head-on.
  for (float height : {0.6f, 3.0f}) {
    auto w = testutil::makeWorld();
    floor(*w);
    staticBox(*w, "Wall", Vec3(3.5f, height / 2, 0), Vec3(1, height, 4));
    Object& o = walker(*w, Vec3(0, 0, 0));
    steps(*w, 10);
    const float rest = o.position().y;
    walk(*w, o, 0.1f, 40);  // 5 units per second, far enough to reach the face
    EXPECT_NEAR(o.position().x, 3.0f - kRadius, 0.01f) << height;
    float lo = o.position().x, hi = lo, top = o.position().y;
    for (int i = 0; i < 50; ++i) {
      walk(*w, o, 0.1f, 1);
      lo = std::min(lo, o.position().x);
      hi = std::max(hi, o.position().x);
      top = std::max(top, o.position().y);
    }
    EXPECT_LT(hi - lo, 1e-4f) << height;
    EXPECT_LT(top - rest, 1e-3f) << height;
    EXPECT_NEAR(o.get<RigidBody>()->velocity().x, 0.f, 1e-3f) << height;
  }
}

TEST(PhysicsMoves, PushedIntoAWallWhileFallingTheBodyFallsFreely) {
  auto w = testutil::makeWorld();
  staticBox(*w, "Wall", Vec3(1, 5, 0), Vec3(1, 10, 4));
  Object& o = walker(*w, Vec3(0.5f - kRadius - 0.05f, 8, 0));
  const float g = -physics(*w).gravity().y;
  walk(*w, o, 0.1f, 25);  // half a second, pressed against the wall all the way
  EXPECT_NEAR(o.position().x, 0.5f - kRadius, 0.01f);
  EXPECT_NEAR(o.get<RigidBody>()->velocity().y, -g * 0.5f, 0.02f * g * 0.5f) << "no friction holds it";
  EXPECT_NEAR(o.position().y, 8 - 0.5f * g * 0.25f, 0.05f);
}

TEST(PhysicsMoves, RampsAreClimbedAndSceneryBesideTheWayIsPassed) {
  auto w = testutil::makeWorld();
  floor(*w);
  // A 25 degree ramp whose foot is at x 2.
  Object& ramp = staticBox(*w, "Ramp", Vec3(0, 0, 0), Vec3(6, 0.4f, 4));
  ramp.setRotation(te::Quat(glm::radians(Vec3(0, 0, 25.f))));
  ramp.setPosition(Vec3(2 + 3 * std::cos(glm::radians(25.f)), 3 * std::sin(glm::radians(25.f)) - 0.2f, 0));
  // A crate beside the way: its face just touches the walker's side.
  staticBox(*w, "Crate", Vec3(0.5f, 0.5f, kRadius + 0.5f), Vec3(1, 1, 1));
  Object& o = walker(*w, Vec3(-2, 0, 0));
  steps(*w, 10);
  walk(*w, o, 0.08f, 90);
  EXPECT_GT(o.position().x, 3.5f) << "past the crate and onto the ramp";
  EXPECT_GT(o.position().y, 0.5f) << "up the ramp";
}

TEST(PhysicsMoves, ADynamicBodyInTheWayIsPushed) {
  auto w = testutil::makeWorld();
  floor(*w);
  Object& box = bodyBox(*w, "Box", Vec3(2, 0.5f, 0));
  box.get<RigidBody>()->freezeRotationZ = true;
  Object& o = walker(*w, Vec3(0, 0, 0));
  steps(*w, 10);
  walk(*w, o, 0.06f, 60);
  EXPECT_GT(box.position().x, 3.0f);
  EXPECT_GT(o.position().x, 2.0f);
}

TEST(PhysicsMoves, StoppedAtAKinematicBodyItStillTouchesIt) {
  auto w = testutil::makeWorld();
  floor(*w);
  Object& other = bodyBox(*w, "Other", Vec3(2, 0.5f, 0), true);
  Object& o = walker(*w, Vec3(0, 0, 0));
  auto& log = o.add<ContactLog>();
  steps(*w, 10);
  walk(*w, o, 0.1f, 30);
  EXPECT_NEAR(o.position().x, 1.5f - kRadius, 0.01f);
  EXPECT_EQ(other.position().x, 2.f);
  EXPECT_EQ(log.count("start Other"), 1);
  EXPECT_GT(log.count("stay Other"), 5);
}

TEST(PhysicsMoves, ALongFallLandsOnTheSurfaceInsteadOfSinkingIn) {
  // About 22 units per second at the end: more than the capsule's radius per step.
  for (float thickness : {0.5f, 0.1f}) {
    auto w = testutil::makeWorld();
    physics(*w).setGravity(Vec3(0, -20, 0));
    staticBox(*w, "Floor", Vec3(0, -thickness / 2, 0), Vec3(10, thickness, 4));
    Object& o = walker(*w, Vec3(0, 12, 0));
    float lowest = 12;
    for (int i = 0; i < 80; ++i) {
      steps(*w, 1);
      lowest = std::min(lowest, o.position().y);
    }
    EXPECT_GT(lowest, -0.03f) << thickness;
    EXPECT_NEAR(o.position().y, 0.f, 0.01f) << thickness << ": resting on the top";
    EXPECT_NEAR(o.get<RigidBody>()->velocity().y, 0.f, 0.05f) << thickness;
  }
}
