#pragma once
// Fixtures for the boxes and traversal tests: small worlds built in code.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "support.h"

namespace objtest {

// A static block with a box collider: a wall, a floor, a box.
inline te::Object& block(te::World& w, const std::string& name, te::Vec3 pos, te::Vec3 size,
                         const std::string& tag = "Untagged") {
  te::Object& o = w.create(name);
  o.tag = tag;
  o.setPosition(pos);
  o.add<te::BoxCollider>().size = size;
  return o;
}

// True when ray casts in a world reach colliders (the real physics world).
inline bool raysHit() {
  auto w = testutil::makeWorld();
  block(*w, "probe", te::Vec3(0.f), te::Vec3(1.f));
  w->frame(0.02f);
  auto* p = w->system<te::PhysicsWorld>();
  return p && p->raycast(te::Vec3(-2, 0, 0), te::Vec3(1, 0, 0), 5.f).has_value();
}

}  // namespace objtest

// Skips a test that needs ray casts to reach colliders while the physics
// world does not provide them.
#define REQUIRE_RAYS()                                                  \
  do {                                                                  \
    if (!objtest::raysHit()) GTEST_SKIP() << "ray casts hit nothing"; \
  } while (0)
