// Stage 1 as a player meets it: the whole stage from a fresh launch, the
// level's own rules of construction, and its hard parts started from their
// checkpoints, passed with care and lost by a careless player.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/session.h"
#include "engine/physics/physics.h"
#include "engine/platform/preferences.h"
#include "game/mechanisms/ativar_botao.h"
#include "game/objects/escada.h"
#include "game/player/jogador.h"
#include "game/progress/salvar.h"
#include "game/pursuers/ia_cachorro.h"
#include "game/scenes/lotes.h"
#include "game/scenes/naoapaga.h"
#include "scenario.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;
using tressidor::AtivarBotao;
using tressidor::Jogador;
using tressidor::Naoapaga;
using tressidor::Options;
using tressidor::Salvar;
using tressidor::Session;

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One headless launch on its own data folder. `stored` seeds the preferences
// first (a checkpoint taken, the title menu already dismissed...).
class Launch : public testutil::Launch {
 public:
  Launch(const std::string& name, const std::string& script, const std::string& scene,
      const std::map<std::string, int32_t>& stored = {})
      : testutil::Launch(seeded(name, stored), testutil::sceneOptions(scene), script) {}
  ~Launch() {
    quit();
    fs::remove_all(dir_);
  }
  double now() { return session().secondsRun(); }
  bool done() { return session().shouldStop(); }
  template <class F>
  double until(double limit, F cond) {
    double end = now() + limit;
    while (now() < end && !done()) {
      if (cond()) return now();
      frame();
    }
    return cond() ? now() : -1;
  }

 private:
  // A fresh folder for the launch, its data folder's preferences seeded.
  static fs::path seeded(const std::string& name, const std::map<std::string, int32_t>& stored) {
    fs::path data = testutil::scratchDir(name) / "data";
    fs::create_directories(data);
    te::FilePreferences prefs((data / "preferences").string());
    for (const auto& [k, v] : stored) prefs.setInt(k, v);
    return data;
  }
  fs::path dir_ = fs::path(session().options().dataDir).parent_path();
};

TEST(Stage1Playthrough, FromAFreshLaunchThroughEveryCheckpointToTheTruckScene) {
  Launch run("stage1_play", readFile(std::string(TRESSIDOR_TEST_DATA) + "/stage1_playthrough.script"), "");
  ASSERT_TRUE(run.started());
  std::vector<std::string> scenes;
  std::vector<int> checkpoints, expected{0};  // 0: none yet, then every marker of the scene
  bool menuShown = false;
  double endMarked = -1, deathInStage = -1, truckScene = -1;
  float deathX = 0, vanX = 0;
  int framesInStage = 0;
  // A script that can no longer reach a checkpoint its next section waits
  // for would never quit: half an hour of play is far past the stage's end.
  const double kLimit = 30 * 60;
  while (!run.done() && run.now() < kLimit) {
    run.frame();
    std::string s = run.scene();
    if (scenes.empty() || scenes.back() != s) {
      scenes.push_back(s);
      if (s == "2") truckScene = run.now();
    }
    if (s != "1") continue;
    if (expected.size() == 1)
      for (int n : Salvar::kPlayOrder)
        if (Salvar::stage1Marker(n) && run.find("Checkpoints/save" + std::to_string(n))) expected.push_back(n);
    ++framesInStage;
    if (te::Object* menu = run.find("StageUi/menuobj"); menu && menu->activeSelf() && Naoapaga::i == 0)
      menuShown = true;
    if (checkpoints.empty() || checkpoints.back() != Salvar::isave) checkpoints.push_back(Salvar::isave);
    if (AtivarBotao::fimdecena && endMarked < 0) endMarked = run.now();
    // The first frame of the stage runs before the player's start-up.
    if (framesInStage > 2 && !Jogador::vivo && deathInStage < 0) {
      deathInStage = run.now();
      deathX = run.player()->position().x;
      vanX = run.find("Quarteirao5/Alturas/Van")->position().x;
    }
  }
  EXPECT_EQ(scenes, (std::vector<std::string>{"Intro", "1", "2"}));
  EXPECT_TRUE(menuShown) << "the title menu covers the stage until its start button";
  EXPECT_EQ(checkpoints, expected) << "every checkpoint, in play order";
  EXPECT_GE(expected.size(), 12u) << "the scene's markers were read";
  ASSERT_GT(endMarked, 0) << "the last garage button marks the end";
  ASSERT_GT(deathInStage, endMarked) << "no death before the van: the only one is the van's end of the stage, at x "
                                     << deathX;
  EXPECT_GT(deathX, vanX - 3.2f) << "the stage ends on the van (its ramp starts 2.2 before it)";
  EXPECT_NEAR(truckScene - deathInStage, 3.5, 0.1);
  EXPECT_TRUE(run.done()) << "the script quits in the truck scene (it stopped at checkpoint " << Salvar::isave << ")";
}

