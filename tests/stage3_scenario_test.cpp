// Stage 3 played in its real scene: the wake-up, the crawl under the fence,
// the fire that drives the guard out of the scrapyard and the kneel at the
// river that ends the stage.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/animation/animation.h"
#include "game/objects/deslize.h"
#include "game/player/jogador.h"
#include "game/progress/salvar.h"
#include "game/pursuers/ia_humano.h"
#include "game/scenes/faze3.h"
#include "scenario.h"

using namespace tressidor;

namespace {

// Scene "3" from its first frame, the title menu dismissed by a tap on its
// start button; `script` times count from launch. The stand-up at the start
// takes the first 4.9 s, so tests that place the player elsewhere do it at 5 s.
struct Stage3 : testutil::ScenarioRun {
  Stage3(const std::string& name, const std::string& script)
      : ScenarioRun("stage3_" + name, "0.1 click 640 290\n" + script, "3") {}
  float x() { return player()->position().x; }
  bool active(const char* path) { return te::isActive(world().find(path)); }
  te::Object* guard() { return world().find("Patio/Guarda/corpo"); }
  Faze3* script() { return world().find("Roteiro")->get<Faze3>(); }
  // The stand-up over, puts the player at (x, y).
  void startAt(float px, float py) {
    seconds(5);
    place(px, py);
  }
};

// Scene coordinates (docs/levels.md): the crawl point, the closed stretch
// under the fallen fence, the rope spot on the dock, the broken glass, the
// freight yard's gate, the live cable, the kneel point.
constexpr float kCrawlPoint = 46, kFenceStart = 47.5f, kFenceEnd = 49.5f;
constexpr float kWayRoundLadder = 40, kPanelTop = 3.05f;
constexpr float kRopeSpot = 74.5f, kDockTop = 1.0f;
constexpr float kGlass = 108.5f, kGate = 119, kTallGate = 138, kCable = 464.5f;
constexpr float kWalkwayEnd = 158, kWalkwayTop = 1.5f, kRunGlass = 179, kRefuge = 196;
constexpr float kBank = 450, kSwitch = 460, kKneelPoint = 486;

}  // namespace

TEST(Stage3Play, WakesUpWhereTheTruckLeftHimAndOnlyThenWalks) {
  Stage3 s("wake", "0.2 hold D\n");
  ASSERT_TRUE(s.started());
  s.frame();
  EXPECT_TRUE(Jogador::levantar);
  EXPECT_EQ(Jogador::fazeatual, 3);
  const float x0 = s.x();
  s.seconds(4.6);
  EXPECT_NEAR(s.x(), x0, 0.05f) << "right held, but he is still getting up";
  EXPECT_TRUE(s.player()->get<Jogador>()->animador->isPlaying("Levantar"));
  s.seconds(1.5);
  EXPECT_FALSE(Jogador::levantar);
  EXPECT_GT(s.x(), x0 + 1);
}

