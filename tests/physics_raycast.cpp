// Ray casts: nearest hit, what they ignore, what they report.
#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <map>

#include "physics_support.h"

using namespace physicstest;

namespace {

// Three boxes stacked below a probe point at y = 10: tops at 6, 4 and 2.
struct Stack {
  // The world is declared first because members are initialised in order and the three boxes below
  // are created in it.
  std::unique_ptr<te::World> w = testutil::makeWorld();
  Object& low = staticBox(*w, "Low", Vec3(0, 1.5f, 0), Vec3(2, 1, 2), "chao");
  Object& mid = staticBox(*w, "Mid", Vec3(0, 3.5f, 0), Vec3(2, 1, 2), "caixa");
  Object& top = staticBox(*w, "Top", Vec3(0, 5.5f, 0), Vec3(2, 1, 2), "parede");
  std::optional<te::RayHit> down(float length = 20) {
    // The direction has unit length, so the tops lie at distances 4, 6 and 8 and the default
    // length of 20 passes through all three boxes.
    return physics(*w).raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), length);
  }
};

}  // namespace

TEST(PhysicsRaycast, ReturnsTheNearestOfSeveralHitsWithItsTag) {
  // No physics step runs in this test, so the casts must find colliders that were only just added.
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
  // The boxes reach from x -1 to 1, so a ray going down at x 5 passes beside them.
  EXPECT_FALSE(physics(*s.w).raycast(Vec3(5, 10, 0), Vec3(0, -1, 0), 20));
  EXPECT_FALSE(s.down(3.9f));
  EXPECT_FALSE(physics(*s.w).raycastAny(Vec3(0, 10, 0), Vec3(0, -1, 0), 3.9f));
  // The direction need not be of unit length; a zero one or a zero length finds nothing.
  auto scaled = physics(*s.w).raycast(Vec3(0, 10, 0), Vec3(0, -7, 0), 20);
  ASSERT_TRUE(scaled);
  // Distance stays in world units: 4, not 4/7, although the direction is 7 long.
  EXPECT_NEAR(scaled->distance, 4.f, 1e-3f);
  EXPECT_FALSE(physics(*s.w).raycast(Vec3(0, 10, 0), Vec3(0), 20));
  EXPECT_FALSE(s.down(0));
}

