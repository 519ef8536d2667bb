// Ray casts: nearest hit, what they ignore, what they report.
#include <gtest/gtest.h>

#include "physics_support.h"

using namespace physicstest;

namespace {

// Three boxes stacked below a probe point at y = 10: tops at 6, 4 and 2.
struct Stack {
  std::unique_ptr<te::World> w = testutil::makeWorld();
  Object& low = staticBox(*w, "Low", Vec3(0, 1.5f, 0), Vec3(2, 1, 2), "chao");
  Object& mid = staticBox(*w, "Mid", Vec3(0, 3.5f, 0), Vec3(2, 1, 2), "caixa");
  Object& top = staticBox(*w, "Top", Vec3(0, 5.5f, 0), Vec3(2, 1, 2), "parede");
  std::optional<te::RayHit> down(float length = 20) {
    return physics(*w).raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), length);
  }
};

}  // namespace

TEST(PhysicsRaycast, ReturnsTheNearestOfSeveralHitsWithItsTag) {
  Stack s;
  auto hit = s.down();
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, &s.top);
  EXPECT_EQ(hit->tag, "parede");
  EXPECT_NEAR(hit->distance, 4.f, 1e-3f);
  EXPECT_NEAR(hit->point.y, 6.f, 1e-3f);
  EXPECT_NEAR(hit->normal.y, 1.f, 1e-4f);
  EXPECT_TRUE(physics(*s.w).raycastAny(Vec3(0, 10, 0), Vec3(0, -1, 0), 20));
  // Up and sideways there is nothing; a ray too short stops before the top box.
  EXPECT_FALSE(physics(*s.w).raycast(Vec3(0, 10, 0), Vec3(0, 1, 0), 20));
  EXPECT_FALSE(physics(*s.w).raycast(Vec3(5, 10, 0), Vec3(0, -1, 0), 20));
  EXPECT_FALSE(s.down(3.9f));
  EXPECT_FALSE(physics(*s.w).raycastAny(Vec3(0, 10, 0), Vec3(0, -1, 0), 3.9f));
  // The direction need not be of unit length; a zero one or a zero length finds nothing.
  auto scaled = physics(*s.w).raycast(Vec3(0, 10, 0), Vec3(0, -7, 0), 20);
  ASSERT_TRUE(scaled);
  EXPECT_NEAR(scaled->distance, 4.f, 1e-3f);
  EXPECT_FALSE(physics(*s.w).raycast(Vec3(0, 10, 0), Vec3(0), 20));
  EXPECT_FALSE(s.down(0));
}

TEST(PhysicsRaycast, SkipsWhatTakesNoPart) {
  struct Case {
    const char* what;
    void (*change)(Stack&);
    const char* expected;
  };
  const Case cases[] = {
      {"disabled collider", [](Stack& s) { s.top.get<te::BoxCollider>()->setEnabled(false); }, "Mid"},
      {"inactive object", [](Stack& s) { s.top.setActive(false); }, "Mid"},
      {"inactive parent", [](Stack& s) {
         Object& holder = s.w->create("Holder");
         s.top.setParent(&holder);
         s.mid.setParent(&holder);
         holder.setActive(false);
       }, "Low"},
      {"trigger is hit", [](Stack& s) { s.top.get<te::BoxCollider>()->isTrigger = true; }, "Top"},
      {"origin inside the top box", [](Stack& s) { s.top.setPosition(Vec3(0, 9.8f, 0)); }, "Mid"},
  };
  for (const Case& c : cases) {
    Stack s;
    c.change(s);
    auto hit = s.down();
    ASSERT_TRUE(hit) << c.what;
    EXPECT_EQ(hit->object->name, c.expected) << c.what;
  }
}

