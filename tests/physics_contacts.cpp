// Contact callbacks: start, stay and end per pair, who receives them, and
// what happens when one side leaves the world mid-contact.
#include <gtest/gtest.h>

#include "physics_support.h"

using namespace physicstest;

TEST(PhysicsContacts, OneStartStaysWhileTouchingOneEnd) {
  auto w = testutil::makeWorld();
  Object& ground = floor(*w);
  auto& groundLog = ground.add<ContactLog>();
  Object& box = bodyBox(*w, "Box", Vec3(0, 1.5f, 0));
  auto& boxLog = box.add<ContactLog>();
  steps(*w, 60);
  ASSERT_EQ(boxLog.edges(), std::vector<std::string>{"start Floor"});
  EXPECT_EQ(groundLog.edges(), std::vector<std::string>{"start Box"});
  int stays = boxLog.count("stay Floor");
  EXPECT_GT(stays, 20) << "stays every step while resting";
  // Each step after the start is a stay until it ends.
  steps(*w, 10);
  EXPECT_EQ(boxLog.count("stay Floor"), stays + 10);
  box.setPosition(Vec3(0, 5, 0));
  steps(*w, 5);
  EXPECT_EQ(boxLog.edges(), (std::vector<std::string>{"start Floor", "end Floor"}));
  EXPECT_EQ(groundLog.edges(), (std::vector<std::string>{"start Box", "end Box"}));
  EXPECT_EQ(boxLog.events.back(), "end Floor") << "nothing after the end";
  steps(*w, 60);
  EXPECT_EQ(boxLog.edges(), (std::vector<std::string>{"start Floor", "end Floor", "start Floor"}));
}

TEST(PhysicsContacts, AChildCollidersContactReachesTheBodysObject) {
  auto w = testutil::makeWorld();
  floor(*w);
  Object& player = w->create("Player");
  player.setPosition(Vec3(0, 2, 0));
  player.add<te::RigidBody>().setConstraints(te::Constraints::frozenRotation());
  auto& playerLog = player.add<ContactLog>();
  Object& feet = w->create("Feet", &player);
  feet.add<te::SphereCollider>().radius = 0.5f;
  auto& feetLog = feet.add<ContactLog>();
  steps(*w, 60);
  EXPECT_EQ(feetLog.edges(), std::vector<std::string>{"start Floor"});
  EXPECT_EQ(playerLog.edges(), std::vector<std::string>{"start Floor"});
  EXPECT_GT(playerLog.count("stay Floor"), 10);
  // A second child touching the same floor: the body hears of the floor once per step.
  Object& hand = w->create("Hand", &player);
  hand.setLocalPosition(Vec3(1, 0, 0));
  hand.add<te::SphereCollider>().radius = 0.5f;
  size_t before = playerLog.events.size();
  steps(*w, 5);
  EXPECT_EQ(playerLog.events.size(), before + 5);
}

TEST(PhysicsContacts, TriggersReportContactsWithoutStopping) {
  auto w = testutil::makeWorld();
  Object& zone = staticBox(*w, "Zone", Vec3(0, 0, 0), Vec3(4, 1, 4));
  zone.get<te::BoxCollider>()->isTrigger = true;
  auto& zoneLog = zone.add<ContactLog>();
  Object& box = bodyBox(*w, "Box", Vec3(0, 2, 0));
  auto& boxLog = box.add<ContactLog>();
  steps(*w, 60);
  EXPECT_EQ(zoneLog.edges(), (std::vector<std::string>{"start Box", "end Box"}));
  EXPECT_EQ(boxLog.edges(), (std::vector<std::string>{"start Zone", "end Zone"}));
  EXPECT_GT(boxLog.count("stay Zone"), 0);
}

TEST(PhysicsContacts, WhichPairsMeet) {
  // Kinematic and static bodies meet only through triggers; dynamic bodies meet everything.
  struct Case {
    const char* what;
    bool moverKinematic;
    bool targetIsBody;
    bool targetTrigger;
    bool meets;
  };
  const Case cases[] = {
      {"dynamic with static", false, false, false, true},
      {"kinematic with static", true, false, false, false},
      {"kinematic with static trigger", true, false, true, true},
      {"kinematic with kinematic", true, true, false, false},
      {"kinematic with kinematic trigger", true, true, true, true},
  };
  for (const Case& c : cases) {
    auto w = testutil::makeWorld();
    Object& target = c.targetIsBody ? bodyBox(*w, "Target", Vec3(0), true, Vec3(2)) : staticBox(*w, "Target", Vec3(0), Vec3(2));
    target.get<te::BoxCollider>()->isTrigger = c.targetTrigger;
    Object& mover = bodyBox(*w, "Mover", Vec3(0, 0.5f, 0), c.moverKinematic);
    mover.get<te::RigidBody>()->setGravity(false);
    auto& log = mover.add<ContactLog>();
    steps(*w, 3);
    EXPECT_EQ(log.count("start Target"), c.meets ? 1 : 0) << c.what;
  }
}