TEST(PhysicsRaycast, SkipsWhatTakesNoPart) {
  struct Case {
    const char* what;
    // Lambdas without captures convert to this plain function pointer, so a case reaches the scene
    // only through the Stack it is handed.
    void (*change)(Stack&);
    const char* expected;
  };
  // The expected name tells how many boxes dropped out. In the last row the top box spans y 9.3 to
  // 10.3, around the ray's start at 10, so the ray leaves it unseen and meets Mid.
  const Case cases[] = {
      {"disabled collider", [](Stack& s) { s.top.get<te::BoxCollider>()->setEnabled(false); }, "Mid"},
      {"inactive object", [](Stack& s) { s.top.setActive(false); }, "Mid"},
      {"switched off after a step, before the next", [](Stack& s) {
         // The step lets the physics world take in the active box first; the query must then skip
         // it although no further step has run.
         steps(*s.w, 1);
         s.top.setActive(false);
       }, "Mid"},
      {"inactive parent", [](Stack& s) {
         // With two boxes under the inactive parent the answer must be Low; if only one of them
         // were skipped, the other would be hit.
         Object& holder = s.w->create("Holder");
         s.top.setParent(&holder);
         s.mid.setParent(&holder);
         holder.setActive(false);
       }, "Low"},
      {"trigger is hit", [](Stack& s) { s.top.get<te::BoxCollider>()->isTrigger = true; }, "Top"},
      {"origin inside the top box", [](Stack& s) { s.top.setPosition(Vec3(0, 9.8f, 0)); }, "Mid"},
  };
  for (const Case& c : cases) {
    // A new stack for each case, since the changes are not undone.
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
  // Without rotation the capsule stays upright, so up() and right() used below remain the world's
  // y and x axes.
  rb.setConstraints(te::Constraints::frozenRotation());
  auto& cap = player.add<te::CapsuleCollider>();
  // Centre 1 and height 2 put the capsule between 0 and 2 above the root.
  cap.center = Vec3(0, 1, 0);
  cap.radius = 0.4f;
  cap.height = 2;
  steps(*w, 30);
  // Ground probe from the root (the capsule's bottom), forward probes from the body.
  Vec3 feet = player.position();
  // The start is 0.05 above the capsule's bottom, inside it, and 0.3 is long enough to leave
  // through the bottom and reach the floor.
  auto ground = physics(*w).raycast(feet + Vec3(0, 0.05f, 0), -player.up(), 0.3f);
  ASSERT_TRUE(ground);
  EXPECT_EQ(ground->tag, "chao");
  Object& wall = staticBox(*w, "Wall", Vec3(2, 1, 0), Vec3(1, 2, 1), "parede");
  auto ahead = physics(*w).raycast(feet + Vec3(0, 1, 0), player.right(), 3);
  ASSERT_TRUE(ahead);
  EXPECT_EQ(ahead->object, &wall);
  // The wall's near face is at 2 - 0.5 = 1.5, and the ray starts on the player's axis at x 0.
  EXPECT_NEAR(ahead->distance, 1.5f, 1e-3f);
  // From outside, the same capsule is hit.
  auto at = physics(*w).raycast(Vec3(-3, 1, 0), Vec3(1, 0, 0), 5);
  ASSERT_TRUE(at);
  EXPECT_EQ(at->tag, "jogador");
  // From x -3 to the capsule's side at -0.4 is 2.6.
  EXPECT_NEAR(at->distance, 2.6f, 1e-3f);
}

TEST(PhysicsRaycast, ResizingABoxColliderChangesWhatARayHits) {
  auto w = testutil::makeWorld();
  // Kinematic, so the box does not fall during the step at the end.
  Object& box = bodyBox(*w, "Box", Vec3(0, 0, 0), true);
  auto* col = box.get<te::BoxCollider>();
  // x -0.45 is inside the unit box, which reaches -0.5, but outside one 0.2 wide, which reaches
  // -0.1. Each call casts again.
  auto probe = [&] { return physics(*w).raycast(Vec3(-0.45f, 5, 0), Vec3(0, -1, 0), 10); };
  ASSERT_TRUE(probe());
  EXPECT_NEAR(probe()->distance, 4.5f, 1e-3f);
  // The setter must take effect at once: no step runs before the next probe.
  col->setSize(Vec3(0.2f, 1, 1));
  EXPECT_FALSE(probe()) << "the shrunk box no longer reaches x = -0.45";
  col->setSize(Vec3(1, 3, 1));
  ASSERT_TRUE(probe());
  // Height 3 puts the top at 1.5, and 5 - 1.5 = 3.5.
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
  // The sphere's top is at 2 + 0.25, above the cart's at 0.5, so the child is met first at 5 -
  // 2.25.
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
  // Scaled by 4 the post reaches up to y 2, hence 3 from the start at 5.
  EXPECT_NEAR(hit->distance, 3.f, 1e-3f);
  post.setRotation(te::eulerDegrees(Vec3(0, 0, 90)));
  hit = physics(*w).raycast(Vec3(-5, 5, 0), Vec3(0, -1, 0), 10);
  ASSERT_TRUE(hit);
  // Turned about z the long side lies along x, and the unit side now points up with its top at
  // 0.5.
  EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
}

namespace {
// Whether a world point lies in a Bullet box, sphere or capsule (surface included).
bool inside(const btCollisionObject& o, const btVector3& world) {
  const btCollisionShape* sh = o.getCollisionShape();
  // In the shape's own frame the tests below need no rotation.
  btVector3 p = o.getWorldTransform().invXform(world);
  switch (sh->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      // Bullet keeps a box's half extents reduced by its collision margin; this call gives the
      // full size back.
      btVector3 h = static_cast<const btBoxShape*>(sh)->getHalfExtentsWithMargin();
      return std::abs(p.x()) <= h.x() && std::abs(p.y()) <= h.y() && std::abs(p.z()) <= h.z();
    }
    case SPHERE_SHAPE_PROXYTYPE:
      return p.length() <= static_cast<const btSphereShape*>(sh)->getRadius();
    // Whatever is neither box nor sphere is cast to a capsule unchecked, so a new kind of shape
    // needs its own case.
    default: {
      auto* c = static_cast<const btCapsuleShape*>(sh);
      int a = c->getUpAxis();
      // Subtracts the nearest point of the capsule's inner segment, leaving the offset to compare
      // with the radius. With half height 0.5, 0.8 along the axis becomes 0.3 and 0.2 becomes 0.
      p[a] -= std::clamp(p[a], -c->getHalfHeight(), c->getHalfHeight());
      return p.length() <= c->getRadius();
    }
  }
}
}  // namespace