TEST(PhysicsRaycast, AProbeFromInsideThePlayersCapsuleDoesNotHitThePlayer) {
  auto w = testutil::makeWorld();
  floor(*w);
  Object& player = w->create("Player");
  player.tag = "jogador";
  player.setPosition(Vec3(0, 0, 0));
  auto& rb = player.add<te::RigidBody>();
  rb.setConstraints(te::Constraints::frozenRotation());
  auto& cap = player.add<te::CapsuleCollider>();
  cap.center = Vec3(0, 1, 0);
  cap.radius = 0.4f;
  cap.height = 2;
  steps(*w, 30);
  // Ground probe from the root (the capsule's bottom), forward probes from the body.
  Vec3 feet = player.position();
  auto ground = physics(*w).raycast(feet + Vec3(0, 0.05f, 0), -player.up(), 0.3f);
  ASSERT_TRUE(ground);
  EXPECT_EQ(ground->tag, "chao");
  Object& wall = staticBox(*w, "Wall", Vec3(2, 1, 0), Vec3(1, 2, 1), "parede");
  auto ahead = physics(*w).raycast(feet + Vec3(0, 1, 0), player.right(), 3);
  ASSERT_TRUE(ahead);
  EXPECT_EQ(ahead->object, &wall);
  EXPECT_NEAR(ahead->distance, 1.5f, 1e-3f);
  // From outside, the same capsule is hit.
  auto at = physics(*w).raycast(Vec3(-3, 1, 0), Vec3(1, 0, 0), 5);
  ASSERT_TRUE(at);
  EXPECT_EQ(at->tag, "jogador");
  EXPECT_NEAR(at->distance, 2.6f, 1e-3f);
}

TEST(PhysicsRaycast, ResizingABoxColliderChangesWhatARayHits) {
  auto w = testutil::makeWorld();
  Object& box = bodyBox(*w, "Box", Vec3(0, 0, 0), true);
  auto* col = box.get<te::BoxCollider>();
  auto probe = [&] { return physics(*w).raycast(Vec3(-0.45f, 5, 0), Vec3(0, -1, 0), 10); };
  ASSERT_TRUE(probe());
  EXPECT_NEAR(probe()->distance, 4.5f, 1e-3f);
  col->setSize(Vec3(0.2f, 1, 1));
  EXPECT_FALSE(probe()) << "the shrunk box no longer reaches x = -0.45";
  col->setSize(Vec3(1, 3, 1));
  ASSERT_TRUE(probe());
  EXPECT_NEAR(probe()->distance, 3.5f, 1e-3f);
  // A field written directly is picked up by the next physics step.
  col->size = Vec3(0.2f, 1, 1);
  steps(*w, 1);
  EXPECT_FALSE(probe());
}

TEST(PhysicsRaycast, SeesTransformWritesAndReportsChildColliders) {
  auto w = testutil::makeWorld();
  Object& body = bodyBox(*w, "Cart", Vec3(0, 0, 0), true);
  Object& flag = w->create("Flag", &body);
  flag.tag = "para";
  flag.setLocalPosition(Vec3(0, 2, 0));
  flag.add<te::SphereCollider>().radius = 0.25f;
  auto hit = physics(*w).raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), 10);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, &flag) << "the child collider's own object";
  EXPECT_EQ(hit->tag, "para");
  EXPECT_NEAR(hit->distance, 2.75f, 1e-3f);
  // Moved by game code: the next query already sees it there.
  body.setPosition(Vec3(10, 0, 0));
  EXPECT_FALSE(physics(*w).raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), 10));
  hit = physics(*w).raycast(Vec3(10, 5, 0), Vec3(0, -1, 0), 10);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, &flag);
  // A static collider's object moved, scaled, rotated.
  Object& post = staticBox(*w, "Post", Vec3(-5, 0, 0), Vec3(1));
  post.setLocalScale(Vec3(1, 4, 1));
  hit = physics(*w).raycast(Vec3(-5, 5, 0), Vec3(0, -1, 0), 10);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 3.f, 1e-3f);
  post.setRotation(te::eulerDegrees(Vec3(0, 0, 90)));
  hit = physics(*w).raycast(Vec3(-5, 5, 0), Vec3(0, -1, 0), 10);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
}
