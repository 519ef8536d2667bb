// The stage 3 script: stand-up, kneel, crawl and the three-step fire.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/animation/animation.h"
#include "engine/core/world.h"
#include "engine/platform/preferences.h"
#include "game/player/jogador.h"
#include "game/scenes/faze3.h"
#include "support.h"

using tressidor::Faze3;
using tressidor::Jogador;

namespace {

std::string vec(te::Vec3 p) {
  return "[" + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + "]";
}

// A stand-in player (a bare object: the script only reads its position), its
// model, the script's markers and the fire objects, all active at load.
struct ScriptWorld {
  std::unique_ptr<te::World> world = testutil::makeWorld();
  te::MemoryPreferences prefs;
  Faze3* script = nullptr;

  explicit ScriptWorld(te::Vec3 player, te::Vec3 start = {-50, 0, 0}, te::Vec3 kneel = {100, 0, 0},
                       te::Vec3 crawl = {200, 0, 0}) {
    world->setPreferences(&prefs);
    testutil::loadText(*world, R"({"objects": [
      {"name": "Jogador", "position": )" + vec(player) + R"(},
      {"name": "boneco", "components": [{"type": "ClipAnimation", "rig": "humanoid", "library": "player"}]},
      {"name": "inicio", "position": )" + vec(start) + R"(},
      {"name": "ajoelha2", "position": )" + vec(kneel) + R"(},
      {"name": "engatinha", "position": )" + vec(crawl) + R"(},
      {"name": "engatinha2", "position": [300, 0, 0]}, {"name": "aberto2", "active": false},
      {"name": "fundo"}, {"name": "fogo1"}, {"name": "fogo2"}, {"name": "fogo3"},
      {"name": "Roteiro", "components": [{"type": "Faze3", "jogador": "@Jogador", "pinicio": "@inicio",
        "pajoelha": null, "pajoelha2": "@ajoelha2", "pengatinhar": "@engatinha", "fundo": "@fundo",
        "boneco": "@boneco", "objfogo": "@fogo1", "objfogo2": "@fogo2", "objfogo3": "@fogo3",
        "pengatinhar2": "@engatinha2", "aberta2": "@aberto2", "fogo": true, "tfogo": 30}]}
    ]})");
    script = world->find("Roteiro")->get<Faze3>();
  }
  void frame() { world->frame(1.0f / 60); }
  void seconds(double s) { testutil::runFor(*world, float(s)); }
  bool active(const char* name) { return te::isActive(world->find(name)); }
  te::ClipAnimation& model() { return *world->find("boneco")->get<te::ClipAnimation>(); }
};

}  // namespace

// The start point's reach is inclusive: 8 stands up, a hair beyond does not.
TEST(Faze3, StandsUpOnlyWithinEightOfTheStartPoint) {
  struct Case {
    te::Vec3 player;
    bool standsUp;
  };
  const std::vector<Case> cases = {
      {{0, 0, 0}, true}, {{8, 0, 0}, true}, {{0, -8, 0}, true}, {{8.01f, 0, 0}, false}, {{-40, 2, 0}, false}};
  for (const Case& c : cases) {
    Jogador::levantar = false;
    Jogador::fazeatual = 1;
    ScriptWorld w(c.player, {0, 0, 0});
    w.frame();
    EXPECT_EQ(Jogador::levantar, c.standsUp) << "player at x " << c.player.x << " y " << c.player.y;
    EXPECT_EQ(Jogador::fazeatual, 3) << "deaths in this stage restart scene 3";
  }
}

// Whatever the scene or the last scene left, the stage opens with no order on,
// the fire out and its objects and the ending's backdrop hidden.
TEST(Faze3, StartUpClearsOrdersAndHidesFireAndBackdrop) {
  Faze3::ajoelhar = true;
  Faze3::engatinhar = true;
  ScriptWorld w({0, 0, 0});
  w.frame();
  EXPECT_FALSE(Faze3::ajoelhar);
  EXPECT_FALSE(Faze3::engatinhar);
  EXPECT_FALSE(w.script->fogo);
  EXPECT_FLOAT_EQ(w.script->tfogo, 0);
  for (const char* name : {"fundo", "fogo1", "fogo2", "fogo3"}) {
    EXPECT_FALSE(w.active(name)) << name;
  }
  w.seconds(15);
  for (const char* name : {"fundo", "fogo1", "fogo2", "fogo3"}) {
    EXPECT_FALSE(w.active(name)) << name << " without a pull";
  }
}