TEST(PhysicsContacts, AnObjectDeactivatedMidContactGivesItsPartnerTheEnd) {
  auto w = testutil::makeWorld();
  Object& ground = floor(*w);
  auto& groundLog = ground.add<ContactLog>();
  Object& box = bodyBox(*w, "Box", Vec3(0, 0.5f, 0));
  auto& boxLog = box.add<ContactLog>();
  steps(*w, 5);
  box.setActive(false);
  steps(*w, 2);
  EXPECT_EQ(groundLog.edges(), (std::vector<std::string>{"start Box", "end Box"}));
  EXPECT_EQ(boxLog.edges(), std::vector<std::string>{"start Floor"}) << "an inactive object hears nothing";
  // Only its collider switched off: the box's other components are still live and hear the end.
  box.setActive(true);
  box.setPosition(Vec3(0, 0.5f, 0));
  steps(*w, 5);
  box.get<te::BoxCollider>()->setEnabled(false);
  box.get<te::RigidBody>()->setGravity(false);
  box.get<te::RigidBody>()->setVelocity(Vec3(0));
  steps(*w, 2);
  EXPECT_EQ(boxLog.edges(), (std::vector<std::string>{"start Floor", "start Floor", "end Floor"}));
}

namespace {
// Counts what it hears and checks that its partner is still a live object of the world.
struct PartnerCheck : te::Component {
  int ends = 0;
  bool partnerValid = true;
  void onContactEnd(Object& o) override {
    ++ends;
    partnerValid = partnerValid && world().contains(&o) && (o.name == "Doomed" || o.name == "Child");
  }
};
}  // namespace

TEST(PhysicsContacts, AnObjectDestroyedMidContactGivesItsPartnerTheEndAndHearsNothing) {
  auto w = testutil::makeWorld();
  Object& ground = floor(*w);
  auto& check = ground.add<PartnerCheck>();
  Object& doomed = bodyBox(*w, "Doomed", Vec3(0, 0.5f, 0));
  doomed.add<ContactLog>();
  Object& child = w->create("Child", &doomed);
  child.setLocalPosition(Vec3(0, 0, 1));
  child.add<te::BoxCollider>();
  child.add<ContactLog>();
  steps(*w, 5);
  w->destroy(&doomed);
  steps(*w, 1);
  EXPECT_FALSE(w->find("Doomed"));
  // The floor touched two colliders, each on its own object: an end for each.
  EXPECT_EQ(check.ends, 2);
  EXPECT_TRUE(check.partnerValid);
  steps(*w, 5);
  EXPECT_EQ(check.ends, 2);
}

TEST(PhysicsContacts, CallbacksMayChangeThePhysicsWorld) {
  // A contact handler that switches colliders off and deactivates its partner,
  // as game code does; the world must stay consistent.
  struct Breaker : te::Component {
    int starts = 0;
    void onContactStart(Object& o) override {
      ++starts;
      o.setActive(false);
      object().get<te::RigidBody>()->setKinematic(true);
    }
  };
  auto w = testutil::makeWorld();
  floor(*w);
  Object& a = bodyBox(*w, "A", Vec3(0, 0.5f, 0));
  auto& breaker = a.add<Breaker>();
  Object& b = bodyBox(*w, "B", Vec3(0, 1.6f, 0));
  steps(*w, 30);
  // The floor first (A rests on it); then B lands on the now kinematic A.
  EXPECT_EQ(breaker.starts, 2);
  EXPECT_FALSE(w->find("Floor")->activeSelf());
  EXPECT_FALSE(b.activeSelf());
  EXPECT_NEAR(a.position().y, 0.5f, 0.01f);
  auto hit = physics(*w).raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), 10);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, &a);
}

TEST(PhysicsContacts, ReshapingABodyEveryStepKeepsItsContactsSteady) {
  // A carried box's collider shrinks a little every frame; what it rests on
  // must not see the contact end and start again.
  auto w = testutil::makeWorld();
  floor(*w);
  Object& box = bodyBox(*w, "Box", Vec3(0, 0.5f, 0), false, Vec3(1));
  auto& log = box.add<ContactLog>();
  Object& lid = w->create("Lid", &box);
  lid.setLocalPosition(Vec3(0, 0.6f, 0));
  auto& lidCollider = lid.add<te::BoxCollider>();
  lidCollider.size = Vec3(1, 0.2f, 1);
  steps(*w, 20);
  for (int i = 0; i < 40; ++i) {
    lidCollider.setSize(Vec3(1.f - 0.01f * float(i), 0.2f, 1));
    box.get<te::BoxCollider>()->setSize(Vec3(1.f - 0.005f * float(i), 1, 1));
    steps(*w, 1);
  }
  EXPECT_EQ(log.edges(), std::vector<std::string>{"start Floor"});
  EXPECT_NEAR(box.position().y, 0.5f, 0.02f);
}

