// A kinematic mover (an elevator floor written by an animator) coming down on
// a body that stands on the ground: the body is shoved aside to the nearer
// free side, or, walled in, the mover gives way; it is never pressed through
// the ground. A mover with open space behind the body still pushes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "physics_support.h"

using namespace physicstest;
using te::RigidBody;

namespace {

// A rotation-frozen capsule on the lane (z frozen), bottom at `bottom`.
Object& standing(te::World& w, Vec3 bottom) {
  Object& o = w.create("Body");
  o.setPosition(bottom);
  auto& rb = o.add<RigidBody>();
  rb.friction = 0.2f;
  rb.freezeRotationX = rb.freezeRotationY = rb.freezeRotationZ = true;
  rb.freezePositionZ = true;
  auto& c = o.add<te::CapsuleCollider>();
  c.radius = 0.3f;
  c.height = 1.8f;
  c.center = Vec3(0, 0.9f, 0);
  return o;
}

// A kinematic slab 1.9 wide and 0.2 thick, placed by transform writes.
Object& slab(te::World& w, Vec3 at) {
  Object& o = bodyBox(w, "Slab", at, true, Vec3(1.9f, 0.2f, 3));
  o.get<RigidBody>()->useGravity = false;
  return o;
}

// Writes the slab's height from `from` to `to` at 1.5 units per second (one
// write per step, as an animator does), then holds it; the lowest bottom of
// the body seen.
float drive(te::World& w, Object& s, Object& body, float from, float to) {
  float lowest = body.position().y;
  const float step = 1.5f * kStep * (to > from ? 1 : -1);
  float y = from;
  for (int i = 0; i < 300; ++i) {
    y = step < 0 ? std::max(to, y + step) : std::min(to, y + step);
    s.setPosition(Vec3(s.position().x, y, 0));
    steps(w, 1);
    lowest = std::min(lowest, body.position().y);
  }
  return lowest;
}

}  // namespace

TEST(PhysicsPushes, AMoverComingDownOnABodyNeverPressesItThroughTheGround) {
  // The slab (x -0.95..0.95) ends 0.1 into the ground, as a floor resting in
  // its pit does.
  const struct {
    const char* name;
    float x;         // where the body stands
    bool walledIn;   // walls right beside the slab on both sides
    float expectX;   // where it ends (NAN: anywhere)
  } cases[] = {
      {"under the middle: shoved to one side", 0.0f, false, NAN},
      {"left of the middle: shoved left", -0.3f, false, -0.95f - 0.3f},
      {"right of the middle: shoved right", 0.4f, false, 0.95f + 0.3f},
      {"under its edge: shoved out", 1.0f, false, 0.95f + 0.3f},
      {"walled in: the mover gives way", 0.0f, true, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto w = testutil::makeWorld();
    floor(*w);
    if (c.walledIn) {
      staticBox(*w, "WallL", Vec3(-1.2f, 1.5f, 0), Vec3(0.5f, 3, 3));
      staticBox(*w, "WallR", Vec3(1.2f, 1.5f, 0), Vec3(0.5f, 3, 3));
    }
    Object& body = standing(*w, Vec3(c.x, 0.02f, 0));
    Object& s = slab(*w, Vec3(0, 2.9f, 0));
    steps(*w, 10);
    const float lowest = drive(*w, s, body, 2.9f, -0.1f);
    EXPECT_GT(lowest, -0.03f);
    EXPECT_NEAR(body.position().y, 0.0f, 0.03f);
    if (!std::isnan(c.expectX)) {
      EXPECT_NEAR(body.position().x, c.expectX, 0.05f);
    }
    if (!c.walledIn) {
      EXPECT_GT(std::fabs(body.position().x), 0.95f + 0.29f) << "clear of the slab";
    }
    EXPECT_NEAR(body.position().z, 0.0f, 1e-4f);
  }
}

TEST(PhysicsPushes, AMoverWithOpenSpaceBehindTheBodyStillPushesIt) {
  // Rising under a body that stands on it, the slab lifts it.
  auto w = testutil::makeWorld();
  floor(*w);
  Object& s = slab(*w, Vec3(0, -0.1f, 0));
  Object& body = standing(*w, Vec3(0, 0.02f, 0));
  steps(*w, 10);
  drive(*w, s, body, -0.1f, 2.9f);
  EXPECT_NEAR(body.position().y, 3.0f, 0.05f);
  EXPECT_NEAR(body.position().x, 0.0f, 0.05f);
}