TEST(Faze3, KneelReachIsThreeInclusive) {
  for (float d : {0.0f, 3.0f, 3.01f}) {
    ScriptWorld w({0, 0, 0}, {-50, 0, 0}, {d, 0, 0});
    w.frame();
    EXPECT_EQ(Faze3::ajoelhar, d <= 3) << d;
    EXPECT_EQ(w.active("fundo"), d <= 3) << d;
  }
}

// At the kneel point the order runs 20 s, drops for exactly one frame and is
// given again at once.
TEST(Faze3, KneelDropsForOneFrameEveryTwentySeconds) {
  ScriptWorld w({0, 0, 0}, {-50, 0, 0}, {1, 0, 0});
  std::vector<double> drops;
  double t = 0;
  for (int i = 0; i < 60 * 45; ++i) {
    w.frame();
    t += 1.0 / 60;
    if (!Faze3::ajoelhar) drops.push_back(t);
    EXPECT_TRUE(w.active("fundo"));
  }
  ASSERT_EQ(drops.size(), 2u);
  EXPECT_NEAR(drops[0], 20, 0.05);
  EXPECT_NEAR(drops[1], 40, 0.1);
}

// Leaving the kneel point does not cut the order short; once its time is up
// it stays off.
TEST(Faze3, KneelRunsOutAfterThePlayerLeaves) {
  ScriptWorld w({0, 0, 0}, {-50, 0, 0}, {0, 0, 0});
  w.frame();
  w.world->find("Jogador")->setPosition(te::Vec3(10, 0, 0));
  w.seconds(19.5);
  EXPECT_TRUE(Faze3::ajoelhar);
  w.seconds(1);
  EXPECT_FALSE(Faze3::ajoelhar);
  w.seconds(25);
  EXPECT_FALSE(Faze3::ajoelhar);
  EXPECT_TRUE(w.active("fundo")) << "the ending's backdrop stays";
}

// The crawl runs 3.7 s once per load, even with the player still at the point;
// a new load of the scene crawls again.
TEST(Faze3, CrawlsOncePerLoad) {
  for (int load = 0; load < 2; ++load) {
    ScriptWorld w({0, 0, 0}, {-50, 0, 0}, {100, 0, 0}, {3, 0, 0});
    double on = 0;
    for (int i = 0; i < 60 * 12; ++i) {
      w.frame();
      if (Faze3::engatinhar) on += 1.0 / 60;
    }
    EXPECT_NEAR(on, 3.7, 0.02) << "load " << load;
    EXPECT_FALSE(Faze3::engatinhar);
  }
}

TEST(Faze3, NoCrawlOutsideItsReach) {
  ScriptWorld w({0, 0, 0}, {-50, 0, 0}, {100, 0, 0}, {3.01f, 0, 0});
  w.seconds(2);
  EXPECT_FALSE(Faze3::engatinhar);
  w.world->find("Jogador")->setPosition(te::Vec3(1, 0, 0));
  w.frame();
  EXPECT_TRUE(Faze3::engatinhar) << "walking into reach later starts it";
}

