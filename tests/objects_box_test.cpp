// The movable box: taken by a grab, carried in the hand, dropped; kept on the
// lane; the suction transport of a launched box; the impact sound.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/world.h"
#include "game/objects/caixa.h"
#include "game/objects/pega_caixa.h"
#include "game/player/jogador.h"
#include "objects_support.h"

namespace {

using tressidor::Caixa;
using tressidor::Jogador;
using tressidor::PegaCaixa;

constexpr float kStep = 0.02f;  // one physics step per frame

// Members are built in declaration order, so the world must stay first. The hand is a child of the
// player: moving the player moves the hand, and with it a box parented to the hand.
struct Boxes : ::testing::Test {
  std::unique_ptr<te::World> w = testutil::makeWorld();
  te::Object& player = w->create("jogador");
  te::Object& hand = w->create("mao", &player);
  te::Object& sound = w->create("som");

  void SetUp() override {
    hand.setLocalPosition(te::Vec3(0.4f, 1.0f, 0));
    sound.setActive(false);
  }

  // Builds a box wired to the fixture's player, hand and sound. Its start-up has not run when this
  // returns; the first frame, or runPendingStarts, does that, so fields set in between are what
  // start-up finds.
  Caixa& box(const std::string& name, te::Vec3 at) {
    te::Object& o = w->create(name);
    o.tag = "caixa";
    o.setPosition(at);
    auto& rb = o.add<te::RigidBody>();
    rb.useGravity = false;
    rb.isKinematic = true;  // start-up must clear it
    auto& col = o.add<te::BoxCollider>();
    col.size = te::Vec3(0.5f);
    auto& c = o.add<Caixa>();
    c.jogador = &player;
    c.mao = &hand;
    c.som = &sound;
    c.colisor = &col;
    return c;
  }
  static bool kinematic(const Caixa& c) { return c.object().get<te::RigidBody>()->isKinematic; }
  static bool colliderOn(const Caixa& c) { return c.object().get<te::BoxCollider>()->enabled(); }
  // Reads through `colisor`, so it can't be used once a test has cleared that pointer. It looks at
  // x alone, which is why tests also compare the whole size vector.
  static float size(const Caixa& c) { return c.colisor->size.x; }
};

TEST_F(Boxes, StartUpMakesAnOrdinaryFullSizeBody) {
  Caixa& c = box("b", te::Vec3(3, 0, 0));
  // Every value checked below is first set to its opposite or to something non-zero, so a pass
  // proves that start-up wrote it and not that it was the default.
  c.object().get<te::BoxCollider>()->setEnabled(false);
  c.ir = true;
  c.tempo = c.t = c.t2 = 1;
  c.s = true;
  Caixa::ok = true;
  w->runPendingStarts();
  EXPECT_FALSE(c.ir);
  EXPECT_FALSE(kinematic(c));
  EXPECT_TRUE(colliderOn(c));
  EXPECT_EQ(c.tempo + c.t + c.t2, 0.f);
  EXPECT_FALSE(c.s);
  EXPECT_FALSE(Caixa::ok);
  EXPECT_EQ(c.colisor->size, te::Vec3(1.f));
}

TEST_F(Boxes, AttachTestAtItsBounds) {
  struct Case {
    float distance;
    float tanim;
    int32_t ncaixa;
    bool taken;
  } cases[] = {
      {0.9f, 0.3f, 0, true},    // both bounds inclusive
      {0.5f, 1.0f, 0, true},
      {0.91f, 0.3f, 0, false},  // too far
      {0.9f, 0.29f, 0, false},  // grab clip not far enough
      {0.5f, 0.3f, 1, false},   // another box already taken
  };
  for (const Case& k : cases) {
    // The grab flags are static and outlive a world. Without this reset, a row that takes its box
    // would leave `ncaixa` at 1 for whatever runs next.
    te::resetSharedState();
    auto fresh = testutil::makeWorld();
    te::Object& p = fresh->create("jogador");
    te::Object& o = fresh->create("b");
    o.setPosition(te::Vec3(k.distance, 0, 0));
    o.add<te::RigidBody>().useGravity = false;
    o.add<te::BoxCollider>();
    auto& c = o.add<Caixa>();
    c.jogador = &p;
    fresh->runPendingStarts();
    // Set after start-up and followed by a single frame, so the row has one attach test to pass or
    // fail. The hand, sound and `colisor` pointers stay unset, as taking a box doesn't need them.
    PegaCaixa::pega = true;
    PegaCaixa::ncaixa = k.ncaixa;
    Jogador::tanimcaixa = k.tanim;
    fresh->frame(kStep);
    EXPECT_EQ(c.ir, k.taken) << k.distance << " / " << k.tanim << " / " << k.ncaixa;
    EXPECT_EQ(o.get<te::RigidBody>()->isKinematic, k.taken);
    EXPECT_EQ(o.get<te::BoxCollider>()->enabled(), !k.taken);
    EXPECT_EQ(PegaCaixa::ncaixa, k.taken ? 1 : k.ncaixa);
  }
}

TEST_F(Boxes, CarriedIntoTheHandThenDroppedWhereTheHandIs) {
  // The box starts about 0.74 from the player (0.7 across, 0.25 up), inside the 0.9 reach, and
  // about 0.81 from the hand, which leaves a glide long enough to measure.
  Caixa& c = box("b", te::Vec3(0.7f, 0.25f, 0));
  w->frame(kStep);
  PegaCaixa::pega = true;
  Jogador::tanimcaixa = 0.3f;

  float lastDistance = te::distance(c.object().position(), hand.position());
  bool parentedBefore = false;
  for (int i = 0; i < 30; ++i) {  // 0.6 s
    w->frame(kStep);
    float d = te::distance(c.object().position(), hand.position());
    // `tempo` is read after the frame has advanced it. Past 0.3 the glide is over and the distance
    // stands still, so a strict decrease can no longer be asked for.
    if (c.tempo <= 0.3f) {
      EXPECT_LT(d, lastDistance) << "frame " << i;
    }
    lastDistance = d;
    // Parenting to the hand is due at 0.2. The small margin allows for ten float additions of 0.02
    // landing just under that.
    if (c.tempo < 0.2f - 1e-4f && c.object().parent() == &hand) parentedBefore = true;
    EXPECT_TRUE(kinematic(c));
    EXPECT_FALSE(colliderOn(c));
  }
  EXPECT_FALSE(parentedBefore);
  EXPECT_EQ(c.object().parent(), &hand);
  EXPECT_FALSE(c.ir);  // settled at 0.5
  // Shrunk by 8 per second a frame at a time, on every axis, until the first
  // size at or under 0.12, unclamped: 1 - 6 x 0.16.
  EXPECT_NEAR(size(c), 0.04f, 1e-5f);
  EXPECT_EQ(c.colisor->size, te::Vec3(size(c)));
  // The glide runs for 0.3 s only, so the box settles close to the hand, not on it.
  EXPECT_LT(lastDistance, 0.1f);

  // The box rides in the hand.
  te::Vec3 offset = c.object().position() - hand.position();
  player.setPosition(te::Vec3(2, 0, 0));
  w->frame(kStep);
  EXPECT_NEAR(te::distance(c.object().position() - hand.position(), offset), 0.f, 1e-4f);

  // Let go: loose where the hand holds it, collider regrowing to full size.
  te::Vec3 held = c.object().position();
  float dropped = size(c);
  // Clearing this flag is all it takes to drop the box; the next frame unparents it, makes it
  // loose, lowers the count and zeroes the timer.
  PegaCaixa::pega = false;
  w->frame(kStep);
  EXPECT_EQ(c.object().parent(), nullptr);
  EXPECT_NEAR(te::distance(c.object().position(), held), 0.f, 1e-4f);
  EXPECT_FALSE(kinematic(c));
  EXPECT_TRUE(colliderOn(c));
  EXPECT_EQ(PegaCaixa::ncaixa, 0);
  EXPECT_EQ(c.tempo, 0.f);
  // Regrowth begins in the very frame of the drop: 0.04 + 2 x 0.02 = 0.08, the starting size for
  // the count below.
  EXPECT_NEAR(size(c), dropped + 2 * kStep, 1e-5f);
  // Regrown by 2 per second until the first size at or over 1, unclamped:
  // frames of 0.035 from 0.08 end at 0.08 + 14 x 0.07.
  int frames = 0;
  // Thirteen frames reach 0.99, still under 1, so a fourteenth runs and overshoots to 1.06. The
  // cap of 100 ends the loop if the collider stops growing.
  while (size(c) < 1.f && frames < 100) {
    w->frame(0.035f);
    ++frames;
  }
  EXPECT_EQ(frames, 14);
  EXPECT_NEAR(size(c), 1.06f, 1e-4f);
  EXPECT_EQ(c.colisor->size, te::Vec3(size(c)));
  float settled = size(c);
  // Further frames must neither grow the collider nor pull the overshoot back to 1.
  testutil::run(*w, 10, kStep);
  EXPECT_EQ(size(c), settled);
}

TEST_F(Boxes, OneGrabTakesOneBoxEvenWhenAnotherComesIntoReach) {
  Caixa& a = box("a", te::Vec3(0.5f, 0, 0));
  Caixa& b = box("b", te::Vec3(-0.5f, 0, 0));
  w->frame(kStep);
  PegaCaixa::pega = true;
  Jogador::tanimcaixa = 0.3f;
  testutil::run(*w, 40, kStep);
  // True when exactly one box was taken. After 0.8 s the taken box has settled and `ir` is false
  // again, so `tempo`, which keeps its value until the drop, has to identify it.
  EXPECT_NE(a.ir || a.tempo > 0, b.ir || b.tempo > 0);
  Caixa& other = a.tempo > 0 ? b : a;
  EXPECT_FALSE(kinematic(other));
  EXPECT_EQ(other.object().parent(), nullptr);
}

TEST_F(Boxes, ABoxOutOfReachIsTakenOnceItComesWithinReachDuringTheGrab) {
  Caixa& c = box("b", te::Vec3(2, 0, 0));
  w->frame(kStep);
  PegaCaixa::pega = true;
  Jogador::tanimcaixa = 0.6f;
  testutil::run(*w, 5, kStep);
  EXPECT_FALSE(c.ir);
  // Brings the distance from 2 down to 0.8. `pega` has been held throughout, so the attach test
  // must run again in later frames of the same grab.
  player.setPosition(te::Vec3(1.2f, 0, 0));
  w->frame(kStep);
  EXPECT_TRUE(c.ir);
}

TEST_F(Boxes, LooseBoxesStayOnTheLaneAndOffOtherParentsButNotWhileAGrabIsHeld) {
  Caixa& c = box("b", te::Vec3(5, 0, 0.7f));
  te::Object& shelf = w->create("shelf");
  c.object().setParent(&shelf);
  w->frame(kStep);
  EXPECT_EQ(c.object().position(), te::Vec3(5, 0, 0));
  EXPECT_EQ(c.object().parent(), nullptr);

  // At x 5 the box is out of the player's reach, so holding the grab can't take it; what is tested
  // is that the lane and parent corrections pause meanwhile.
  PegaCaixa::pega = true;
  c.object().setPosition(te::Vec3(5, 0, 0.7f));
  c.object().setParent(&shelf);
  testutil::run(*w, 5, kStep);
  EXPECT_FLOAT_EQ(c.object().position().z, 0.7f);
  EXPECT_EQ(c.object().parent(), &shelf);  // waiting, not taken
}

TEST_F(Boxes, ImpactSoundPlaysForAFifthOfASecondAndIsNotRestartedMidway) {
  Caixa& c = box("b", te::Vec3(5, 0, 0));
  w->frame(kStep);
  te::Object& floor = w->create("floor");
  c.onContactStart(floor);
  testutil::run(*w, 5, kStep);  // 0.1 s
  EXPECT_TRUE(sound.activeSelf());
  // A second contact at 0.1 s. Had it restarted the sound, the end would move to 0.3 s and the
  // check at 0.22 s would still find it playing.
  c.onContactStart(floor);
  testutil::run(*w, 4, kStep);  // 0.18 s
  EXPECT_TRUE(sound.activeSelf());
  testutil::run(*w, 2, kStep);  // 0.22 s
  EXPECT_FALSE(sound.activeSelf());
  EXPECT_FALSE(c.s);
  c.onContactEnd(floor);
  w->frame(kStep);
  EXPECT_FALSE(sound.activeSelf());
}

struct Suction : Boxes {
  te::Object& intake = w->create("segue1");
  te::Object& outlet = w->create("segue2");
  te::Object& in1 = w->create("sugada1");
  te::Object& out2 = w->create("sugada2");
  Caixa* c = nullptr;

