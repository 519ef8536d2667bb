// The climb-up support's trigger and two glides; the elevator rider.
#include <gtest/gtest.h>

#include "engine/core/input_state.h"
#include "engine/core/world.h"
#include "game/objects/elevador.h"
#include "game/objects/pega_caixa.h"
#include "game/objects/suporte_subir.h"
#include "game/player/jogador.h"
#include "game/player/touch_script.h"
#include "objects_support.h"

namespace {

using tressidor::Elevador;
using tressidor::Jogador;
using tressidor::PegaCaixa;
using tressidor::SuporteSubir;
using tressidor::TouchScript;

constexpr float kDt = 1.0f / 60.0f;

// A ledge to the right of the support: a block from x 0.3 to 1.3, 1.5 high.
// The player is a 0.6 x 1.8 box standing on his position.
struct Climb : ::testing::Test {
  std::unique_ptr<te::World> w = testutil::makeWorld();
  te::Object& player = w->create("jogador");
  te::Object& support = w->create("suporte");
  te::Object& obj1 = w->create("obj1", &support);
  te::Object& obj2 = w->create("obj2", &support);
  te::Object& obj3 = w->create("obj3", &support);
  te::Object& obj4 = w->create("obj4", &support);
  SuporteSubir& s = support.add<SuporteSubir>();