// From the first frame of the pull the fire spreads at 5.7, 9.7 and 12.7 s,
// also when the pull ends long before, and every step stays lit.
TEST(Faze3, FireSpreadsInThreeStepsAfterThePull) {
  ScriptWorld w({0, 0, 0});
  w.seconds(1);
  w.model().crossFade("PuxaCorda");
  struct Step {
    const char* object;
    double at;
    double lit = -1;
  };
  std::vector<Step> steps = {{"fogo1", 5.7}, {"fogo2", 9.7}, {"fogo3", 12.7}};
  double t = 0;
  for (int i = 0; i < 60 * 20; ++i) {
    w.frame();
    t += 1.0 / 60;
    if (i == 60) w.model().stop("PuxaCorda");
    for (Step& s : steps) {
      if (s.lit < 0 && w.active(s.object)) s.lit = t;
      if (s.lit >= 0) {
        EXPECT_TRUE(w.active(s.object)) << s.object << " went out";
      }
    }
  }
  for (const Step& s : steps) EXPECT_NEAR(s.lit, s.at, 1.5 / 60) << s.object;
  EXPECT_TRUE(w.script->fogo);
}

// Each timer acts once it equals its threshold. Time stands still here, so
// every frame looks at exactly the value set.
TEST(Faze3, TimersActOnReachingTheirThresholds) {
  struct Case {
    const char* name;
    float tfogo, tajoelhar, tengatinhar;
    const char* lit;  // fire objects active after the frame
    bool kneeling, crawling;
  };
  const Case cases[] = {
      {"just before the first fire", 5.69f, 0, 0, "---", false, false},
      {"first fire", 5.7f, 0, 0, "1--", false, false},
      {"second fire", 9.7f, 0, 0, "12-", false, false},
      {"third fire", 12.7f, 0, 0, "123", false, false},
      {"kneel at its length", 0, 20, 0, "---", false, false},
      {"kneel just before", 0, 19.99f, 0, "---", true, false},
      {"crawl at its length", 0, 0, 3.7f, "---", false, false},
      {"crawl just before", 0, 0, 3.69f, "---", false, true},
  };
  for (const Case& c : cases) {
    // The player away from every point but the crawl point.
    ScriptWorld w({0, 0, 0}, {-50, 0, 0}, {100, 0, 0}, {0, 0, 0});
    w.frame();
    w.world->time().timeScale = 0;
    w.world->find("Jogador")->setPosition(te::Vec3(c.tengatinhar > 0 ? 0.f : 50.f, 0, 0));
    w.script->fogo = c.tfogo > 0;
    w.script->tfogo = c.tfogo;
    Faze3::ajoelhar = c.tajoelhar > 0;
    w.script->tajoelhar = c.tajoelhar;
    Faze3::engatinhar = false;
    w.script->tengatinhar = c.tengatinhar;
    w.frame();
    std::string lit = std::string(w.active("fogo1") ? "1" : "-") + (w.active("fogo2") ? "2" : "-") +
                      (w.active("fogo3") ? "3" : "-");
    EXPECT_EQ(lit, c.lit) << c.name;
    EXPECT_EQ(Faze3::ajoelhar, c.kneeling) << c.name;
    EXPECT_EQ(Faze3::engatinhar, c.crawling) << c.name;
    if (c.tajoelhar >= 20) {
      EXPECT_FLOAT_EQ(w.script->tajoelhar, 0) << c.name << ": the kneel timer starts over";
    }
  }
}

// Paused, the kneel, crawl and fire timers all stand still; they go on from
// where they were once time runs again.
TEST(Faze3, TimeScaleZeroStopsAllThreeTimers) {
  ScriptWorld w({0, 0, 0}, {-50, 0, 0}, {0, 0, 0}, {0, 0, 0});
  w.model().crossFade("PuxaCorda");
  w.seconds(1);
  ASSERT_TRUE(Faze3::ajoelhar && Faze3::engatinhar && w.script->fogo);
  const float kneel = w.script->tajoelhar, crawl = w.script->tengatinhar, fire = w.script->tfogo;
  w.world->time().timeScale = 0;
  w.seconds(30);
  EXPECT_FLOAT_EQ(w.script->tajoelhar, kneel);
  EXPECT_FLOAT_EQ(w.script->tengatinhar, crawl);
  EXPECT_FLOAT_EQ(w.script->tfogo, fire);
  EXPECT_TRUE(Faze3::ajoelhar && Faze3::engatinhar);
  EXPECT_FALSE(w.active("fogo1"));
  w.world->time().timeScale = 1;
  w.seconds(1);
  EXPECT_NEAR(w.script->tfogo, fire + 1, 0.02);
  EXPECT_NEAR(w.script->tengatinhar, crawl + 1, 0.02);
  EXPECT_NEAR(w.script->tajoelhar, kneel + 1, 0.02);
}

