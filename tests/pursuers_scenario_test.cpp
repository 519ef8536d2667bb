// The dog and the human in the sandbox with the real player, driven by
// scripts through whole sessions.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/session.h"
#include "scenario.h"
#include "engine/animation/animation.h"
#include "engine/physics/physics.h"
#include "game/player/jogador.h"
#include "game/progress/salvar.h"
#include "game/pursuers/ia_cachorro.h"
#include "game/pursuers/ia_humano.h"

using namespace tressidor;

namespace {

// A headless sandbox session running `script` (times from launch), with the
// pursuers at hand.
struct Sandbox : testutil::ScenarioRun {
  Sandbox(const std::string& name, const std::string& script) : ScenarioRun("pursuers_" + name, script) {
    dismissTitleMenu();  // as after start was pressed earlier in the launch
  }
  te::Object* dog() { return world().find("PursuerArea/Dog/corpo"); }
  IaCachorro* dogAi() { return dog() ? dog()->get<IaCachorro>() : nullptr; }
  te::Object* man() { return world().find("PursuerArea/Human/corpo"); }
  IaHumano* manAi() { return man() ? man()->get<IaHumano>() : nullptr; }

  std::string missing() {
    if (!started()) return "the sandbox did not start";
    te::Object* p = player();
    if (!p) return "no player in the sandbox yet";
    if (!dogAi() || dogAi()->jogador != p || !manAi() || manAi()->jogador != p)
      return "the pursuers are not wired to the player yet";
    te::PhysicsWorld* physics = world().system<te::PhysicsWorld>();
    if (!physics || !physics->raycast(p->position() + te::Vec3(0, 0.5f, 0), te::Vec3(0, -1, 0), 3))
      return "ray casts are not answered yet";
    return "";
  }
};

#define REQUIRE_PLAYABLE(sb) ASSERT_EQ((sb).missing(), "")

// Area coordinates: the area sits at x 110 and its floors at y 0.02; the
// ledge runs from its x 1 to 8.
constexpr float kArea = 110.f;
constexpr float kLedgeStart = kArea + 1;
constexpr float kLedgeTop = 0.72f;

// Watches the dog's body over a run: it must stay on its feet, on the lane
// and on the floor, whatever the physics does to it.
struct DogPose {
  float restY = 0;
  float worstTilt = 0, worstZ = 0, worstDrop = 0;
  void start(const te::Object& dog) { restY = dog.position().y; }
  void see(const te::Object& dog) {
    worstTilt = std::max(worstTilt, 1.f - dog.up().y);
    worstZ = std::max(worstZ, std::fabs(dog.position().z));
    worstDrop = std::max(worstDrop, std::fabs(dog.position().y - restY));
  }
  void expectUpright() const {
    EXPECT_LT(worstTilt, 1e-4f) << "the dog tipped over";
    EXPECT_LT(worstZ, 1e-3f) << "the dog left the lane";
    EXPECT_LT(worstDrop, 0.02f) << "the dog sank into or left the floor";
  }
};

TEST(PursuersScenario, DogWakesChasesBitesAndKillsThenTheStageRestarts) {
  Sandbox sb("dog_kill", "1.0 hold D\n12.0 quit\n");
  REQUIRE_PLAYABLE(sb);
  sb.place(kLedgeStart + 2, kLedgeTop + 0.15f);  // on the ledge, walking toward the dog
  ASSERT_TRUE(sb.dogAi()->passivo);
  DogPose pose;
  pose.start(*sb.dog());
  const float dogX0 = sb.dog()->position().x;
  double wake = sb.until(4, [&] { return !sb.dogAi()->passivo; });
  ASSERT_GE(wake, 0) << "the dog never woke";
  EXPECT_FALSE(sb.dog()->get<te::RigidBody>()->kinematic());
  bool bit = false;
  double kill = sb.until(4, [&] {
    pose.see(*sb.dog());
    bit = bit || sb.dogAi()->ataque;
    return !Jogador::vivo;
  });
  ASSERT_GE(kill, 0) << "the dog never killed";
  EXPECT_TRUE(bit) << "the dog killed without biting";
  // It ran at him and caught him off the ledge, within its kill reach.
  EXPECT_LT(sb.dog()->position().x, dogX0 - 3);
  EXPECT_LT(sb.player()->position().y, kLedgeTop);
  EXPECT_LE(te::distance(sb.dog()->position(), sb.player()->position()), IaCachorro::kKillReach);
  pose.expectUpright();
  // The stage scene comes back 3.5 s after the death, with the player alive.
  double back = sb.until(5, [&] { return sb.world().scenes().currentName() == "1"; });
  ASSERT_GE(back, 0);
  EXPECT_NEAR(back, 3.5, 0.2);
  sb.seconds(0.2);
  EXPECT_TRUE(Jogador::vivo);
  ASSERT_TRUE(sb.dogAi());
  EXPECT_TRUE(sb.dogAi()->passivo);
}

TEST(PursuersScenario, PlayerOnTheLedgeIsSafeAndTheDogWhimpersAtTheMarker) {
  // Walk to the end of the ledge (the dog wakes), stop there.
  Sandbox sb("dog_ledge", "1.0 hold D\n2.0 release D\n12.0 quit\n");
  REQUIRE_PLAYABLE(sb);
  sb.place(kLedgeStart + 2, kLedgeTop + 0.15f);
  DogPose pose;
  pose.start(*sb.dog());
  double wake = sb.until(3, [&] { return !sb.dogAi()->passivo; });
  ASSERT_GE(wake, 0) << "the dog never woke";
  double stop = sb.until(4, [&] {
    pose.see(*sb.dog());
    return sb.dogAi()->para;
  });
  ASSERT_GE(stop, 0) << "the dog never stopped";
  sb.seconds(3);
  pose.see(*sb.dog());
  EXPECT_TRUE(Jogador::vivo);
  EXPECT_TRUE(sb.dogAi()->para);
  EXPECT_TRUE(sb.dog()->child("schora")->activeSelf());
  // It stands where its stop ray first met the marker, clear of the ledge.
  te::Object* marker = sb.world().find("PursuerArea/ParaCachorro");
  float gap = sb.dog()->position().x - marker->position().x;
  EXPECT_GT(gap, 3.5f);
  EXPECT_LE(gap, sb.dogAi()->distancia + 0.2f);
  EXPECT_GT(te::distance(sb.dog()->position(), sb.player()->position()), IaCachorro::kKillReach);
  EXPECT_GT(sb.player()->position().y, kLedgeTop);
  pose.expectUpright();
}

TEST(PursuersScenario, PlayerClimbsBackOntoTheLedgeAndEscapes) {
  // Step down past the ledge's end (the dog is already running), turn back
  // and jump up again as soon as the landing lets him.
  Sandbox sb("dog_escape",
             "1.0 hold D\n2.45 release D\n2.45 hold A\n"
             "2.9 press Space\n3.0 press Space\n3.1 press Space\n3.2 press Space\n3.3 press Space\n"
             "3.6 release A\n12.0 quit\n");
  REQUIRE_PLAYABLE(sb);
  sb.place(kLedgeStart + 2, kLedgeTop + 0.15f);
  DogPose pose;
  pose.start(*sb.dog());
  float lowest = sb.player()->position().y;
  double woke = -1;
  for (int i = 0; i < 7 * 60; ++i) {
    sb.frame();
    pose.see(*sb.dog());
    lowest = std::min(lowest, sb.player()->position().y);
    if (woke < 0 && !sb.dogAi()->passivo) woke = i / 60.0;
  }
  ASSERT_GE(woke, 0) << "the dog never woke";
  EXPECT_LT(lowest, 0.2f) << "the player never stood on the floor";
  EXPECT_TRUE(Jogador::vivo);
  EXPECT_TRUE(sb.dogAi()->para);
  EXPECT_TRUE(sb.dog()->child("schora")->activeSelf());
  EXPECT_GT(sb.player()->position().y, kLedgeTop);
  pose.expectUpright();
}

using testutil::traceValue;

std::string traceScene(const std::string& line) {
  size_t at = line.find("\"scene\":\"");
  if (at == std::string::npos) return "";
  at += 9;
  return line.substr(at, line.find('"', at) - at);
}

// The trace of the bite script: the dog starts running, the player's death
// follows within a few seconds, and 3.5 s later scene "1" is back with the
// player alive.
TEST(PursuersScenario, BiteScriptTraceShowsTheDeathAndTheRestart) {
  auto dir = testutil::scratchDir("pursuers_trace");
  Options o;
  o.headless = true;
  o.scene = "Sandbox";
  o.script = std::string(TRESSIDOR_TEST_DATA) + "/pursuers_dog_bite.script";
  o.trace = (dir / "trace.jsonl").string();
  o.dataDir = (dir / "data").string();
  o.watch = {"PursuerArea/Dog/corpo"};
  {
    Sandbox sb("trace_probe", "");
    REQUIRE_PLAYABLE(sb);
  }
  auto session = std::make_unique<Session>(o);
  testutil::sandboxAsStageOne(*session);
  std::string error;
  int status = 0;
  ASSERT_TRUE(session->start(error, status)) << error;
  // At the start of the area, where the script expects him.
  session->world().findWithTag("jogador")->setPosition(te::Vec3(kArea, 0.15f, 0));
  while (!session->shouldStop()) session->step(1.0f / 60);
  session.reset();

  std::ifstream in(o.trace);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_GT(lines.size(), 600u);
  double dogX0 = traceValue(lines.front(), "PursuerArea/Dog/corpo\":{\"position", 0);
  double wake = -1, death = -1, back = -1;
  bool overLedge = false;
  for (const auto& l : lines) {
    double t = traceValue(l, "time");
    if (wake < 0 && traceValue(l, "player", 1) > kLedgeTop) overLedge = true;
    if (wake < 0 && traceScene(l) == "Sandbox") {
      double x = traceValue(l, "PursuerArea/Dog/corpo\":{\"position", 0);
      if (std::fabs(x - dogX0) > 0.05) wake = t;
    }
    if (death < 0 && traceValue(l, "Jogador.vivo") == 0) death = t;
    if (death >= 0 && back < 0 && traceScene(l) == "1") back = t;
  }
  ASSERT_GE(wake, 0) << "the dog never ran";
  EXPECT_TRUE(overLedge) << "the player never got onto the ledge";
  ASSERT_GE(death, 0) << "the player never died";
  EXPECT_LT(death - wake, 4.0);
  ASSERT_GE(back, 0) << "the stage never came back";
  EXPECT_NEAR(back - death, 3.5, 0.1);
  bool aliveAfter = false;
  for (const auto& l : lines)
    if (traceValue(l, "time") > back + 0.2 && traceScene(l) == "1") {
      aliveAfter = traceValue(l, "Jogador.vivo") == 1;
      break;
    }
  EXPECT_TRUE(aliveAfter);
  std::filesystem::remove_all(dir);
}

// The human walks to his spot; the player walks at him; he meets him at his
// strike point and kills him half a second into the strike or seizure.
void humanCatches(bool seize) {
  Sandbox sb(seize ? "human_seize" : "human_strike", "4.0 hold D\n14.0 quit\n");
  REQUIRE_PLAYABLE(sb);
  sb.manAi()->pegavel = seize;
  sb.place(kArea + 25, 0.15f);
  // By the time the player sets off the human stands at his spot.
  sb.seconds(3.0);
  EXPECT_LT(te::distance(sb.man()->position(), sb.manAi()->segue->position()), 0.4f);
  double kill = sb.until(6, [&] { return !Jogador::vivo; });
  ASSERT_GE(kill, 0) << "the human never caught the player";
  // A seizing human holds on (still awake); a striking one stands down.
  EXPECT_EQ(sb.manAi()->passivo, !seize);
  EXPECT_LT(te::distance(sb.man()->position(), sb.manAi()->posacerto->position()), sb.manAi()->distpega + 0.01f);
  te::ClipAnimation* clips = sb.manAi()->filho->get<te::ClipAnimation>();
  if (seize) {
    EXPECT_FALSE(sb.man()->child("scabeca")->activeSelf());
    // Held: pulled in and crouched over.
    sb.seconds(1.0);
    EXPECT_LT(te::distance(sb.man()->position(), sb.player()->position()), 0.3f);
    EXPECT_TRUE(clips->isPlaying("VilaoAgaixa"));
  } else {
    EXPECT_TRUE(sb.man()->child("scabeca")->activeSelf());
    EXPECT_TRUE(clips->isPlaying("Golpe"));
    sb.seconds(0.5);
    EXPECT_TRUE(sb.manAi()->para);
  }
}

TEST(PursuersScenario, HumanStrikesThePlayerAtHisStrikePoint) { humanCatches(false); }
TEST(PursuersScenario, HumanSeizesAndPullsTheDeadPlayer) { humanCatches(true); }

}  // namespace