// ---- how the level is built -------------------------------------------------

class Stage1Scene : public ::testing::Test {
 protected:
  void SetUp() override {
    // Started in the culvert, which block 3 holds: the lot manager builds it there, with the
    // lane from the warehouse on (the street's blocks hold scenery only).
    run_ = std::make_unique<Launch>("stage1_scene", "", "1", std::map<std::string, int32_t>{{"i", 1}, {"isave", 21}});
    ASSERT_TRUE(run_->started());
    run_->frame();
    // The blocks past the garages too, which their own lot manager switches on later.
    for (const char* block : {"Quarteirao4", "Quarteirao5"}) te::setActive(run_->find(block), true);
    run_->frame();
  }
  bool groundUnder(te::Vec3 at, float reach) {
    return run_->world().system<te::PhysicsWorld>()->raycast(at, te::Vec3(0, -1, 0), reach).has_value();
  }
  std::unique_ptr<Launch> run_;
};

TEST_F(Stage1Scene, CheckpointsStandOnGroundInOrderAlongTheLane) {
  float lastX = -1e9f;
  for (int n : Salvar::kPlayOrder) {
    if (!Salvar::stage1Marker(n)) continue;
    te::Object* m = run_->find("Checkpoints/save" + std::to_string(n));
    if (!m && n > 9) continue;  // a number kept for later
    ASSERT_NE(m, nullptr) << n;
    te::Vec3 p = m->position();
    EXPECT_GT(p.x, lastX) << "marker " << n << " comes after the one before it in play";
    lastX = p.x;
    // Where the player's root stands: the ground probe's 0.26 finds ground.
    EXPECT_TRUE(groundUnder(p, 0.26f)) << "marker " << n << " at x " << p.x << " stands over ground";
  }
}

TEST_F(Stage1Scene, EveryCheckpointLiesWithinTheReachOfALotMarker) {
  // Restarted at a checkpoint, the blocks around it are switched on at once.
  std::vector<tressidor::GerenteLotes*> managers;
  for (const char* name : {"Lotes", "Lotes2"}) {
    managers.push_back(run_->find(name) ? run_->find(name)->get<tressidor::GerenteLotes>() : nullptr);
    ASSERT_NE(managers.back(), nullptr) << name;
  }
  for (int n : Salvar::kPlayOrder) {
    te::Object* m = run_->find("Checkpoints/save" + std::to_string(n));
    if (!Salvar::stage1Marker(n) || !m) continue;
    te::Vec3 p = m->position();
    bool covered = false;
    for (const tressidor::GerenteLotes* lots : managers)
      for (te::Object* lot : {lots->lote1, lots->lote3, lots->lote6})
        covered = covered || (lot && te::distance(lot->position(), p) <= float(lots->dist));
    EXPECT_TRUE(covered) << "marker " << n << " at x " << p.x;
  }
}

// The lane's zone, and the zones the blocks past the garages bring with them.
TEST_F(Stage1Scene, TheLethalZoneLiesUnderTheWholeLane) {
  struct Zone {
    float x0, x1, top;
  };
  std::vector<Zone> zones;
  for (const char* name : {"Abismo", "Quarteirao4/Abismo4", "Quarteirao5/Abismo5"}) {
    te::Object* zone = run_->find(name);
    ASSERT_NE(zone, nullptr) << name;
    EXPECT_EQ(zone->tag, "morte");
    auto* box = zone->get<te::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isTrigger);
    zones.push_back({zone->position().x - box->size.x / 2, zone->position().x + box->size.x / 2,
                     zone->position().y + box->size.y / 2});
  }
  for (const auto& o : run_->world().objects()) {
    auto* c = o->get<te::BoxCollider>();
    if (!c || c->isTrigger || o->tag == "morte" || std::abs(o->position().z) > 2) continue;
    bool over = false;
    for (const Zone& z : zones)
      over = over || (o->position().x >= z.x0 && o->position().x <= z.x1 && o->position().y > z.top);
    EXPECT_TRUE(over) << o->name << " at x " << o->position().x << " lies over a lethal zone";
  }
}

