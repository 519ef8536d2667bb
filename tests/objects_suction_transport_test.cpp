// The suction transport of every scene as it is drawn: each solid part has a
// collider round it, so nothing of the machine is walked through, and none of
// its colliders reaches into the lane the player and the boxes use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/parts.h"
#include "scenario.h"

namespace {

void collect(te::Object& o, std::vector<te::Object*>& out) {
  out.push_back(&o);
  for (te::Object* c : o.children()) collect(*c, out);
}

// True when the world point lies within the collider's box grown by `margin`.
bool inside(const te::Object& o, const te::BoxCollider& c, te::Vec3 p, float margin) {
  te::Vec3 local = o.inverseTransformPoint(p) - c.center;
  te::Vec3 half = c.size * 0.5f + te::Vec3(margin);
  return std::abs(local.x) <= half.x && std::abs(local.y) <= half.y && std::abs(local.z) <= half.z;
}

TEST(SuctionTransport, EveryPartDrawnSolidHasAColliderAndTheLaneStaysOpen) {
  for (const char* scene : {"Sandbox", "1"}) {
    testutil::ScenarioRun run(std::string("suction_") + scene, "", scene);
    ASSERT_TRUE(run.started()) << scene;
    int machines = 0;
    for (const auto& root : run.world().objects()) {
      if (!root->child("segue1") || !root->child("segue2")) continue;  // a transport's two points
      ++machines;
      std::vector<te::Object*> parts;
      collect(*root, parts);
      std::vector<std::pair<te::Object*, te::BoxCollider*>> solids;
      for (te::Object* p : parts)
        for (te::BoxCollider* c : p->getAll<te::BoxCollider>())
          if (!c->isTrigger) solids.emplace_back(p, c);
      for (te::Object* p : parts) {
        if (!p->get<te::Mesh>()) continue;
        bool covered = std::any_of(solids.begin(), solids.end(),
                                   [&](auto& s) { return inside(*s.first, *s.second, p->position(), 0.1f); });
        EXPECT_TRUE(covered) << scene << " " << p->path() << " is drawn solid without a collider";
      }
      for (auto& [o, c] : solids) {
        // The collider's nearest point to the lane (z 0) in world space.
        float nearest = 1e9f;
        for (int i = 0; i < 8; ++i) {
          te::Vec3 corner((i & 1 ? 0.5f : -0.5f) * c->size.x, (i & 2 ? 0.5f : -0.5f) * c->size.y,
                          (i & 4 ? 0.5f : -0.5f) * c->size.z);
          nearest = std::min(nearest, o->transformPoint(c->center + corner).z);
        }
        EXPECT_GE(nearest, 0.5f) << scene << " " << o->path() << " reaches into the lane";
      }
    }
    EXPECT_GT(machines, 0) << scene;
  }
}

}  // namespace