  void SetUp() override {
    Boxes::SetUp();
    intake.setPosition(te::Vec3(10, 1, 0));
    outlet.setPosition(te::Vec3(14, 3, 0.5f));
    // Turned so that a blow along the outlet's own axes would end somewhere else than one along
    // world x and y.
    outlet.setRotation(te::eulerDegrees(te::Vec3(0, 90, 30)));
    in1.setActive(false);
    // Starts on, the reverse of the intake effect, so the transport has to switch it off while
    // drawing in and on again for the blow.
    out2.setActive(true);
    // Two units short of the intake, which is out of its reach, and off the lane at z 0.3 so that
    // a lane correction would show.
    c = &box("thrown", te::Vec3(8, 1, 0.3f));
    c->lancada = true;
    c->segue1 = &intake;
    c->segue2 = &outlet;
    c->sugada1 = &in1;
    c->sugada2 = &out2;
  }
};

TEST_F(Suction, FarFromTheIntakeNothingHappensNotEvenTheLaneCorrection) {
  testutil::run(*w, 20, kStep);
  EXPECT_EQ(c->object().position(), te::Vec3(8, 1, 0.3f));
  EXPECT_FALSE(Caixa::ok);
  EXPECT_FALSE(in1.activeSelf());
}

TEST_F(Suction, DrawnInPassedToTheOutletAndBlownAlongWorldXAndUp) {
  c->object().setPosition(te::Vec3(8.7f, 1, 0));  // 1.3 from the intake
  std::vector<te::Vec3> path;
  int drawn = 0, blown = 0;
  bool outletEffectDuringIntake = false;
  te::Vec3 lastDuringBlow{0.f};
  for (int i = 0; i < 60; ++i) {
    w->frame(kStep);
    if (Caixa::ok) {
      ++blown;
      lastDuringBlow = c->object().position();
      EXPECT_TRUE(out2.activeSelf());
    } else if (blown == 0) {
      ++drawn;
      EXPECT_TRUE(in1.activeSelf());
      if (out2.activeSelf()) outletEffectDuringIntake = true;
    }
  }
  EXPECT_FALSE(outletEffectDuringIntake);
  EXPECT_GT(drawn, 5);
  // Blown for 0.3 s of physics steps.
  EXPECT_NEAR(blown * kStep, 0.3f, kStep + 1e-4f);
  // Moved from the outlet by +20/s on x and +5/s on y, whatever the outlet's turn.
  te::Vec3 p = c->object().position();
  // The box moves for one step more than the frames counted with `ok` set. With 15 of them, t is
  // 0.32 s, giving x 14 + 6.4 and y 3 + 1.6; the tolerances allow one step either way.
  float t = (blown + 1) * kStep;
  EXPECT_NEAR(p.x, outlet.position().x + 20 * t, 0.41f);
  EXPECT_NEAR(p.y, outlet.position().y + 5 * t, 0.11f);
  EXPECT_FLOAT_EQ(lastDuringBlow.z, 0.5f);
  // The outlet's z of 0.5 lasts through the blow, then the ordinary lane correction brings the box
  // back to 0.
  EXPECT_EQ(p.z, 0.f);
  // Afterwards: intake effect off, outlet effect left on, nothing more.
  EXPECT_FALSE(Caixa::ok);
  EXPECT_FALSE(in1.activeSelf());
  EXPECT_TRUE(out2.activeSelf());
  EXPECT_EQ(c->t2, 0.f);
}

TEST_F(Suction, AHeldGrabStopsTheTransport) {
  c->object().setPosition(te::Vec3(9, 1, 0));
  PegaCaixa::pega = true;
  // Below the 0.3 a box needs to be taken, so the box stays loose and its standing still is due to
  // the held grab alone.
  Jogador::tanimcaixa = 0.f;
  testutil::run(*w, 30, kStep);
  EXPECT_EQ(c->object().position(), te::Vec3(9, 1, 0));
  EXPECT_FALSE(Caixa::ok);
}

// Two transports in one scene: the box that goes through an intake is the
// only one blown, and `Caixa.ok` tells the rest of the scene that a box is.
TEST_F(Suction, OnlyTheBoxThatWentThroughItsOwnIntakeIsBlown) {
  te::Object& intake2 = w->create("segue1b");
  te::Object& outlet2 = w->create("segue2b");
  intake2.setPosition(te::Vec3(30, 1, 0));
  outlet2.setPosition(te::Vec3(31.5f, 3.5f, 0));
  Caixa& second = box("second", te::Vec3(24, 0.3f, 0));
  second.lancada = true;
  second.segue1 = &intake2;
  second.segue2 = &outlet2;
  // Runs 1.2 s in which `fed` must be blown at some point while `other` is neither blown nor
  // moved. `blown()` speaks for one box, whereas `ok` is shared by both and must be false again at
  // the end.
  auto blowUntilSettled = [&](Caixa& fed, Caixa& other) {
    const te::Vec3 otherAt = other.object().position();
    bool sawBlow = false;
    for (int i = 0; i < 60; ++i) {
      w->frame(kStep);
      if (fed.blown()) {
        sawBlow = true;
        EXPECT_TRUE(Caixa::ok) << fed.object().name;
      }
      EXPECT_FALSE(other.blown()) << other.object().name;
      EXPECT_NEAR(glm::length(other.object().position() - otherAt), 0.f, 0.02f) << other.object().name;
    }
    EXPECT_TRUE(sawBlow) << fed.object().name;
    EXPECT_FALSE(Caixa::ok);
  };
  c->object().setPosition(te::Vec3(9, 1, 0));  // in the first intake's reach
  blowUntilSettled(*c, second);
  EXPECT_GT(c->object().position().x, 18.f) << "blown out of the first outlet";
  // The first box now rests beyond its outlet, far from both intakes, so this second run shows
  // that a shared `ok` doesn't set it moving again.
  second.object().setPosition(te::Vec3(29.2f, 1, 0));  // in the second's
  blowUntilSettled(second, *c);
  EXPECT_GT(second.object().position().x, 35.f) << "blown out of the second outlet";
}

TEST_F(Suction, EmptyTransportReferencesMakeNothingHappen) {
  c->segue1 = nullptr;
  c->segue2 = nullptr;
  c->sugada1 = nullptr;
  c->sugada2 = nullptr;
  c->mao = nullptr;
  c->colisor = nullptr;
  c->som = nullptr;
  // Puts the box where the intake stands, the spot where a transport would surely begin if the
  // references were set.
  c->object().setPosition(te::Vec3(10, 1, 0));
  testutil::run(*w, 10, kStep);
  EXPECT_FALSE(Caixa::ok);
  c->onContactStart(player);
  PegaCaixa::pega = true;
  Jogador::tanimcaixa = 1;
  player.setPosition(te::Vec3(10, 1, 0));
  testutil::run(*w, 40, kStep);
  // The box is still taken and its timer runs on without a hand; it just has nothing to be
  // parented to.
  EXPECT_TRUE(c->ir || c->tempo >= 0.5f);
  EXPECT_EQ(c->object().parent(), nullptr);
}

}  // namespace