// ---- the hard parts from their checkpoints ----------------------------------

struct FromCheckpoint {
  const char* name;
  int checkpoint;
  const char* script;
  enum Outcome { Passes, Dies, Blocked } outcome;
  int reaches;  // Passes: the checkpoint taken next, in play order (10: the truck scene)
  float shut = 0;  // Blocked: how far past the checkpoint the way stays shut to him
  float seconds = 25;  // Blocked: how long he is watched
};

std::ostream& operator<<(std::ostream& os, const FromCheckpoint& c) { return os << c.name; }

class Stage1Sections : public ::testing::TestWithParam<FromCheckpoint> {};

TEST_P(Stage1Sections, PlayedFromTheirCheckpoint) {
  const FromCheckpoint& c = GetParam();
  Launch run(std::string("stage1_") + c.name, c.script, "1", {{"i", 1}, {"isave", c.checkpoint}});
  ASSERT_TRUE(run.started());
  run.frame();
  run.frame();
  // Checkpoint 0 is the stage's own start: the player stands where the scene puts him.
  te::Object* saved = c.checkpoint ? run.find("Checkpoints/save" + std::to_string(c.checkpoint)) : nullptr;
  ASSERT_TRUE(saved || c.checkpoint == 0);
  te::Vec3 marker = saved ? saved->position() : run.player()->position();
  EXPECT_LT(te::distance(run.player()->position(), marker), 0.3f) << "the stage starts at the checkpoint";
  if (c.outcome == FromCheckpoint::Passes) {
    double died = -1;
    double reached = run.until(90, [&] {
      if (!Jogador::vivo && died < 0 && !AtivarBotao::fimdecena) died = run.now();
      return c.reaches == 10 ? run.scene() == "2" : Salvar::placeInPlay(Salvar::isave) >= Salvar::placeInPlay(c.reaches);
    });
    EXPECT_LT(died, 0) << "died at x " << run.player()->position().x;
    EXPECT_GT(reached, 0) << "did not reach " << c.reaches << "; at x " << run.player()->position().x;
  } else if (c.outcome == FromCheckpoint::Blocked) {
    float furthest = 0;
    run.until(c.seconds, [&] {
      EXPECT_TRUE(Jogador::vivo) << "died at x " << run.player()->position().x;
      furthest = std::max(furthest, run.player()->position().x);
      return !Jogador::vivo;
    });
    EXPECT_LT(furthest, marker.x + c.shut) << "the way should have stayed shut";
    EXPECT_GT(furthest, marker.x + c.shut - 2) << "he should have come up to it";
    EXPECT_EQ(Salvar::isave, c.checkpoint);
  } else {
    double died = run.until(30, [] { return !Jogador::vivo; });
    ASSERT_GT(died, 0) << "a careless player survives at x " << run.player()->position().x;
    int loads = run.world().scenes().loadsPerformed();
    ASSERT_GT(run.until(4, [&] { return run.world().scenes().loadsPerformed() > loads; }), 0);
    run.frame();
    run.frame();
    EXPECT_TRUE(Jogador::vivo);
    EXPECT_EQ(Salvar::isave, c.checkpoint) << "the death costs nothing before the checkpoint";
    EXPECT_LT(te::distance(run.player()->position(), marker), 0.3f) << "back at the checkpoint";
  }
}

// The heights' knowing moves, shared by their rows: the hoist fed (from
// checkpoint 24), the scaffold's three plates held; the lift waited on (from
// checkpoint 25), the higher roof climbed and slid down, the yard's box pushed.
#define HOIST \
  "0.2 hold D\n3.0 release D\n3.1 hold RightShift\n3.9 hold A\n5.2 release A\n5.3 release RightShift\n5.5 hold D\n" \
  "6.1 press Space\n"