TEST(PhysicsContacts, ASceneLoadEndsTheContactsOfWhatSurvives) {
  auto w = testutil::makeWorld();
  testutil::loadText(*w, R"({"objects": [
    {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [10, 1, 10]}]}]})");
  Object& keeper = bodyBox(*w, "Keeper", Vec3(0, 0.5f, 0));
  keeper.dontDestroyOnLoad();
  auto& log = keeper.add<ContactLog>();
  steps(*w, 10);
  ASSERT_EQ(log.edges(), std::vector<std::string>{"start Ground"});
  testutil::loadText(*w, R"({"objects": []})");
  EXPECT_EQ(log.edges(), (std::vector<std::string>{"start Ground", "end Ground"}));
  steps(*w, 25);
  EXPECT_LT(keeper.position().y, 0.f) << "the survivor falls: the old ground is gone";
  EXPECT_EQ(log.edges().size(), 2u);
}

// Activation as the physics step sees it: switched off and on again between
// two steps, an object, its body or its collider stayed on. It keeps its
// contacts (no end, no new start), and the move and force asked of it before:
// it goes on exactly as a twin that was never switched.
TEST(PhysicsContacts, OffAndOnAgainBetweenTwoStepsStaysOn) {
  struct Case {
    const char* name;
    void (*off)(Object&);
    void (*on)(Object&);
  } cases[] = {
      {"object", [](Object& o) { o.setActive(false); }, [](Object& o) { o.setActive(true); }},
      {"body", [](Object& o) { o.get<te::RigidBody>()->setEnabled(false); },
       [](Object& o) { o.get<te::RigidBody>()->setEnabled(true); }},
      {"collider", [](Object& o) { o.get<te::BoxCollider>()->setEnabled(false); },
       [](Object& o) { o.get<te::BoxCollider>()->setEnabled(true); }},
  };
  struct Run {
    std::unique_ptr<te::World> w = testutil::makeWorld();
    ContactLog* groundLog = nullptr;
    ContactLog* boxLog = nullptr;
    Object* box = nullptr;
    Run() {
      groundLog = &floor(*w).add<ContactLog>();
      box = &bodyBox(*w, "Box", Vec3(0, 0.5f, 0));
      boxLog = &box->add<ContactLog>();
      box->get<te::RigidBody>()->friction = 0;
      box->get<te::RigidBody>()->setVelocity(Vec3(1, 0, 0));
      steps(*w, 5);
    }
    void ask() {
      te::RigidBody& rb = *box->get<te::RigidBody>();
      rb.movePosition(box->position() + Vec3(0.3f, 0, 0));
      rb.addForce(Vec3(50, 0, 0));
    }
  };
  for (const Case& c : cases) {
    for (bool twice : {false, true}) {
      const std::string name = std::string(c.name) + (twice ? ", twice" : "");
      Run switched, twin;
      ASSERT_EQ(switched.boxLog->edges(), std::vector<std::string>{"start Floor"}) << name;
      for (Run* r : {&switched, &twin}) {
        r->ask();
        if (r == &switched) {
          c.off(*r->box);
          c.on(*r->box);
        }
        if (twice) {  // and again, in a frame with no physics step
          r->w->frame(0.001f);
          if (r == &switched) {
            c.off(*r->box);
            c.on(*r->box);
          }
        }
        steps(*r->w, 5);
      }
      EXPECT_EQ(switched.boxLog->edges(), std::vector<std::string>{"start Floor"}) << name;
      EXPECT_EQ(switched.groundLog->edges(), std::vector<std::string>{"start Box"}) << name;
      EXPECT_EQ(switched.boxLog->count("stay Floor"), twin.boxLog->count("stay Floor")) << name;
      EXPECT_NEAR(glm::distance(switched.box->position(), twin.box->position()), 0.f, 1e-4f) << name;
      EXPECT_NEAR(glm::distance(switched.box->get<te::RigidBody>()->velocity(), twin.box->get<te::RigidBody>()->velocity()),
                  0.f, 1e-4f)
          << name;
    }
  }
  // Off for a step is off: the contact ends, and starts again once it is back.
  Run r;
  r.box->setActive(false);
  steps(*r.w, 1);
  r.box->setActive(true);
  steps(*r.w, 2);
  EXPECT_EQ(r.groundLog->edges(), (std::vector<std::string>{"start Box", "end Box", "start Box"}));
}

