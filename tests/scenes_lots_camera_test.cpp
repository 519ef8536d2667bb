// City blocks switched by lot markers along the street, and the camera
// rig's close and wide framings around a yard.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "game/scenes/lotes.h"
#include "support.h"

namespace {

using tressidor::DistaciaCamera;
using tressidor::GerenteLotes;

struct Lots : testutil::PlayerWorld {
  te::Object& manager = w->create("Lotes");
  te::Object& block1 = w->create("Quarteirao1");
  te::Object& block2 = w->create("Quarteirao2");
  te::Object& block3 = w->create("Quarteirao3");
  te::Object& marker1 = w->create("lote1");
  te::Object& marker3 = w->create("lote3");
  te::Object& marker6 = w->create("lote6");
  GerenteLotes& g = manager.add<GerenteLotes>();

  void SetUp() override {
    marker1.setPosition({0, 0, 0});
    marker3.setPosition({100, 0, 0});
    marker6.setPosition({140, 0, 0});
    g.jogador = &player;
    g.lote1 = &marker1;
    g.lote3 = &marker3;
    g.lote6 = &marker6;
    g.quarteirao1 = &block1;
    g.quarteirao2 = &block2;
    g.quarteirao3 = &block3;
  }
  std::string blocks() const { return testutil::activeDigits({&block1, &block2, &block3}); }
};

TEST_F(Lots, EachMarkerWithinReachAppliesItsRowAndTheLastRuleWins) {
  struct Case {
    float x, y;
    const char* blocks;
  } cases[] = {
      {0, 0, "1--"},    // on marker 1
      {0, 50, "1--"},   // exactly the reach: inclusive
      {50, 0, "12-"},   // 50 from markers 1 and 3: both rules apply, rule 2 last
      {100, 0, "-23"},  // markers 3 and 6 (40 away) both within reach: rule 3 wins
      {89, 0, "12-"},   // 51 from marker 6: just out of its reach
      {190, 0, "-23"},  // exactly 50 from marker 6
  };
  for (const Case& c : cases) {
    at(c.x, c.y);
    EXPECT_EQ(blocks(), c.blocks) << "player at " << c.x << "," << c.y;
  }
}

TEST_F(Lots, AReachOfAWholeNumberIsComparedAsAFloat) {
  // 50.4 units away would round down to the reach if it were compared as an integer.
  block1.setActive(false);
  at(0, 50.4f);
  EXPECT_EQ(blocks(), "-23");
  at(0, 49.9f);
  EXPECT_EQ(blocks(), "1--");
}

TEST_F(Lots, BlocksKeepTheirStateUntilAMarkerComesWithinReach) {
  block2.setActive(false);
  at(-60);  // 60 from marker 1: nothing within reach
  EXPECT_EQ(blocks(), "1-3") << "as the scene starts them";
  at(120);
  EXPECT_EQ(blocks(), "-23");
  at(300);  // out of every reach again: the last row stays
  EXPECT_EQ(blocks(), "-23");
}

TEST_F(Lots, OnlyMarkersOneThreeAndSixAreRead) {
  te::Object& other = w->create("lote2");
  other.setPosition({-60, 0, 0});
  g.lote2 = g.lote4 = g.lote5 = g.lote7 = g.lote8 = &other;
  at(-60);
  EXPECT_EQ(blocks(), "123");
}

struct Framing : testutil::PlayerWorld {
  te::Object& rig = w->create("camerasegue", &player);
  te::Object& yard = w->create("Patio");
  DistaciaCamera& c = yard.add<DistaciaCamera>();

  void SetUp() override {
    yard.setPosition({20, 0, 0});
    c.jogador = &player;
    c.camerasegue = &rig;
  }
};

TEST_F(Framing, WideWithinTheRadiusInclusiveCloseBeyond) {
  struct Case {
    te::Vec3 player;
    bool wide;
  } cases[] = {
      {{20, 0, 0}, true},
      {{26, 0, 0}, true},      // exactly 6
      {{20, 6, 0}, true},
      {{26.01f, 0, 0}, false},
      {{14, 0.5f, 0}, false},  // a little over 6 up the diagonal
      {{0, 0, 0}, false},
  };
  for (const Case& k : cases) {
    at(k.player.x, k.player.y);
    te::Vec3 want = k.wide ? te::Vec3(0.49f, 5.35f, -7.86f) : te::Vec3(0.49f, 2.85f, -5.19f);
    EXPECT_EQ(rig.localPosition(), want) << k.player.x << "," << k.player.y;
  }
}

TEST_F(Framing, TheRigIsPlacedEveryFrameAndJumpsAtOnce) {
  at(0);
  rig.setLocalPosition({3, 3, 3});
  w->frame(1.f / 60);
  EXPECT_EQ(rig.localPosition(), DistaciaCamera::kClose) << "nothing else may move the rig";
  at(21);
  EXPECT_EQ(rig.localPosition(), DistaciaCamera::kWide) << "no smoothing";
}

TEST_F(Framing, AnIntegerRadiusIsComparedAsAFloat) {
  c.dist = 2;
  at(22.4f);
  EXPECT_EQ(rig.localPosition(), DistaciaCamera::kClose);
}

}  // namespace
