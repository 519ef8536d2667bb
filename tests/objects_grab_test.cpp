// The grab probe: release test, grab button, carried-box collider.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "game/objects/pega_caixa.h"
#include "objects_support.h"

namespace {

using tressidor::PegaCaixa;

// Steps the grab probe frame by frame in a small world and checks what it leaves in the static
// flags pega, ok and raio, in its own timer and hit, and in the active state of the button and the
// carried collider. SetUp hands the markers to the probe before its start step, which the first
// frame runs unless the test has asked for it earlier. Start-up clears pega, raio and tempo, so a
// test that needs them set has to do so afterwards.
struct GrabProbe : ::testing::Test {
  std::unique_ptr<te::World> w = testutil::makeWorld();
  te::Object& root = w->create("pegacaixa");
  te::Object& alvo = w->create("alvo", &root);
  te::Object& block = w->create("blockcaixa", &root);
  te::Object& lado = w->create("lado", &root);
  te::Object& button = w->create("objpega");
  te::Object& carried = w->create("colisorcaixa", &root);
  PegaCaixa& probe = root.add<PegaCaixa>();

  void SetUp() override {
    probe.alvo = &alvo;
    probe.blockcaixa = &block;
    probe.lado = &lado;
    probe.objpega = &button;
    probe.colisorcaixa = &carried;
    alvo.setPosition(te::Vec3(0, 0.5f, 0));
    button.setActive(false);
    carried.setActive(false);
  }
};

TEST_F(GrabProbe, StartUpClearsTheGrabButLeavesTheReleaseTestToTheFirstFrame) {
  PegaCaixa::pega = true;
  PegaCaixa::ncaixa = 1;
  PegaCaixa::raio = true;
  PegaCaixa::ok = true;
  probe.tempo = 3;
  // The markers are now 5 apart, far past the 0.7 limit, so ok can stay true through start-up only
  // if that step leaves the release test alone.
  lado.setPosition(te::Vec3(5, 0, 0));
  w->runPendingStarts();
  EXPECT_FALSE(PegaCaixa::pega);
  EXPECT_EQ(PegaCaixa::ncaixa, 0);
  EXPECT_FALSE(PegaCaixa::raio);
  EXPECT_EQ(probe.tempo, 0.f);
  EXPECT_TRUE(PegaCaixa::ok);
  w->frame(0.02f);
  EXPECT_FALSE(PegaCaixa::ok);
}

TEST_F(GrabProbe, ReleaseTestDependsOnlyOnTheMarkers) {
  struct Case {
    float apart;
    bool pega;
    bool ok;
  } cases[] = {
      {0.69f, false, true}, {0.7f, false, true}, {0.71f, false, false},
      {0.7f, true, true},   {0.71f, true, false}, {0.0f, true, true},
  };
  w->frame(0.02f);
  for (const Case& c : cases) {
    // Only the distance between lado and blockcaixa counts, and 0.7 itself still passes. The 0.7
    // and 0.71 rows come with pega both ways to show that a grab does not shift the limit.
    lado.setPosition(block.position() + te::Vec3(c.apart, 0, 0));
    PegaCaixa::pega = c.pega;
    w->frame(0.02f);
    EXPECT_EQ(PegaCaixa::ok, c.ok) << "markers " << c.apart << " apart, pega " << c.pega;
  }
}

TEST_F(GrabProbe, CarriedBoxColliderComesOnAtExactlyFourTenthsAndRestartsWithEveryGrab) {
  w->frame(0.02f);
  PegaCaixa::pega = true;
  probe.tempo = 0.4f - 0.25f;  // the next frame of 0.25 s lands exactly on 0.4
  w->frame(0.1f);
  EXPECT_FALSE(carried.activeSelf());
  // The 0.1 s frame took tempo from 0.15 to 0.25, so it is wound back. Taking 0.25 from 0.4f loses
  // no bits, so adding it again gives exactly 0.4f and shows that the limit is inclusive.
  probe.tempo = 0.4f - 0.25f;
  w->frame(0.25f);
  EXPECT_EQ(probe.tempo, 0.4f);
  EXPECT_TRUE(carried.activeSelf());

  PegaCaixa::pega = false;
  w->frame(0.02f);
  EXPECT_FALSE(carried.activeSelf());
  EXPECT_EQ(probe.tempo, 0.f);

  PegaCaixa::pega = true;
  testutil::runFor(*w, 0.36f, 0.02f);
  EXPECT_FALSE(carried.activeSelf());
  testutil::runFor(*w, 0.06f, 0.02f);
  EXPECT_TRUE(carried.activeSelf());
}

TEST_F(GrabProbe, AMissHidesTheButtonOnlyWhileNothingIsGrabbed) {
  w->frame(0.02f);
  PegaCaixa::raio = true;
  button.setActive(true);
  PegaCaixa::pega = true;
  testutil::run(*w, 30, 0.02f);
  EXPECT_FALSE(PegaCaixa::raio);
  EXPECT_TRUE(button.activeSelf());
  EXPECT_TRUE(carried.activeSelf());

  PegaCaixa::pega = false;
  w->frame(0.02f);
  EXPECT_FALSE(button.activeSelf());
  EXPECT_FALSE(carried.activeSelf());
}

TEST_F(GrabProbe, EmptyReferencesLeaveTheirStepsUndone) {
  probe.alvo = nullptr;
  probe.lado = nullptr;
  probe.objpega = nullptr;
  probe.colisorcaixa = nullptr;
  PegaCaixa::ok = true;
  w->runPendingStarts();
  // Set after start-up, which would clear both. Without alvo no ray resets raio, and without lado
  // ok keeps its old value, while tempo still runs to about 0.6 s with no collider to switch on.
  PegaCaixa::raio = true;
  PegaCaixa::pega = true;
  testutil::run(*w, 30, 0.02f);
  EXPECT_TRUE(PegaCaixa::ok);
  EXPECT_TRUE(PegaCaixa::raio);
  EXPECT_GT(probe.tempo, 0.5f);
}

// The probe looks along alvo's +x, 0.2 ahead.
TEST_F(GrabProbe, AnyHitCountsForReachButOnlyABoxShowsTheButton) {
  // Both cubes have their near face at 0.35 - 0.2 = 0.15, inside the reach of 0.2, and share one
  // place, so only the tag tells them apart.
  te::Object& box = objtest::block(*w, "box", te::Vec3(0.35f, 0.5f, 0), te::Vec3(0.4f), "caixa");
  te::Object& wall = objtest::block(*w, "wall", te::Vec3(0.35f, 0.5f, 0), te::Vec3(0.4f), "parede");
  wall.setActive(false);
  w->frame(0.02f);
  EXPECT_TRUE(PegaCaixa::raio);
  EXPECT_TRUE(button.activeSelf());

  // Moving on from the box to a wall keeps the button shown.
  box.setActive(false);
  wall.setActive(true);
  w->frame(0.02f);
  EXPECT_TRUE(PegaCaixa::raio);
  EXPECT_TRUE(button.activeSelf());
  EXPECT_EQ(probe.hit.object, &wall);

  // A wall alone does not show it; nothing at all hides it.
  wall.setActive(false);
  w->frame(0.02f);
  EXPECT_FALSE(PegaCaixa::raio);
  EXPECT_FALSE(button.activeSelf());
  wall.setActive(true);
  w->frame(0.02f);
  EXPECT_TRUE(PegaCaixa::raio);
  EXPECT_FALSE(button.activeSelf());

  // Beyond the reach is nothing; the probe turns with alvo.
  wall.setPosition(te::Vec3(0.45f, 0.5f, 0));
  w->frame(0.02f);
  EXPECT_FALSE(PegaCaixa::raio);
  // Half a turn about y points alvo's +x along world -x, where the wall's near face is at -0.3 +
  // 0.2 = -0.1.
  alvo.setRotation(te::eulerDegrees(te::Vec3(0, 180, 0)));
  wall.setPosition(te::Vec3(-0.3f, 0.5f, 0));
  w->frame(0.02f);
  EXPECT_TRUE(PegaCaixa::raio);
  EXPECT_NEAR(probe.fwd.x, -1.f, 1e-5f);
}

TEST(PegaCaixaHandlers, PegarAndSoltarChangeNothing) {
  auto w = testutil::makeWorld();
  te::Object& o = w->create("p");
  auto& p = o.add<PegaCaixa>();
  PegaCaixa::pega = true;
  std::string why;
  const te::TypeInfo* info = te::Registry::global().find("PegaCaixa");
  ASSERT_NE(info, nullptr);
  for (const char* h : {"Pegar", "Soltar"}) {
    ASSERT_NE(info->handler(h), nullptr) << h;
    info->handler(h)->call(p, "");
  }
  EXPECT_TRUE(PegaCaixa::pega);
}

}  // namespace