  void SetUp() override {
    player.tag = "jogador";
    auto& rb = player.add<te::RigidBody>();
    rb.isKinematic = true;
    rb.useGravity = false;
    auto& col = player.add<te::BoxCollider>();
    col.size = te::Vec3(0.6f, 1.8f, 0.6f);
    col.center = te::Vec3(0, 0.9f, 0);
    player.setPosition(te::Vec3(0, 0.02f, 0));
    objtest::block(*w, "ledge", te::Vec3(0.8f, 0.75f, 0), te::Vec3(1.0f, 1.5f, 1.0f), "chao");
    obj1.setPosition(te::Vec3(0, 1.0f, 0));
    obj2.setPosition(te::Vec3(0.45f, 2.6f, 0));
    obj4.setPosition(te::Vec3(0.8f, 1.6f, 0));
    obj3.setPosition(te::Vec3(1.25f, 2.0f, 0));
    s.jogador = &player;
    s.obj1 = &obj1;
    s.obj2 = &obj2;
    s.obj3 = &obj3;
    s.obj4 = &obj4;
  }
  void jump(bool on) { w->input().held[int(te::Key::Space)] = on; }
};

TEST_F(Climb, JumpWithoutAnythingInReachOnlyClearsTheLandingFlags) {
  Jogador::tropica = true;
  Jogador::animaqueda = true;
  PegaCaixa::raio = false;
  jump(true);
  testutil::run(*w, 5, kDt);
  EXPECT_FALSE(Jogador::tropica);
  EXPECT_FALSE(Jogador::animaqueda);
  EXPECT_FALSE(Jogador::sobe);
  EXPECT_FALSE(s.parte1);
  // Away from the support nothing is cleared.
  player.setPosition(te::Vec3(-2, 0.02f, 0));
  Jogador::tropica = true;
  w->frame(kDt);
  EXPECT_TRUE(Jogador::tropica);
}

TEST_F(Climb, HoldingJumpAgainstTheLedgeClimbsItInTwoGlides) {
  PegaCaixa::raio = true;
  TouchScript::bpulo = true;
  w->frame(kDt);
  EXPECT_TRUE(Jogador::sobe);
  EXPECT_TRUE(s.parte1);
  EXPECT_EQ(s.vel, 1.1f);
  TouchScript::bpulo = false;
  PegaCaixa::raio = false;  // the probe need not go on seeing the wall

  float phase2At = -1, endAt = -1, maxY = 0;
  for (int i = 1; i < 600 && endAt < 0; ++i) {
    bool wasPhase1 = s.parte1;
    te::Vec3 before = player.position();
    w->frame(kDt);
    maxY = std::max(maxY, player.position().y);
    if (wasPhase1 && s.parte2) {
      phase2At = i * kDt;
      // Phase 1 went straight up toward obj1 until the player's top reached obj2's probe.
      EXPECT_NEAR(before.x, 0.f, 1e-4f);
      EXPECT_GE(player.position().y + 1.8f, 2.6f - 0.05f);
      EXPECT_GT(player.position().x, before.x);  // the second glide starts in the same frame
    }
    if (s.parte2) {
      EXPECT_EQ(s.vel, 1.5f);
    }
    if (!Jogador::sobe) endAt = i * kDt;
  }
  ASSERT_GT(phase2At, 0.5f);
  ASSERT_GT(endAt, phase2At);
  EXPECT_FALSE(s.parte1);
  EXPECT_FALSE(s.parte2);
  EXPECT_EQ(s.t, 0.f);
  // Over the ledge and above its top.
  EXPECT_GE(player.position().x + 0.3f, 0.95f);
  EXPECT_GT(player.position().y, 1.4f);
  // The next climb starts with the last rate of this one.
  EXPECT_EQ(s.vel, 1.5f);
}

TEST_F(Climb, AGlideFactorOfOneOrMoreLandsExactlyOnTheWaypoint) {
  s.obj2 = nullptr;
  s.obj3 = nullptr;
  s.vel = 100;
  PegaCaixa::raio = true;
  jump(true);
  w->frame(kDt);
  EXPECT_EQ(player.position(), obj1.position());
}

TEST_F(Climb, TheEndProbeEndsTheClimbEvenInAFrameLongerThanTheNudgeBound) {
  w->frame(kDt);
  player.setPosition(te::Vec3(0.8f, 1.6f, 0));
  Jogador::sobe = true;
  s.parte2 = true;
  s.vel = 1.5f;
  w->frame(0.25f);
  EXPECT_FALSE(Jogador::sobe);
  EXPECT_FALSE(s.parte2);
  EXPECT_EQ(s.t, 0.f);
  // A normal frame nudges toward obj3.
  player.setPosition(te::Vec3(0.8f, 1.6f, 0));
  Jogador::sobe = true;
  s.parte2 = true;
  s.vel = 0;
  w->frame(kDt);
  EXPECT_FALSE(Jogador::sobe);
  te::Vec3 nudged = te::lerp(te::Vec3(0.8f, 1.6f, 0), obj3.position(), 2 * kDt);
  EXPECT_NEAR(te::distance(player.position(), nudged), 0.f, 1e-4f);
}

// Jump still held over the support during the second glide starts phase 1
// again without ending phase 2: both glides run in that frame, and the rate
// left for the next frame is phase 2's.
TEST_F(Climb, RetriggeredDuringTheSecondGlideBothGlidesRun) {
  w->frame(kDt);
  Jogador::sobe = true;
  s.parte2 = true;
  s.vel = 1.5f;
  PegaCaixa::raio = true;
  jump(true);
  const te::Vec3 from = player.position();
  w->frame(kDt);
  EXPECT_TRUE(s.parte1);
  EXPECT_TRUE(s.parte2);
  EXPECT_TRUE(Jogador::sobe);
  EXPECT_EQ(s.vel, 1.5f);
  const te::Vec3 expected = te::lerp(te::lerp(from, obj1.position(), 1.5f * kDt), obj4.position(), 1.5f * kDt);
  EXPECT_NEAR(te::distance(player.position(), expected), 0.f, 1e-5f);
}

// The phase switch and the end seen in one frame: the climb ends in that
// frame, after the first glide, the second and the last nudge.
TEST_F(Climb, ThePhaseSwitchAndTheEndInOneFrameEndTheClimb) {
  obj3.setPosition(te::Vec3(0.45f, 2.0f, 0));  // its probe now crosses the player where obj2's does
  player.setPosition(te::Vec3(0.05f, 1.0f, 0));  // in reach of both probes, their origins outside him
  w->frame(kDt);
  Jogador::sobe = true;
  s.parte1 = true;
  s.vel = 1.1f;
  const te::Vec3 from = player.position();
  w->frame(kDt);
  EXPECT_FALSE(Jogador::sobe);
  EXPECT_FALSE(s.parte1);
  EXPECT_FALSE(s.parte2);
  EXPECT_EQ(s.t, 0.f);
  EXPECT_EQ(s.vel, 1.1f) << "no phase left to set the rate";
  te::Vec3 expected = te::lerp(from, obj1.position(), 1.1f * kDt);
  expected = te::lerp(expected, obj4.position(), 1.1f * kDt);
  expected = te::lerp(expected, obj3.position(), 2 * kDt);
  EXPECT_NEAR(te::distance(player.position(), expected), 0.f, 1e-5f);
}

TEST_F(Climb, WhileAnotherSupportClimbsTheseProbesStillWork) {
  player.setPosition(te::Vec3(-3, 0.02f, 0));
  w->frame(kDt);
  Jogador::sobe = true;  // set by some other support
  w->frame(kDt);
  EXPECT_EQ(player.position(), te::Vec3(-3, 0.02f, 0));  // no phase here: nobody moved
  player.setPosition(te::Vec3(0, 1.0f, 0));  // in front of obj2's probe
  w->frame(kDt);
  EXPECT_TRUE(s.parte2);
}

struct Elevator : ::testing::Test {
  std::unique_ptr<te::World> w = testutil::makeWorld();
  te::Object& platform = w->create("plataforma");
  te::Object& floor = w->create("piso", &platform);
  te::Object& rider = w->create("rider");
  Elevador& e = rider.add<Elevador>();
  void SetUp() override {
    floor.tag = "elevador";
    floor.setPosition(te::Vec3(0, 0.5f, 0));
    floor.add<te::BoxCollider>().size = te::Vec3(2, 0.2f, 2);
    e.chao = &platform;
    rider.setPosition(te::Vec3(0, 1, 0));
  }
};

TEST_F(Elevator, RidesTheFloorUntilAnExitSurfaceAndIgnoresOtherSurfaces) {
  w->frame(kDt);
  EXPECT_EQ(rider.parent(), &platform);  // the floor was hit, chao is the parent
  EXPECT_EQ(rider.position(), te::Vec3(0, 1, 0));
  platform.setPosition(te::Vec3(0, 2, 0));
  w->frame(kDt);
  EXPECT_NEAR(rider.position().y, 3, 1e-5f);

  // Off the elevator onto plain ground: still a child.
  rider.setParent(&platform);
  rider.setPosition(te::Vec3(5, 1, 0));
  te::Object& ground = objtest::block(*w, "ground", te::Vec3(5, 0.5f, 0), te::Vec3(2, 0.2f, 2), "chao");
  w->frame(kDt);
  EXPECT_EQ(rider.parent(), &platform);
  // Nothing underneath: no change.
  rider.setPosition(te::Vec3(20, 1, 0));
  w->frame(kDt);
  EXPECT_EQ(rider.parent(), &platform);
  // An exit surface sets it free, in place.
  for (const char* tag : {"sai", "chaoconcreto"}) {
    rider.setParent(&platform);
    rider.setPosition(te::Vec3(5, 1, 0));
    ground.tag = tag;
    w->frame(kDt);
    EXPECT_EQ(rider.parent(), nullptr) << tag;
    EXPECT_NEAR(te::distance(rider.position(), te::Vec3(5, 1, 0)), 0.f, 1e-5f) << tag;
  }
}

TEST_F(Elevator, AnExitDetachesFromAnyParentAndTheRayIsTheRidersOwnDownAxis) {
  te::Object& holder = w->create("holder");
  floor.tag = "sai";
  rider.setParent(&holder);
  w->frame(kDt);
  EXPECT_EQ(rider.parent(), nullptr);
  // Upside down the rider looks up and sees nothing.
  floor.tag = "elevador";
  rider.setRotation(te::eulerDegrees(te::Vec3(180, 0, 0)));
  w->frame(kDt);
  EXPECT_EQ(rider.parent(), nullptr);
  // Beyond the ray's length nothing counts.
  rider.setRotation(te::Quat(1, 0, 0, 0));
  rider.setPosition(te::Vec3(0, 1.2f, 0));
  w->frame(kDt);
  EXPECT_EQ(rider.parent(), nullptr);
  e.dist = 1;
  w->frame(kDt);
  EXPECT_EQ(rider.parent(), &platform);
}

// Two elevators in one stage: with `qualquer` the rider rides the floor he
// stands on, whichever it is; without, `chao` whatever floor was hit.
TEST_F(Elevator, WithQualquerTheRiderRidesTheFloorUnderfoot) {
  te::Object& second = objtest::block(*w, "piso2", te::Vec3(6, 0.5f, 0), te::Vec3(2, 0.2f, 2), "elevador");
  struct Case {
    bool qualquer;
    float x;
    te::Object* rides;
  } cases[] = {{true, 6, &second}, {true, 0, &floor}, {false, 6, &platform}, {false, 0, &platform}};
  for (const Case& c : cases) {
    rider.setParent(nullptr);
    rider.setPosition(te::Vec3(c.x, 1, 0));
    e.qualquer = c.qualquer;
    w->frame(kDt);
    EXPECT_EQ(rider.parent(), c.rides) << (c.qualquer ? "any floor" : "chao") << " at x " << c.x;
  }
}

}  // namespace