#define SCAFFOLD \
  "17.5 hold Space\n19.5 release Space\n22.5 press Space\n23.5 hold Space\n25.5 release Space\n27.6 release D\n" \
  "27.7 hold RightShift\n28.5 hold A\n29.6 release A\n29.7 release RightShift\n33.5 hold D\n33.8 press Space\n"
#define LIFT "0.2 hold D\n2.5 release D\n8.0 hold D\n11.5 hold Space\n13.5 release Space\n"

// The depot's back yard from checkpoint 23, as far as the drop into the dog's
// yard: the buzzer rung while the lift is up, the ride, a second ring from the
// gantry, the door past the foreman's post.
// The depot from checkpoint 22 as far as the loading pit's door: the gate
// guard drawn off by the buzzer, the alcove's box carried aboard the goods
// lift and onto the dock's plate, the pit's big box pushed to its curb and
// climbed.
#define DEPOT_PIT                                                                                  \
  "0.2 hold D\n1.85 release D\n2.1 press Return\n4.3 hold D\n11.4 release D\n11.5 hold RightShift\n"    \
  "12.3 hold A\n13.7 release A\n19.3 hold D\n22.7 release D\n22.8 release RightShift\n24.6 hold D\n"  \
  "24.7 press Space\n37.2 hold Space\n39.2 release Space\n"

#define DEPOT_GANTRY                                                                             \
  "0.2 hold D\n1.7 release D\n6.5 press Return\n8.7 hold D\n18.0 release D\n18.2 press Return\n" \
  "20.3 hold D\n21.0 release D\n21.2 press Return\n23.4 hold D\n"