// Random rays through a field of rotated, scaled and offset colliders find what
// a second, independent model of the same shapes says they should: Bullet's own
// ray test where it agrees, a fine march along the ray where it does not
// (Bullet's convex ray test is off by millimetres on capsules and rotated boxes).
TEST(PhysicsRaycast, AgreesWithAnIndependentModelOfAFieldOfShapes) {
  auto w = testutil::makeWorld();
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btCollisionWorld reference(&dispatcher, &broadphase, &config);
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  // Leads from a Bullet object back to the engine object with the same shape, so hits can be
  // compared by identity.
  std::map<const btCollisionObject*, Object*> twin;
  uint32_t seed = 99;
  auto rnd = [&seed] {
    // Unsigned arithmetic wraps by definition. The upper 24 bits fit a float exactly, so the
    // result is at least 0 and below 1. One more or one fewer draw anywhere changes all the shapes
    // and rays after it.
    seed = seed * 1664525u + 1013904223u;
    return float(seed >> 8) / float(1u << 24);
  };
  for (int i = 0; i < 120; ++i) {
    Object& o = w->create("S" + std::to_string(i));
    Vec3 at(rnd() * 30, rnd() * 6, rnd() * 6 - 3);
    te::Quat q = te::eulerDegrees(Vec3(rnd() * 180, rnd() * 180, rnd() * 180));
    // One factor for all axes, from 0.5 to 1.5, keeps spheres and capsule caps round, so a scaled
    // radius describes them fully.
    float scale = 0.5f + rnd();
    Vec3 center(rnd() - 0.5f, rnd() - 0.5f, 0);
    o.setPosition(at);
    o.setRotation(q);
    o.setLocalScale(Vec3(scale));
    std::unique_ptr<btCollisionShape> shape;
    // The axis changes once per three shapes, so capsules at i = 2, 5 and 8 lie along x, y and z.
    int kind = i % 3, axis = (i / 3) % 3;
    if (kind == 0) {
      Vec3 size(0.4f + rnd(), 0.4f + rnd(), 0.4f + rnd());
      auto& c = o.add<te::BoxCollider>();
      c.size = size;
      c.center = center;
      // Bullet takes half extents: size 1 at scale 1.2 becomes 0.6.
      shape = std::make_unique<btBoxShape>(btVector3(size.x, size.y, size.z) * (0.5f * scale));
    } else if (kind == 1) {
      float r = 0.2f + rnd() * 0.6f;
      auto& c = o.add<te::SphereCollider>();
      c.radius = r;
      c.center = center;
      shape = std::make_unique<btSphereShape>(r * scale);
    } else {
      // A height of at least twice the radius leaves room for both caps.
      float r = 0.2f + rnd() * 0.4f, h = 2 * r + rnd() * 2;
      auto& c = o.add<te::CapsuleCollider>();
      c.radius = r;
      c.height = h;
      c.direction = axis;
      c.center = center;
      // The collider's height includes the caps, Bullet's does not: radius 0.3 and height 1.6 at
      // scale 1 leave a cylinder of 1.
      float rs = r * scale, cylinder = h * scale - 2 * rs;
      if (axis == 0) shape = std::make_unique<btCapsuleShapeX>(rs, cylinder);
      else if (axis == 1) shape = std::make_unique<btCapsuleShape>(rs, cylinder);
      else shape = std::make_unique<btCapsuleShapeZ>(rs, cylinder);
    }
    // The Bullet shapes are centred on their object's origin, so the collider's offset goes into
    // the position: scaled, then rotated, then moved.
    Vec3 c = at + q * (center * scale);
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(shape.get());
    obj->setWorldTransform(btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(c.x, c.y, c.z)));
    reference.addCollisionObject(obj.get());
    twin[obj.get()] = &o;
    shapes.push_back(std::move(shape));
    objects.push_back(std::move(obj));
  }
  reference.updateAabbs();
  int compared = 0;
  for (int i = 0; i < 2000; ++i) {
    Vec3 from(rnd() * 30, rnd() * 6, rnd() * 6 - 3);
    // The nudge keeps three draws of exactly 0.5 from giving a zero vector, which cannot be
    // normalised.
    Vec3 dir = glm::normalize(Vec3(rnd() - 0.5f, rnd() - 0.5f, rnd() - 0.5f) + Vec3(1e-4f));
    float length = 1 + rnd() * 6;
    btVector3 bf(from.x, from.y, from.z), bd(dir.x, dir.y, dir.z);
    // Rays that start inside something see past it: the models differ there on purpose.
    bool startsInside = false;
    for (auto& o : objects) startsInside = startsInside || inside(*o, bf);
    if (startsInside) continue;
    ++compared;
    auto hit = physics(*w).raycast(from, dir, length);
    btCollisionWorld::ClosestRayResultCallback ref(bf, bf + bd * length);
    reference.rayTest(bf, bf + bd * length, ref);
    // Agreement means both miss, or both hit the same object within 1 mm. Bullet reports a
    // fraction of the ray, so it is multiplied by the length.
    if (hit.has_value() == ref.hasHit() &&
        (!hit || (twin[ref.m_collisionObject] == hit->object &&
                  std::abs(hit->distance - ref.m_closestHitFraction * length) < 1e-3f)))
      continue;
    // The first point along the ray, in steps of 0.1 mm, inside any shape near it.
    std::vector<const btCollisionObject*> near;
    for (auto& o : objects) {
      btVector3 c;
      btScalar r;
      o->getCollisionShape()->getBoundingSphere(c, r);
      c = o->getWorldTransform().getOrigin();
      // Takes the point of the ray nearest the shape's centre, clamped to its ends, and keeps the
      // shape if its bounding sphere reaches that point. A ray of nearly 7 units takes about
      // 70,000 steps, too many to test against all 120 shapes.
      btScalar along = std::clamp((c - bf).dot(bd), btScalar(0), btScalar(length));
      if ((bf + bd * along - c).length() <= r) near.push_back(o.get());
    }
    const Object* first = nullptr;
    float t = 0;
    for (; t <= length && !first; t += 1e-4f)
      for (const btCollisionObject* o : near)
        if (inside(*o, bf + bd * t)) {
          first = twin[o];
          break;
        }
    if (!first) {
      // The message is evaluated only on failure, when there is a hit to read.
      EXPECT_FALSE(hit) << "ray " << i << " hit " << hit->object->name << " at " << hit->distance;
      continue;
    }
    ASSERT_TRUE(hit) << "ray " << i << " misses " << first->name << " at " << t;
    EXPECT_EQ(hit->object, first) << "ray " << i;
    // The loop adds one more step after finding the shape, so the point found is t - 1e-4. The
    // true surface lies up to one step before it, which the tolerance covers.
    EXPECT_NEAR(hit->distance, t - 1e-4f, 2e-4f) << "ray " << i;
  }
  // Keeps the test from passing on few rays if a changed field swallowed too many starting points.
  EXPECT_GT(compared, 1500);
}