// The stretch under the fence is closed to walking; the one crawl of the load
// carries a player who holds right through it, with time to spare.
TEST(Stage3Play, TheFenceIsPassedByCrawlingAndNotByWalking) {
  {
    Stage3 s("crawl", "5.6 hold D\n");
    s.startAt(kCrawlPoint - 6, 0.1f);
    ASSERT_TRUE(s.until(3, [] { return Faze3::engatinhar; }) >= 0);
    EXPECT_NEAR(s.x(), kCrawlPoint - 3, 0.3f) << "the crawl starts 3 before its point";
    ASSERT_TRUE(s.until(4, [] { return !Faze3::engatinhar; }) >= 0);
    EXPECT_GT(s.x(), kFenceEnd + 0.2f) << "the crawl's 3.7 s carry him out from under the fence";
    s.seconds(1);
    EXPECT_GT(s.x(), kFenceEnd + 2) << "and he walks on";
  }
  {
    // Crawling on the spot uses up the crawl; the fence then stops him.
    Stage3 s("nocrawl", "10 hold D\n");
    s.startAt(kCrawlPoint - 1.5f, 0.1f);
    EXPECT_TRUE(Faze3::engatinhar);
    s.seconds(4.5);
    EXPECT_FALSE(Faze3::engatinhar);
    s.seconds(4);
    EXPECT_FALSE(Faze3::engatinhar) << "once per load";
    EXPECT_LT(s.x(), kFenceStart) << "walking does not pass the fence";
    EXPECT_GT(s.x(), kFenceStart - 1);
  }
  {
    // With the crawl spent on the spot, the way round is open: the ladder
    // back at 40 up onto the fallen panel, over the fence, down into the yard.
    Stage3 s("wayround", "10.5 hold W\n13.5 release W\n13.6 hold D\n");
    s.startAt(kCrawlPoint - 1.5f, 0.1f);
    ASSERT_TRUE(Faze3::engatinhar);
    s.seconds(4);
    ASSERT_FALSE(Faze3::engatinhar);
    s.place(kWayRoundLadder, 0.1f);
    ASSERT_TRUE(s.until(3.5, [&] { return s.player()->position().y > kPanelTop; }) >= 0) << "up the ladder";
    s.seconds(6);
    EXPECT_FALSE(Faze3::engatinhar) << "the panel lies out of the crawl's reach";
    EXPECT_GT(s.x(), kFenceEnd + 2) << "over the fence";
    EXPECT_NEAR(s.player()->position().y, 0.1f, 0.05f) << "and down in the yard";
    EXPECT_TRUE(Jogador::vivo);
  }
}

// Into the yard unprepared, the guard seizes him.
TEST(Stage3Play, TheGuardSeizesAPlayerWhoWalksIntoTheYard) {
  Stage3 s("guard", "5.6 hold D\n");
  s.startAt(kRopeSpot + 2, 0.1f);
  ASSERT_TRUE(s.until(8, [] { return !Jogador::vivo; }) >= 0);
  EXPECT_LT(s.x(), 90.f);
}

// The rope tips the tank: the fire spreads in three steps, the guard walks
// out through the back gate, and the way through the yard is free. The rope
// button takes a tap, or Return on a keyboard.
TEST(Stage3Play, TheRopesFireDrivesTheGuardOutOfTheYard) {
  for (const char* pull : {"5.8 click 1040 300\n", "5.8 press Return\n"}) {
    SCOPED_TRACE(pull);
    Stage3 s("fire", std::string(pull) + "30 hold D\n");
    s.startAt(kRopeSpot, kDockTop + 0.1f);
    ASSERT_TRUE(s.active("Player/botaocorda")) << "the rope button shows on the rope spot";
    ASSERT_TRUE(s.until(1, [&] { return s.script()->fogo; }) >= 0);
    EXPECT_FALSE(s.active("Patio/Fogo1"));
    ASSERT_TRUE(s.until(14, [&] { return s.active("Patio/Fogo3"); }) >= 0);
    EXPECT_TRUE(s.active("Patio/Fogo1") && s.active("Patio/Fogo2"));
    s.seconds(30 - 5.8 - 13);
    EXPECT_GT(s.guard()->position().z, 5.f) << "out through the back gate";
    EXPECT_TRUE(s.guard()->get<IaHumano>()->passivo);
    s.seconds(6);
    EXPECT_TRUE(Jogador::vivo);
    EXPECT_GT(s.x(), 96.f) << "through the yard";
    EXPECT_TRUE(s.guard()->get<IaHumano>()->passivo) << "he does not come back";
  }
}

// The broken glass (in the freight yard and on the dog's run) and the live
// cable kill a player who walks into them.
TEST(Stage3Play, TheGlassAndTheLiveCableKillAWalker) {
  for (float hazard : {kGlass, kRunGlass, kCable}) {
    // At 13 s the watchman is at the far end of his beat, away from the cable.
    Stage3 s("hazard", "13.6 hold D\n");
    s.seconds(13);
    s.place(hazard - 4, 0.1f);
    EXPECT_TRUE(s.until(3, [] { return !Jogador::vivo; }) >= 0) << "walking into the hazard at " << hazard;
    EXPECT_NEAR(s.x(), hazard, 1.2f) << "killed by it, not before it";
  }
}