INSTANTIATE_TEST_SUITE_P(
    Hazards, Stage1Sections,
    ::testing::Values(
        // The street from the start: the low wall wants a jump, the kiosk its
        // ladder (walked past, it is a wall); over the roof, down the awning's
        // slide and across the slab, the puddle and the stealth strip he comes
        // to the box yard. The slide and the surfaces cannot be got wrong.
        FromCheckpoint{"street_wall_walked_into", 0, "0.2 hold D\n", FromCheckpoint::Blocked, 0, 8.5},
        FromCheckpoint{"street_kiosk_ladder_walked_past", 0, "0.2 hold D\n1.6 press Space\n", FromCheckpoint::Blocked,
                       0, 22.5},
        FromCheckpoint{"street_climbed_and_slid", 0,
                       "0.2 hold D\n1.6 press Space\n5.7 release D\n5.8 hold W\n7.5 release W\n7.8 hold D\n",
                       FromCheckpoint::Passes, 1},
        // The crate and the ledge over it: a jump onto the crate, then jump held
        // against the ledge (its climb support); a mere jump leaves him on the crate.
        FromCheckpoint{"ledge_jumped_at", 1,
                       "0.2 hold D\n0.5 release D\n0.6 hold RightShift\n1.4 hold D\n4.85 release D\n"
                       "4.9 release RightShift\n5.5 hold D\n5.5 press Space\n8.65 press Space\n",
                       FromCheckpoint::Blocked, 0, 21.5},
        FromCheckpoint{"ledge_climbed", 1,
                       "0.2 hold D\n0.5 release D\n0.6 hold RightShift\n1.4 hold D\n4.85 release D\n"
                       "4.9 release RightShift\n5.5 hold D\n5.5 press Space\n8.65 press Space\n9.8 hold Space\n"
                       "11.8 release Space\n",
                       FromCheckpoint::Passes, 2},
        // The big box pushed along the low passage comes to rest short of the
        // high wall: walked against, it is no ramp, and the wall is out of a
        // jump's reach; jumped onto, it is the step (`dock_from_the_box` below
        // goes on from it through the trench).
        FromCheckpoint{"big_box_walked_against", 2, "0.2 hold D\n", FromCheckpoint::Blocked, 0, 14},
        // The suction feed: the cracked wall falls only after the box has been
        // blown out three times; fed once, it stands.
        FromCheckpoint{"suction_fed_once", 4,
                       "0.2 hold D\n2.6 release D\n2.7 hold RightShift\n3.5 hold A\n5.1 release A\n"
                       "5.2 release RightShift\n5.4 hold D\n",
                       FromCheckpoint::Blocked, 0, 18.5},
        FromCheckpoint{"suction_fed_three_times", 4,
                       "0.2 hold D\n2.6 release D\n2.7 hold RightShift\n3.5 hold A\n5.1 release A\n"
                       "5.2 release RightShift\n5.4 hold D\n7.25 release D\n7.35 hold RightShift\n8.15 hold A\n"
                       "11.57 release A\n11.67 release RightShift\n11.87 hold D\n13.72 release D\n"
                       "13.82 hold RightShift\n14.62 hold A\n18.04 release A\n18.14 release RightShift\n"
                       "18.34 hold D\n",
                       FromCheckpoint::Passes, 5},
        // The yard gate opens only under a load on its plate: who jumps the box
        // and walks on finds it shut.
        FromCheckpoint{"yard_gate_without_the_box", 1, "0.2 hold D\n0.45 press Space\n", FromCheckpoint::Blocked, 0, 13},
        // The trench under the loading dock: its sill is out of a jump's reach
        // from the ground, so the way on is the box pushed to its foot.
        FromCheckpoint{"dock_without_the_box", 2,
                       "0.2 hold D\n13.0 hold Space\n15.2 release Space\n17.6 press Space\n18.3 press Space\n"
                       "19.0 hold Space\n",
                       FromCheckpoint::Blocked, 0, 30},
        FromCheckpoint{"dock_from_the_box", 2,
                       "0.2 hold D\n13.0 hold Space\n15.2 release Space\n19.5 press Space\n20.9 press Space\n"
                       "21.5 hold Space\n24.0 release Space\n",
                       FromCheckpoint::Passes, 3},
        // The dog wakes behind the player dropping into its yard.
        FromCheckpoint{"dog_outrun", 3,
                       "0.2 hold D\n8.3 hold Space\n10.3 release Space\n14.5 release D\n14.6 hold W\n"
                       "16.4 release W\n16.5 hold D\n",
                       FromCheckpoint::Passes, 4},
        FromCheckpoint{"dog_bites_who_stops", 3, "0.2 hold D\n2.6 release D\n", FromCheckpoint::Dies, 0},
        // The tall gate wants a box on each of its plates: the shelf's box
        // pushed down and on across the second plate, the first box left
        // behind, is not enough.
        FromCheckpoint{"tall_gate_with_one_box", 5, "0.2 hold D\n2.0 hold Space\n4.5 release Space\n",
                       FromCheckpoint::Blocked, 0, 18},
        // Both boxes placed (the first one hopped back over, it lies behind the
        // checkpoint), the gate rises, and the elevator's platform, whenever he
        // walks in, carries him up to the dock: a ride with no wrong moment.
        FromCheckpoint{"tall_gate_and_the_elevator", 5,
                       "0.2 hold A\n0.25 press Space\n0.9 release A\n1.0 hold D\n4.26 release D\n4.54 hold D\n"
                       "4.54 press Space\n5.24 release D\n6.04 hold D\n6.34 hold Space\n8.34 release Space\n"
                       "9.79 release D\n16.4 hold D\n16.4 press Space\n",
                       FromCheckpoint::Passes, 6},
        // The scaffold's ball reaches the concrete only with all three axes out:
        // a jump over the first plate leaves it standing (walking over them all
        // is the cable's case below).
        FromCheckpoint{"scaffold_plate_jumped", 7, "0.2 hold D\n0.4 press Space\n", FromCheckpoint::Blocked, 0, 21},
        // The live cable swings down every four seconds over the plank's end.
        FromCheckpoint{"cable_waited_for", 7, "0.2 hold D\n8.6 release D\n10.3 hold D\n", FromCheckpoint::Passes, 20},
        FromCheckpoint{"cable_walked_into", 7, "0.2 hold D\n8.6 release D\n9.4 hold D\n", FromCheckpoint::Dies, 0},
        // The culvert's sluice opens only under a load on its plate: the street's
        // box, pushed along without stopping, ends against the gate, not on the
        // plate; jumped and left behind, it is not there at all. Carried down to
        // the culvert and left on the plate, it holds the gate up.
        FromCheckpoint{"sluice_box_pushed_past_the_plate", 20, "0.2 hold D\n", FromCheckpoint::Blocked, 0, 28.5},
        FromCheckpoint{"sluice_box_left_on_the_street", 20, "0.2 hold D\n0.5 press Space\n", FromCheckpoint::Blocked, 0,
                       28.5},
        FromCheckpoint{"sluice_box_carried_to_the_plate", 20,
                       "0.2 hold D\n0.85 release D\n0.95 hold RightShift\n1.75 hold D\n9.6 release RightShift\n"
                       "12.5 release D\n14.9 hold A\n15.1 release A\n15.2 hold D\n15.35 press Space\n",
                       FromCheckpoint::Passes, 21},
        // The channel under the low beam: a jump falls short into the water, and
        // so does whoever follows the big box in; pushed in and stopped at the
        // edge, the box is the stepping stone (a hop down, a jump up), and the
        // ladder at the culvert's end leads up to the garages.
        FromCheckpoint{"channel_followed_the_box_in", 21, "0.2 hold D\n", FromCheckpoint::Dies, 0},
        // (a running jump from six back, which clears the channel where the beam is not)
        FromCheckpoint{"channel_jumped", 21,
                       "0.2 hold D\n5.4 release D\n5.6 hold A\n7.1 release A\n7.2 hold D\n8.75 press Space\n",
                       FromCheckpoint::Dies, 0},
        FromCheckpoint{"channel_stepping_stone", 21,
                       "0.2 hold D\n5.4 release D\n7.0 hold D\n7.0 press Space\n7.15 release D\n8.5 hold D\n"
                       "8.5 press Space\n11.6 release D\n11.7 hold W\n13.7 release W\n13.8 hold D\n",
                       FromCheckpoint::Passes, 8},
        // The first garage's door rises only for the wall button.
        FromCheckpoint{"garage_door_not_pressed", 8, "0.2 hold D\n", FromCheckpoint::Blocked, 0, 6},
        // The garages' three buttons pressed, the shutter beyond the rope rises
        // only for the rope's pull: walked past, the rope leaves it shut.
        FromCheckpoint{"rope_walked_past", 8,
                       "0.2 hold D\n1.17 release D\n1.37 click 1040 300\n3.07 hold D\n6.67 release D\n"
                       "6.87 click 1040 300\n8.47 hold D\n11.97 release D\n12.17 click 1040 300\n14.27 hold D\n",
                       FromCheckpoint::Blocked, 0, 48},
        FromCheckpoint{"rope_pulled", 8,
                       "0.2 hold D\n1.17 release D\n1.37 click 1040 300\n3.07 hold D\n6.67 release D\n"
                       "6.87 click 1040 300\n8.47 hold D\n11.97 release D\n12.17 click 1040 300\n14.27 hold D\n"
                       "16.99 release D\n17.17 click 1040 300\n25.27 hold D\n",
                       FromCheckpoint::Passes, 9},
        // The guard wakes as the player passes his booth.
        FromCheckpoint{"guard_outrun", 9,
                       "0.2 hold D\n7.0 release D\n7.15 click 1040 300\n9.0 hold D\n11.25 press Space\n",
                       FromCheckpoint::Passes, 22},
        FromCheckpoint{"guard_strikes_who_lingers", 9,
                       "0.2 hold D\n7.0 release D\n7.15 click 1040 300\n", FromCheckpoint::Dies, 0},
        // The depot's gate guard stands in the way: who walks on is seized; the
        // buzzer's bell draws him off to look, and the way past is open until he
        // comes back. In the hall the goods lift takes up only what is carried
        // aboard: ridden without the box, the dock's gate stays shut; with the box
        // on its plate he goes on.
        FromCheckpoint{"depot_guard_walked_into", 22, "0.2 hold D\n", FromCheckpoint::Dies, 0},
        // A mistake there is cheap: seen, run back, and the marker ends his chase
        // short of the checkpoint; he goes back to his post.
        FromCheckpoint{"depot_guard_seen_and_run_from", 22, "0.2 hold D\n3.3 release D\n3.35 hold A\n",
                       FromCheckpoint::Blocked, 0, 15},
        FromCheckpoint{"depot_lift_without_the_box", 22,
                       "0.2 hold D\n1.85 release D\n2.1 press Return\n4.3 hold D\n11.4 release D\n11.6 hold A\n"
                       "12.3 release A\n19.3 hold D\n",
                       FromCheckpoint::Blocked, 0, 48.2f},
        // Down in the loading pit the big box pushed to the curb opens the door over
        // the far wall; walked against, it is no stair.
        FromCheckpoint{"depot_pit_box_walked_against", 22,
                       "0.2 hold D\n1.85 release D\n2.1 press Return\n4.3 hold D\n11.4 release D\n"
                       "11.5 hold RightShift\n12.3 hold A\n13.7 release A\n19.3 hold D\n22.7 release D\n"
                       "22.8 release RightShift\n24.6 hold D\n24.7 press Space\n",
                       FromCheckpoint::Blocked, 0, 68.3f, 45},
        // Past the pit's door the yard is open over the coal hoist's hatch, 3.2
        // deep: walked into, it holds him; jumped, the hoist's hanging load cuts
        // the jump short and he falls in all the same. The way out is the load,
        // which the rope at the far end of the coal store below lowers onto the
        // hatch's floor: the hatch's coal box carried to its edge, down the shaft
        // and pushed onto the store gate's plate, hopped over, the rope pulled, back
        // over the box and up the ladder, the load climbed and from its top the
        // yard's edge.
        FromCheckpoint{"depot_hatch_walked_into", 22, DEPOT_PIT, FromCheckpoint::Blocked, 0, 77.5f, 55},
        FromCheckpoint{"depot_hatch_jumped", 22, DEPOT_PIT "39.25 press Space\n", FromCheckpoint::Blocked, 0, 77.5f, 55},
        // The store's gate keeps the rope from whoever comes down without the
        // hatch's coal box: he tries the rope's way as before and stays below.
        FromCheckpoint{"depot_rope_sought_without_the_coal_box", 22,
                       DEPOT_PIT "40.0 release D\n40.1 hold A\n43.4 release A\n43.9 click 1040 300\n52.3 hold D\n"
                       "55.3 release D\n55.4 hold W\n57.5 release W\n57.6 hold D\n58.2 hold Space\n59.7 release Space\n"
                       "60.5 hold Space\n62.0 release Space\n",
                       FromCheckpoint::Blocked, 0, 77.5f, 65},
        FromCheckpoint{"depot_box_on_the_lift_the_pits_big_box_and_the_hoists_rope", 22,
                       DEPOT_PIT
                       "39.75 release D\n40.3 hold RightShift\n41.1 hold A\n42.0 release A\n42.1 release RightShift\n"
                       "42.4 hold A\n45.25 release A\n46.6 hold A\n46.65 press Space\n48.8 release A\n49.1 click 1040 300\n"
                       "57.3 hold D\n58.2 press Space\n60.9 release D\n61.0 hold W\n63.1 release W\n63.2 hold D\n"
                       "63.8 hold Space\n65.3 release Space\n66.1 hold Space\n67.6 release Space\n",
                       FromCheckpoint::Passes, 23},
        // The foreman watches the back lift's top from the gantry: ridden while he
        // stands there, or with his buzzer rung so early that the ride comes up
        // after he is back, it ends in his hands; rung while the lift is up, the
        // ride comes down to the player and up while he is away.
        FromCheckpoint{"depot_lift_under_the_foreman", 23, "0.2 hold D\n", FromCheckpoint::Dies, 0},
        FromCheckpoint{"depot_buzzer_rung_too_soon", 23, "0.2 hold D\n1.7 release D\n2.1 press Return\n4.3 hold D\n",
                       FromCheckpoint::Dies, 0},
        // Beyond, the yard dog wakes behind whoever drops in: who stops is bitten;
        // who runs over its plate and climbs the refuge leaves it halted on the
        // plate, and its weight opens the door on the refuge.
        // Up on the gantry the door past his post wants a 2 s press: only a second
        // ring, from the gantry's own buzzer, keeps him looking long enough.
        FromCheckpoint{"depot_gantry_door_without_a_second_ring", 23,
                       "0.2 hold D\n1.7 release D\n6.5 press Return\n8.7 hold D\n19.0 release D\n19.2 press Return\n"
                       "21.4 hold D\n",
                       FromCheckpoint::Dies, 0},
        FromCheckpoint{"depot_dog_bites_who_stops", 23, DEPOT_GANTRY "27.0 release D\n", FromCheckpoint::Dies, 0},
        FromCheckpoint{"depot_buzzer_rung_while_the_lift_is_up_and_the_dog_led_onto_its_plate", 23,
                       DEPOT_GANTRY "29.3 hold Space\n31.3 release Space\n", FromCheckpoint::Passes, 24},
        // The heights. The hoist's gate rises only for the box blown onto the
        // gallery's plate: walked (or jumped) past, the box stays on the street.
        FromCheckpoint{"hoist_walked_to_the_gate", 24, "0.2 hold D\n2.5 press Space\n", FromCheckpoint::Blocked, 0, 16},
        // The scaffold's plates, one above the other: the big box walked against
        // the first deck lies on the blue plate but is no stair without a climb;
        // the deck's box jumped onto, the upper deck wants the climb too; and
        // without the transport's box on the amber plate up on the gallery the
        // concrete stands. All three held, the ball breaks it.
        FromCheckpoint{"scaffold_big_box_walked_against", 24, HOIST, FromCheckpoint::Blocked, 0, 31},
        FromCheckpoint{"scaffold_deck_box_jumped_onto", 24, HOIST "17.5 hold Space\n19.5 release Space\n22.5 press Space\n",
                       FromCheckpoint::Blocked, 0, 40},
        FromCheckpoint{"scaffold_without_the_blown_box", 24,
                       HOIST "17.5 hold Space\n19.5 release Space\n22.5 press Space\n23.5 hold Space\n25.5 release Space\n"
                       "27.5 press Space\n",
                       FromCheckpoint::Blocked, 0, 68, 45},
        FromCheckpoint{"hoist_and_scaffold", 24, HOIST SCAFFOLD, FromCheckpoint::Passes, 25},
        // The lift comes up as the crane's cable swings down over its landing:
        // who steps off at once is killed; who waits steps off once it is up.
        FromCheckpoint{"lift_stepped_off_at_once", 25, "0.2 hold D\n", FromCheckpoint::Dies, 0},
        // A second cable, on the lift's start, hangs over the higher roof's edge
        // as he comes to its wall: who climbs at once meets it at the top.
        FromCheckpoint{"roof_climbed_under_the_cable", 25, "0.2 hold D\n2.5 release D\n8.0 hold D\n9.9 hold Space\n",
                       FromCheckpoint::Dies, 0},
        // The yard's big box pushed to the curb opens the door over the wall and
        // is the step under it: walked against, it is no stair.
        FromCheckpoint{"yard_box_walked_against", 25, LIFT, FromCheckpoint::Blocked, 0, 48, 35},
        // The shutter by the van stays up a few seconds a press: who lingers
        // after the press finds it down again.
        FromCheckpoint{"shutter_run_for_too_late", 25,
                       LIFT "26.5 hold Space\n28.5 release Space\n31.0 release D\n31.2 click 1040 300\n34.4 hold D\n"
                       "34.8 press Space\n",
                       FromCheckpoint::Blocked, 0, 66, 45},
        FromCheckpoint{"lift_roofs_yard_and_the_van", 25,
                       LIFT "26.5 hold Space\n28.5 release Space\n31.0 release D\n31.2 click 1040 300\n32.9 hold D\n"
                       "33.3 press Space\n",
                       FromCheckpoint::Passes, 10}),
    [](const auto& info) { return std::string(info.param.name); });

#undef HOIST
#undef SCAFFOLD
#undef LIFT

}  // namespace

namespace {

// The plank's edge inflates the airborne timer of whoever jumps over it: the
// landing is a hard one, while walking across leaves the timer alone.
TEST(Stage1Sections, AJumpOnThePlankLandsHardAndAWalkAcrossDoesNot) {
  struct Case {
    const char* script;
    bool hard;
  } cases[] = {{"0.2 hold D\n7.9 press Space\n", true}, {"0.2 hold D\n", false}};
  for (const Case& c : cases) {
    Launch run("stage1_plank", c.script, "1", {{"i", 1}, {"isave", 7}});
    ASSERT_TRUE(run.started());
    float most = 0;
    run.until(9.5, [&] {
      most = std::max(most, Jogador::tnochao);
      return false;
    });
    EXPECT_GT(run.player()->position().x, run.find("Checkpoints/save7")->position().x + 36) << c.script;
    EXPECT_EQ(most > 1.0f, c.hard) << c.script << " air time up to " << most;
  }
}

}  // namespace
