// The monkey soak's checks and its play: a world gone wrong is named, the
// same seed plays the same game, and a stretch of random play on the
// sandbox ends with nothing broken.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "app/live_counts.h"
#include "app/monkey.h"
#include "engine/physics/physics.h"
#include "engine/scene/registry.h"
#include "scenario.h"

namespace {

// The pointer leads into the live shared state, so writing through it changes the game. The kind
// is tested before the cast because the stored pointer carries no type. Null when there is no
// float field.
float* firstSharedFloat() {
  for (const auto& f : te::SharedState::global().fields())
    if (f.kind == te::SharedState::Kind::Float) return static_cast<float*>(f.ptr);
  return nullptr;
}

TEST(MonkeyChecks, NameWhatIsNotFiniteAndAPlayerOutOfTheWorld) {
  using Run = testutil::ScenarioRun;
  using B = tressidor::WorldBounds;
  // An empty text in the last column means the check must stay silent after the harm, as for
  // "none" and "dead and falling".
  const struct {
    const char* name;
    std::function<void(Run&, const B&)> harm;
    const char* says;
  } cases[] = {
      {"none", [](Run&, const B&) {}, ""},
      {"position", [](Run& r, const B&) { r.world().find("Base/Ground")->setPosition(te::Vec3(NAN, 0, 0)); },
       "object 'Base/Ground' is at (nan"},
      {"shared float", [](Run&, const B&) { *firstSharedFloat() = NAN; }, "is not finite"},
      {"below the stage", [](Run& r, const B& b) { r.player()->setPosition(te::Vec3(10, b.lo.y - B::kFallMargin - 1, 0)); },
       "the living player fell below the stage"},
      {"past the end", [](Run& r, const B& b) { r.player()->setPosition(te::Vec3(b.hi.x + B::kEndMargin + 1, 1, 0)); },
       "the living player left the ends of the stage"},
      {"off the lane", [](Run& r, const B&) { r.player()->setPosition(te::Vec3(10, 1, 3)); },
       "the living player left the lane"},
      {"dead and falling",
       [](Run& r, const B&) {
         *static_cast<bool*>(te::SharedState::global().find("Jogador.vivo")->ptr) = false;
         // Far below any limit, yet not reported, since the position rules apply to a living
         // player only.
         r.player()->setPosition(te::Vec3(10, -1000, 0));
       },
       ""},
  };
  // The "shared float" case writes through this pointer without asking again.
  ASSERT_NE(firstSharedFloat(), nullptr);
  for (const auto& c : cases) {
    Run run(std::string("monkey_case_") + c.name, "");
    ASSERT_TRUE(run.started());
    tressidor::Monkey monkey(run.world(), {});
    run.seconds(0.2);
    // The world must pass before it is harmed, so what is said afterwards comes from the harm.
    ASSERT_EQ(monkey.check(), "") << c.name;
    // Measured before the harm, so the cases can place the player just one unit past a limit.
    tressidor::WorldBounds b = tressidor::solidBounds(run.world());
    ASSERT_TRUE(b.any);
    c.harm(run, b);
    std::string said = monkey.check();
    if (*c.says) EXPECT_NE(said.find(c.says), std::string::npos) << c.name << ": " << said;
    else EXPECT_EQ(said, "") << c.name;
    // The shared state outlives the run. Without the reset, a NaN or a dead player would carry
    // over into the next case.
    te::resetSharedState();
  }
}

// A short soak: what CI runs for minutes, in seconds of game time.
tressidor::LiveCounts soak(uint64_t seed, double seconds, std::string& failure, long& deaths, int& loads,
                           std::string& trace) {
  testutil::ScenarioRun run("monkey_soak_" + std::to_string(seed), "");
  tressidor::MonkeySettings s;
  s.seed = seed;
  s.deathEvery = 20;
  s.sceneChangeEvery = 30;
  s.scenes = {"Sandbox", "1"};
  tressidor::Monkey monkey(run.world(), s);
  run.world().setInputBackend(&monkey);
  int frames = int(seconds * 60);
  // Ends at the first failure, so the message names the first thing that broke.
  for (int i = 0; i < frames && failure.empty(); ++i) {
    run.frame();
    failure = monkey.check();
    // Random play can ask to quit; the request is dropped so the soak goes on for its full length.
    run.world().app().quitRequested = false;
    // One line every 600 frames, or 10 s of game time: 240 s give 24 lines to compare.
    if (i % 600 == 0) trace += run.session().traceLine() + "\n";
  }
  deaths = monkey.deaths();
  loads = run.world().scenes().loadsPerformed();
  return tressidor::liveCounts(run.world());
}

// Two runs in one process must agree in trace, deaths, loads and live counts, so state left over
// from the first would show up as a difference.
TEST(MonkeySoak, TheSameSeedPlaysTheSameGameAndNothingBreaks) {
  std::string f1, f2, t1, t2;
  long d1 = 0, d2 = 0;
  int l1 = 0, l2 = 0;
  tressidor::LiveCounts c1 = soak(7, 240, f1, d1, l1, t1);
  EXPECT_EQ(f1, "");
  EXPECT_GT(d1, 3) << "deaths and restarts are part of the play";
  EXPECT_GT(l1, 5);
  tressidor::LiveCounts c2 = soak(7, 240, f2, d2, l2, t2);
  EXPECT_EQ(t1, t2) << "the same seed must give the same game";
  EXPECT_EQ(d1, d2);
  EXPECT_EQ(l1, l2);
  EXPECT_EQ(c1, c2);
}

}  // namespace
