// A world that catches what falls: the player who falls out of a stage (or
// the sandbox), off the far end of the lane or pressed through the ground,
// dies in the lethal zone below it and the stage starts again; a fall never
// soft-locks.
#include <gtest/gtest.h>

#include "app/monkey.h"
#include "scenario.h"

namespace {

bool alive() { return *static_cast<bool*>(te::SharedState::global().find("Jogador.vivo")->ptr); }

class StageFalls : public ::testing::TestWithParam<std::string> {};

TEST_P(StageFalls, AFallOutOfTheLaneKillsAndTheStageStartsAgain) {
  // Past the far end of every solid collider, and under the ground in the
  // middle of the lane (where a descending elevator once pressed him).
  const struct {
    const char* name;
    bool pastTheEnd;
    te::Vec3 from;
  } cases[] = {
      {"off the far end", true, {3, 1, 0}},
      {"through the ground", false, {95, -2, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testutil::ScenarioRun run(std::string("falls_") + GetParam() + (c.pastTheEnd ? "_end" : "_ground"), "", GetParam());
    ASSERT_TRUE(run.started());
    run.seconds(0.5);
    ASSERT_TRUE(alive());
    te::Vec3 start = run.player()->position();
    int loads = run.world().scenes().loadsPerformed();
    te::Vec3 from = c.from;
    if (c.pastTheEnd) from.x += tressidor::solidBounds(run.world()).hi.x;
    run.player()->setPosition(from);
    double died = run.until(3, [] { return !alive(); });
    ASSERT_GE(died, 0) << "still alive at " << run.player()->position().y;
    // Caught before the soak would call him out of the world.
    tressidor::WorldBounds bounds = tressidor::solidBounds(run.world());
    EXPECT_GT(run.player()->position().y, bounds.lo.y - tressidor::WorldBounds::kFallMargin);
    double back = run.until(5, [&] { return run.world().scenes().loadsPerformed() > loads; });
    ASSERT_GE(back, 0) << "the stage did not start again";
    run.seconds(0.5);
    EXPECT_TRUE(alive());
    EXPECT_NEAR(run.player()->position().x, start.x, 0.5);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryStage, StageFalls, ::testing::Values("Sandbox", "1", "3"),
                         [](const auto& info) { return info.param == "Sandbox" ? std::string("Sandbox") : "Stage" + info.param; });

}  // namespace
