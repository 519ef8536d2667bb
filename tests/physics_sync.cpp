// Game writes reach the physics world: a ray cast or a step sees a collider
// where its object now is, however it got there (its own write, a parent's,
// a grandparent's) and whatever happened to its part since the last look.
#include <gtest/gtest.h>

#include <functional>

#include "physics_support.h"

using namespace physicstest;

namespace {

// A wall (a static collider) under an empty holder, and a paddle: a solid
// part of a kinematic cart, two levels below it.
struct Yard {
  std::unique_ptr<te::World> w = testutil::makeWorld();
  Object& holder = w->create("Holder");
  Object& wall = w->create("Wall", &holder);
  Object& cart = bodyBox(*w, "Cart", Vec3(20, -3, 0), true, Vec3(0.2f));
  Object& arm = w->create("Arm", &cart);
  Object& paddle = w->create("Paddle", &arm);
  Yard() {
    wall.setLocalPosition(Vec3(0, 1, 0));
    wall.add<te::BoxCollider>().size = Vec3(1);
    paddle.setLocalPosition(Vec3(0, 4, 0));
    paddle.add<te::BoxCollider>().size = Vec3(1);
    steps(*w, 2);
  }
  // Whether a ray straight down at x meets a top at y = 1.5.
  bool topAt(float x) {
    auto hit = physics(*w).raycast(Vec3(x, 10, 0), Vec3(0, -1, 0), 20);
    return hit && std::abs(hit->distance - 8.5f) < 1e-3f;
  }
};

}  // namespace

TEST(PhysicsSync, RaysAndStepsSeeWhatMovedSinceTheLastLook) {
  struct Case {
    const char* name;
    std::function<void(Yard&)> change;
    std::vector<float> tops, gaps;  // where a top is now, and where none is
  } cases[] = {
      {"the wall's parent moves", [](Yard& y) { y.holder.setPosition(Vec3(5, 0, 0)); }, {5}, {0}},
      {"the paddle's parent moves", [](Yard& y) { y.arm.setLocalPosition(Vec3(3, 0, 0)); }, {23}, {20}},
      {"the cart moves", [](Yard& y) { y.cart.setPosition(Vec3(-6, -3, 0)); }, {-6}, {20}},
      {"the wall is off, moved, on again",
       [](Yard& y) {
         y.wall.get<te::BoxCollider>()->setEnabled(false);
         y.holder.setPosition(Vec3(5, 0, 0));
         y.wall.get<te::BoxCollider>()->setEnabled(true);
       },
       {5},
       {0}},
      {"the wall's object is off while its parent moves, then on",
       [](Yard& y) {
         y.wall.setActive(false);
         y.holder.setPosition(Vec3(5, 0, 0));
         y.wall.setActive(true);
       },
       {5},
       {0}},
      {"the wall moves and is switched off", [](Yard& y) {
         y.holder.setPosition(Vec3(5, 0, 0));
         y.wall.get<te::BoxCollider>()->setEnabled(false);
       }, {}, {0, 5}},
      {"the paddle moves to the holder, which then moves",
       [](Yard& y) {
         y.paddle.setParent(&y.holder);  // keeps its place, now a wall of its own
         y.holder.setPosition(Vec3(2, 0, 0));
       },
       {2, 22},
       {0, 20}},
      {"the moved wall is destroyed",
       [](Yard& y) {
         y.holder.setPosition(Vec3(5, 0, 0));
         y.w->destroy(&y.wall);
         y.w->frame(0.001f);  // a frame without a step: the wall goes at its end
       },
       {},
       {0, 5}},
  };
  for (const Case& c : cases) {
    for (bool rayFirst : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (rayFirst ? ", a ray first" : ", a step first"));
      Yard y;
      ASSERT_TRUE(y.topAt(0) && y.topAt(20));
      c.change(y);
      if (!rayFirst) steps(*y.w, 1);
      for (int look = 0; look < 2; ++look) {
        for (float x : c.tops) EXPECT_TRUE(y.topAt(x)) << "a top at " << x << ", look " << look;
        for (float x : c.gaps) EXPECT_FALSE(y.topAt(x)) << "nothing at " << x << ", look " << look;
        steps(*y.w, 1);
      }
    }
  }
}

// A box resting on a wall follows it down when the wall is lowered through
// its parent between two steps, and falls once the wall slides from under it.
TEST(PhysicsSync, ABodyMeetsAWallMovedThroughItsParentBetweenSteps) {
  Yard y;
  Object& box = bodyBox(*y.w, "Box", Vec3(0, 2.2f, 0));
  steps(*y.w, 40);
  ASSERT_NEAR(box.position().y, 2.0f, 0.05f);
  y.holder.setPosition(Vec3(0, -0.5f, 0));  // the wall's top is now at 1
  steps(*y.w, 40);
  EXPECT_NEAR(box.position().y, 1.5f, 0.05f) << "the box stands on the lowered wall";
  y.holder.setPosition(Vec3(4, -0.5f, 0));  // the wall slides away from under it
  steps(*y.w, 40);
  EXPECT_LT(box.position().y, 0.f) << "the box falls where the wall was";
}