namespace {

// The whole sandbox lane walked from its start (the sandbox standing in for
// stage "1") until the dog wakes, takes the player, and the stage restarts at
// the last checkpoint passed on the way, the one before the pursuers.
TEST(PursuersScenario, AWalkFromTheStartEndsAtTheDogAndTheStageRestarts) {
  std::ifstream in(std::string(TRESSIDOR_TEST_DATA) + "/sandbox_walk_to_dog.script");
  std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  testutil::ScenarioRun run("pursuers_walk", script, "Sandbox");
  ASSERT_TRUE(run.started());
  te::Object* dog = run.world().find("PursuerArea/Dog/corpo");
  ASSERT_NE(dog, nullptr);
  const float lying = dog->position().x;
  double woke = run.until(60, [&] { return std::abs(dog->position().x - lying) > 1e-3f; });
  ASSERT_GT(woke, 0) << "the walk reaches the dog and wakes it";
  double died = run.until(6, [] { return !Jogador::vivo; });
  ASSERT_GE(died, 0) << "the dog takes the player within a few seconds of waking";
  const int loads = run.world().scenes().loadsPerformed();
  double reloaded = run.until(4, [&] { return run.world().scenes().loadsPerformed() > loads; });
  EXPECT_NEAR(reloaded, 3.5, 0.05);
  EXPECT_EQ(run.world().scenes().currentName(), "1");
  run.frame();
  EXPECT_TRUE(Jogador::vivo);
  EXPECT_EQ(Salvar::isave, 3);
  EXPECT_NEAR(run.player()->position().x, run.world().find("Checkpoints/save3")->position().x, 0.5);
}

}  // namespace