// Down from the walkway the kennel's dog wakes behind him. Who runs on, jumps
// the glass and climbs the refuge is safe: the dog stops at the marker below,
// and he slides down the embankment beyond.
// Who stops on the run, or goes back toward the kennel, is bitten.
TEST(Stage3Play, TheKennelsDogChasesHimToTheRefuge) {
  struct Case {
    const char* name;
    const char* script;  // from 5.6 s, with the player on the walkway
    bool survives;
  };
  const Case cases[] = {
      {"dog_refuge", "5.6 hold D\n10.65 press Space\n14.5 hold Space\n16.6 release Space\n", true},
      {"dog_stops", "5.6 hold D\n9.0 release D\n", false},
      {"dog_back", "5.6 hold D\n8.4 release D\n8.5 hold A\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stage3 s(c.name, c.script);
    s.startAt(kWalkwayEnd - 4, kWalkwayTop + 0.1f);
    te::Object* dog = s.world().find("Canil/Cao/corpo");
    ASSERT_NE(dog, nullptr);
    const float kennel = dog->position().x;
    s.seconds(1.5);
    EXPECT_NEAR(dog->position().x, kennel, 0.01f) << "asleep while he is on the walkway";
    bool slid = false;
    const bool bitten = s.until(14, [&] {
      slid = slid || Deslize::desliza;
      return !Jogador::vivo;
    }) >= 0;
    EXPECT_EQ(!bitten, c.survives);
    if (c.survives) {
      EXPECT_GT(s.x(), kRefuge + 7) << "over the refuge and down onto the bank";
      EXPECT_TRUE(slid) << "down the embankment beyond it on the slide";
      EXPECT_GT(dog->position().x, kennel + 20) << "it ran after him";
      EXPECT_LT(dog->position().x, kRefuge - 4) << "the marker holds the dog below";
    }
  }
}

// The freight yard's gate lets through only a player who has put the box on
// its plate: one who walks up to it is stopped.
TEST(Stage3Play, TheFreightYardGateStaysShutWithoutTheBoxOnItsPlate) {
  Stage3 s("gate", "5.6 hold D\n");
  s.startAt(kGate - 3, 0.1f);
  s.seconds(4);
  EXPECT_LT(s.x(), kGate - 0.3f);
  EXPECT_TRUE(Jogador::vivo);
}

// The siding's tall gate rises only while both of its plates are weighed
// down: one box is not enough.
TEST(Stage3Play, TheSidingsTallGateNeedsABoxOnEachPlate) {
  constexpr float kPlate1 = 127, kPlate2 = 135;
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, float>> boxes;  // box (a loose box is found by name), where it is put
    bool opens;
  };
  const Case cases[] = {
      {"pair_none", {}, false},
      {"pair_first", {{"CaixaA", kPlate1}}, false},
      {"pair_second", {{"CaixaB", kPlate2}}, false},
      {"pair_both", {{"CaixaA", kPlate1}, {"CaixaB", kPlate2}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stage3 s(c.name, "9.0 hold D\n");
    s.seconds(5);
    for (const auto& [box, x] : c.boxes) {
      te::Object* b = s.world().find(box);
      ASSERT_NE(b, nullptr) << box;
      b->setPosition(te::Vec3(x, 0.4f, 0));
    }
    s.place(kPlate2 + 1.2f, 0.1f);
    s.seconds(3.5);
    ASSERT_TRUE(Jogador::vivo);
    s.seconds(4);
    if (c.opens) {
      EXPECT_GT(s.x(), kTallGate + 1) << "under the open gate";
    } else {
      EXPECT_LT(s.x(), kTallGate - 0.2f) << "the gate stays shut";
    }
  }
}

// The watchman walks the bank on a 26 s beat and strikes at the switch: a
// press while he walks by is struck down; one while he is at the far end of
// his beat cuts the power and lets the player on to the river.
TEST(Stage3Play, TheSwitchIsPressedWhileTheWatchmanIsAtTheFarEndOfHisBeat) {
  struct Case {
    const char* name;
    double at;  // seconds from the stage's start (his beat's, give or take 0.2): he passes the switch at about 6
    bool struck;
  };
  const Case cases[] = {
      {"watch_near", 5.0, true},
      {"watch_far", 13.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string press = std::to_string(c.at + 0.6) + " press Return\n";
    Stage3 s(c.name, press);
    s.seconds(0.2);
    s.place(kBank, 0.1f);  // onto the bank: his beat starts
    s.seconds(c.at - 0.7);
    s.place(kSwitch, 0.1f);
    const bool died = s.until(4, [] { return !Jogador::vivo; }) >= 0;
    EXPECT_EQ(died, c.struck);
    if (!c.struck) {
      EXPECT_FALSE(s.active("Rio/Cabo")) << "the power is cut";
    }
  }
}

// Seen by the watchman, the player can lead him back to where the bank begins:
// the marker there stops him, and he goes back to his beat.
TEST(Stage3Play, AWokenWatchmanLedBackToTheBanksStartGivesUp) {
  // Onto the bank (his beat starts) while he rests at the near end of
  // it (457, from 0 to 4 s), a step too close, then straight back.
  Stage3 s("watch_lure", "3.6 hold A\n5.0 release A\n");
  s.seconds(0.2);
  s.place(kBank, 0.1f);
  s.seconds(1.8);
  s.place(kSwitch - 4.5f, 0.1f);
  IaHumano* watchman = s.world().find("Rio/Vigia/corpo")->get<IaHumano>();
  bool died = false;
  auto watch = [&](auto done) {
    return [&, done] {
      died = died || !Jogador::vivo;
      return done();
    };
  };
  ASSERT_TRUE(s.until(1, watch([&] { return !watchman->passivo; })) >= 0) << "he sees him";
  ASSERT_TRUE(s.until(6, watch([&] { return watchman->passivo; })) >= 0) << "and gives up at the marker";
  EXPECT_LT(s.x(), kBank + 4) << "back where the bank begins";
  s.until(8, watch([] { return false; }));
  EXPECT_FALSE(died);
  EXPECT_TRUE(watchman->passivo);
  EXPECT_GT(watchman->object().position().z, 1.5f) << "back on his beat behind the lane";
}

// At the river he kneels and stays; the dawn comes up and ends the stage.
TEST(Stage3Play, KneelingAtTheRiverEndsTheStage) {
  Stage3 s("kneel", "5.6 hold D\n");
  s.startAt(kKneelPoint - 10, 0.1f);
  ASSERT_TRUE(s.until(3, [] { return Faze3::ajoelhar; }) >= 0);
  EXPECT_TRUE(s.active("Amanhecer"));
  const float knelt = s.x();
  EXPECT_NEAR(knelt, kKneelPoint - 3, 0.3f);
  EXPECT_FALSE(s.active("Amanhecer/fim"));
  ASSERT_TRUE(s.until(9, [&] { return s.active("Amanhecer/fim"); }) >= 0);
  EXPECT_NEAR(s.x(), knelt, 0.05f) << "right held, but kneeling he does not walk";
  s.frame();
  s.frame();
  EXPECT_EQ(s.world().scenes().currentName(), "Creditos");
}

// The stage as tests/data/stage3.script plays it: every checkpoint in order,
// no death, the credits at the end, and stage 3 stored for the next launch.
TEST(Stage3Play, TheWholeStageFromTheRoadsideToTheCredits) {
  Options o;
  o.scene = "3";
  o.script = std::string(TRESSIDOR_TEST_DATA) + "/stage3.script";
  testutil::ScenarioRun s("stage3_whole", o, "");
  ASSERT_TRUE(s.started());
  std::vector<int> taken;
  double t = 0;
  bool died = false;
  while (t < 340 && s.world().scenes().currentName() == "3") {
    s.frame();
    t += 1.0 / 60;
    if (!Jogador::vivo) died = true;
    if (taken.empty() ? Salvar::isave >= 10 : Salvar::isave != taken.back()) taken.push_back(Salvar::isave);
  }
  EXPECT_FALSE(died);
  EXPECT_EQ(taken, (std::vector<int>{10, 11, 12, 13, 14, 15, 17, 18, 19, 26, 27, 16}));
  EXPECT_EQ(s.world().scenes().currentName(), "Creditos") << "after " << t << " s";
  EXPECT_EQ(s.session().prefs().getInt("isave"), 16);
  EXPECT_EQ(s.session().prefs().getInt("fazeatual1"), 3);
}