// A death while the fire burns: 3.5 s later the stage is scene "3" again,
// with the fire out and the stage written as the one to resume.
TEST(Faze3, DeathDuringTheFireReloadsTheStageWithTheFireOut) {
  auto dir = testutil::scratchDir("faze3_reload");
  const std::string stage = R"({"settings": {"gravity": [0, -20, 0]}, "objects": [
    {"name": "Chao", "tag": "chao", "position": [0, -0.25, 0],
     "components": [{"type": "BoxCollider", "size": [200, 0.5, 4]}]},
    {"prefab": "Player", "name": "Player", "position": [0, 0.1, 0]},
    {"name": "inicio", "position": [-30, 0, 0]},
    {"name": "fogo1"}, {"name": "fogo2"}, {"name": "fogo3"},
    {"name": "Roteiro", "components": [{"type": "Faze3", "jogador": "@Player", "pinicio": "@inicio",
      "boneco": "@Player/boneco", "objfogo": "@fogo1", "objfogo2": "@fogo2", "objfogo3": "@fogo3"}]}
  ]})";
  std::ofstream(dir / "3.json") << stage;
  auto world = testutil::makeWorld();
  te::MemoryPreferences prefs;
  world->setPreferences(&prefs);
  world->scenes().registerFile("3", (dir / "3.json").string());
  world->scenes().load("3");
  testutil::run(*world, 30);
  ASSERT_EQ(world->scenes().currentName(), "3");

  world->find("Player")->get<Jogador>()->puxacorda = true;  // the rope button
  testutil::runFor(*world, 10);
  ASSERT_TRUE(te::isActive(world->find("fogo2")));
  Jogador::vivo = false;
  const int loads = world->scenes().loadsPerformed();
  testutil::runFor(*world, 3.6f);
  EXPECT_EQ(world->scenes().loadsPerformed(), loads + 1);
  EXPECT_EQ(world->scenes().currentName(), "3");
  for (const char* name : {"fogo1", "fogo2", "fogo3"}) {
    EXPECT_FALSE(te::isActive(world->find(name))) << name;
  }
  EXPECT_TRUE(Jogador::vivo);
  EXPECT_EQ(prefs.getInt("fazeatual1"), 3);
  testutil::runFor(*world, 2);
  EXPECT_FALSE(te::isActive(world->find("fogo1"))) << "no pull in the new load, no fire";
  std::filesystem::remove_all(dir);
}

// The hoarding's crawl starts only while its gap is open, lasts as long as
// the fence's, and starts again only after he has left its reach; the
// fence's once-per-load crawl is not spent by it.
TEST(Faze3, TheHoardingsCrawlNeedsItsGapOpenAndStartsAgainAfterLeavingItsReach) {
  ScriptWorld w({300, 0, 0});
  te::Object& player = *w.world->find("Jogador");
  te::Object& gap = *w.world->find("aberto2");
  w.frame();
  EXPECT_FALSE(Faze3::engatinhar) << "the gap shut";
  gap.setActive(true);
  w.frame();
  EXPECT_TRUE(Faze3::engatinhar) << "the gap open";
  w.seconds(3.6);
  EXPECT_TRUE(Faze3::engatinhar);
  w.seconds(0.2);
  EXPECT_FALSE(Faze3::engatinhar) << "over after 3.7 s";
  w.seconds(1);
  EXPECT_FALSE(Faze3::engatinhar) << "not again while he stays in reach";
  player.setPosition(te::Vec3(303.5f, 0, 0));
  w.frame();
  player.setPosition(te::Vec3(302.5f, 0, 0));
  w.frame();
  EXPECT_TRUE(Faze3::engatinhar) << "again once he came back";
  EXPECT_FLOAT_EQ(w.script->tengatinhar, 0) << "the fence's crawl is still to come";
}