// Rays find what is near them through cells along the lane; the answer must
// be the one walking Bullet's trees gives, bit for bit, while the world moves:
// bodies falling and pushed, a kinematic mover, a trigger riding a body, a
// wall moved now and then (it leaves Bullet's fixed set and comes back), a
// collider switched off and on, objects made and destroyed, a floor of pieces
// meeting edge to edge and crates in pairs (rays down the seams and onto the
// crates hit two at the same distance), a ground far
// wider than the cells, and rays long, short, straight down and along axes.
TEST(PhysicsRaycast, TheLaneCellsAnswerAsWalkingTheTrees) {
  auto w = testutil::makeWorld();
  staticBox(*w, "Ground", Vec3(100, -1, 0), Vec3(600, 1, 8), "chao");
  for (int i = 0; i < 12; ++i)
    staticBox(*w, "Tile" + std::to_string(i), Vec3(-20 + 2.f * float(i), 0, 0), Vec3(2, 1, 4), "chao");
  for (int i = 0; i < 10; ++i)  // crates in pairs, one inside the other: every ray that hits one hits both
    for (const char* twin : {"A", "B"})
      staticBox(*w, std::string("Crate") + twin + std::to_string(i), Vec3(-50 + 11.f * float(i), 3, 0), Vec3(1));
  for (int i = 0; i < 40; ++i)
    staticBox(*w, "Wall" + std::to_string(i), Vec3(-90 + 9.5f * float(i), 1 + float(i % 3), float(i % 5) - 2),
              Vec3(0.5f + float(i % 4), 2, 1));
  Object& moved = staticBox(*w, "Moved", Vec3(5, 1, 0), Vec3(1, 2, 1));
  Object& switched = staticBox(*w, "Switched", Vec3(9, 1, 0), Vec3(1, 2, 1));
  Object& mover = bodyBox(*w, "Mover", Vec3(0, 2, 0), true);
  std::vector<Object*> falling;
  for (int i = 0; i < 8; ++i) falling.push_back(&bodyBox(*w, "Box" + std::to_string(i), Vec3(-6 + 2.5f * float(i), 3 + float(i % 2), 0)));
  Object& rider = w->create("Rider");
  rider.setParent(falling[2]);
  rider.add<te::BoxCollider>().isTrigger = true;
  uint32_t seed = 7;
  auto rnd = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return float(seed >> 8) / float(1u << 24);
  };
  te::PhysicsWorld& p = physics(*w);
  int hits = 0;
  std::vector<Object*> made;
  for (int frame = 0; frame < 150; ++frame) {
    if (frame % 7 == 0) moved.setPosition(Vec3(5 + rnd() * 40, 1, 0));
    if (frame % 11 == 0) switched.get<te::BoxCollider>()->setEnabled(frame % 22 != 0);
    mover.get<te::RigidBody>()->movePosition(Vec3(std::sin(float(frame) * 0.1f) * 8, 2, 0));
    if (frame % 30 == 5) made.push_back(&bodyBox(*w, "Made" + std::to_string(frame), Vec3(rnd() * 20 - 10, 4, 0)));
    if (frame % 30 == 20 && !made.empty()) {
      w->destroy(made.front());
      made.erase(made.begin());
    }
    if (frame == 60) falling[0]->get<te::RigidBody>()->setVelocity(Vec3(30, 5, 0));
    for (int i = 0; i < 60; ++i) {
      Vec3 from(rnd() * 140 - 100, rnd() * 6, rnd() * 4 - 2), dir;
      float length = 0.5f + rnd() * 6;
      switch (i % 6) {
        case 0: dir = Vec3(0, -1, 0); break;
        case 1: dir = Vec3(1, 0, 0); break;
        case 2:  // down a seam of the tiles, or onto a pair of crates
          from = i % 12 == 2 ? Vec3(-21 + 2.f * float(int(rnd() * 12)), 2, rnd() - 0.5f)
                             : Vec3(-50 + 11.f * float(int(rnd() * 10)) + rnd() - 0.5f, 5, rnd() - 0.5f);
          dir = Vec3(0, -1, 0);
          break;
        case 3: length = 300; [[fallthrough]];
        default: dir = glm::normalize(Vec3(rnd() - 0.5f, rnd() - 0.5f, rnd() - 0.5f) + Vec3(1e-4f));
      }
      p.setRayCells(false);
      auto walked = p.raycast(from, dir, length);
      p.setRayCells(true);
      auto celled = p.raycast(from, dir, length);
      ASSERT_EQ(walked.has_value(), celled.has_value()) << "frame " << frame << " ray " << i;
      if (!walked) continue;
      ++hits;
      EXPECT_EQ(walked->object, celled->object) << "frame " << frame << " ray " << i;
      EXPECT_EQ(walked->distance, celled->distance) << "frame " << frame << " ray " << i;
      EXPECT_EQ(walked->normal, celled->normal) << "frame " << frame << " ray " << i;
    }
    steps(*w, 1);
  }
  EXPECT_GT(hits, 3000);
}