// A body of several solid colliders (a compound) stopped by what it meets, or
// resting on it, touches it: the contact starts on both sides and holds.
// The sweep of a move stops such a body a hair short of a wall, and each part
// is tested on its own, so every part must count what it is that close to.
TEST(PhysicsContacts, ABodyOfSeveralCollidersReportsWhatStopsIt) {
  enum class Layout { TwoChildren, RootAndInnerChildren };
  enum class Target { Static, Kinematic, Dynamic };
  enum class Drive { Move, Velocity };
  struct Case {
    const char* what;
    Layout layout;
    Target target;
    Drive drive;
  };
  const Case cases[] = {
      {"two children, moved into a static wall", Layout::TwoChildren, Target::Static, Drive::Move},
      {"two children, sped into a static wall", Layout::TwoChildren, Target::Static, Drive::Velocity},
      {"root and inner children, moved into a static wall", Layout::RootAndInnerChildren, Target::Static, Drive::Move},
      {"root and inner children, sped into a static wall", Layout::RootAndInnerChildren, Target::Static, Drive::Velocity},
      {"two children, moved into a kinematic body", Layout::TwoChildren, Target::Kinematic, Drive::Move},
      {"root and inner children, moved into a kinematic body", Layout::RootAndInnerChildren, Target::Kinematic,
       Drive::Move},
      {"two children, sped into a kinematic body", Layout::TwoChildren, Target::Kinematic, Drive::Velocity},
      {"two children, moved into a dynamic body", Layout::TwoChildren, Target::Dynamic, Drive::Move},
      {"root and inner children, sped into a dynamic body", Layout::RootAndInnerChildren, Target::Dynamic,
       Drive::Velocity},
  };
  for (const Case& c : cases) {
    auto w = testutil::makeWorld();
    physics(*w).setGravity(Vec3(0, -20, 0));
    Object& ground = floor(*w);
    auto& groundLog = ground.add<ContactLog>();
    Object& wall = c.target == Target::Static ? staticBox(*w, "Wall", Vec3(3, 0.8f, 0), Vec3(0.6f, 1.6f, 1))
                                              : bodyBox(*w, "Wall", Vec3(3, 0.8f, 0), c.target == Target::Kinematic,
                                                        Vec3(0.6f, 1.6f, 1));
    auto& wallLog = wall.add<ContactLog>();
    Object& mover = w->create("Mover");
    mover.setPosition(Vec3(0, 0.1f, 0));
    auto& rb = mover.add<te::RigidBody>();
    rb.setConstraints(te::Constraints::frozenRotation());
    rb.freezePositionZ = true;
    rb.friction = 0.2f;
    auto capsule = [](Object& o, float y, float radius, float height) {
      auto& k = o.add<te::CapsuleCollider>();
      k.center = Vec3(0, y, 0);
      k.radius = radius;
      k.height = height;
    };
    std::vector<Object*> parts;
    if (c.layout == Layout::RootAndInnerChildren) {
      capsule(mover, 0.8f, 0.3f, 1.8f);
      parts.push_back(&mover);
      Object& inner = w->create("Inner", &mover);
      for (float y : {0.45f, 1.05f}) {
        Object& p = w->create(y < 1 ? "Legs" : "Chest", &inner);
        capsule(p, y, 0.16f, 0.7f);
      }
    } else {
      for (float y : {0.45f, 1.25f}) {
        Object& p = w->create(y < 1 ? "Legs" : "Chest", &mover);
        capsule(p, y, 0.3f, 0.8f);
        parts.push_back(&p);
      }
    }
    auto& log = mover.add<ContactLog>();
    steps(*w, 10);
    ASSERT_EQ(log.edges(), std::vector<std::string>{"start Floor"}) << c.what << ": resting on the floor";
    for (int i = 0; i < 60; ++i) {
      if (c.drive == Drive::Move) rb.movePosition(mover.position() + Vec3(0.05f, 0, 0));
      else rb.setVelocity(Vec3(2.5f, rb.velocity().y, 0));
      steps(*w, 1);
    }
    EXPECT_EQ(log.count("start Floor"), 1) << c.what << ": the floor holds it all the way";
    EXPECT_EQ(log.count("end Floor"), 0) << c.what;
    EXPECT_EQ(groundLog.count("end Mover") + groundLog.count("end Legs"), 0) << c.what;
    EXPECT_EQ(log.count("start Wall"), 1) << c.what;
    EXPECT_EQ(log.count("end Wall"), 0) << c.what;
    EXPECT_GT(log.count("stay Wall"), 5) << c.what << ": pressed against it, it stays in touch";
    int heard = 0;
    for (const Object* p : parts) heard += wallLog.count("start " + p->name);
    EXPECT_GE(heard, 1) << c.what << ": the wall hears of the part that met it";
    if (c.target != Target::Dynamic) {
      EXPECT_NEAR(mover.position().x, 2.7f - 0.3f, 0.01f) << c.what << ": stopped at the face";
    }
  }
}
