// Quitting and launching again: where the next launch resumes after the
// truck, after a stage-3 checkpoint, and after a death in stage 3. Each case
// runs two sessions on one data folder, the second a plain launch (intro).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/session.h"
#include "engine/platform/preferences.h"
#include "game/player/jogador.h"
#include "game/progress/salvar.h"
#include "scenario.h"

using namespace tressidor;

namespace {

// One run of the game on the data folder `data`, headless; `scene` empty is a
// plain launch. Ending the run is quitting: the store is written through.
struct Launch : testutil::Launch {
  explicit Launch(const std::filesystem::path& data, const std::string& scene = "", const std::string& script = "")
      : testutil::Launch(data, testutil::sceneOptions(scene), script) {}
  // The scene's checkpoints component, if it has one.
  Salvar* checkpoints() {
    for (auto& o : world().objects())
      if (auto* s = o->get<Salvar>()) return s;
    return nullptr;
  }
  // Where the scene's checkpoints component keeps marker n.
  te::Vec3 marker(int n) {
    if (Salvar* s = checkpoints(); s && s->marker(n)) return s->marker(n)->position();
    ADD_FAILURE() << "no marker " << n << " in scene " << scene();
    return te::Vec3(0.f);
  }
};

struct Stored {
  int isave, fazeatual1;
};
Stored stored(const std::filesystem::path& data) {
  te::FilePreferences p((data / "preferences").string());
  return {p.getInt("isave"), p.getInt("fazeatual1")};
}
void store(const std::filesystem::path& data, Stored s) {
  std::filesystem::create_directories(data);
  te::FilePreferences p((data / "preferences").string());
  p.setInt("isave", s.isave);
  p.setInt("fazeatual1", s.fazeatual1);
}

// The intro shows for 4 s, then loads the stored stage; the title menu is up
// there until start is pressed, which a position check does not need.
constexpr double kIntro = 5;

}  // namespace

TEST(Resume, AfterAStage3CheckpointTheLaunchResumesInStage3AtThatMarker) {
  auto dir = testutil::scratchDir("resume_checkpoint");
  const auto data = dir / "data";
  store(data, {3, 0});  // came from stage 1's third checkpoint
  {
    // Up, then walk over the embankment to checkpoint 10 and quit there.
    Launch r(data, "3", "0.1 click 640 290\n5.2 hold D\n7.5 press Space\n9.8 hold W\n12.5 release W\n");
    r.seconds(16.5);
    ASSERT_EQ(r.scene(), "3");
    ASSERT_EQ(Salvar::isave, 10) << "x " << r.player()->position().x;
  }
  EXPECT_EQ(stored(data).isave, 10);
  EXPECT_EQ(stored(data).fazeatual1, 3);
  Launch again(data);
  again.seconds(kIntro);
  ASSERT_EQ(again.scene(), "3");
  EXPECT_LT(te::distance(again.player()->position(), again.marker(10)), 0.2f);
  EXPECT_FALSE(Jogador::levantar) << "on his feet at a checkpoint away from the roadside";
  std::filesystem::remove_all(dir);
}

// Checkpoint 12 lies up on the walkway over the kennel: a launch puts him
// there on his feet, and he stays up there until he walks on.
TEST(Resume, TheLastStage3CheckpointResumesOnTheWalkwayAboveTheKennel) {
  auto dir = testutil::scratchDir("resume_walkway");
  const auto data = dir / "data";
  store(data, {12, 3});
  Launch again(data);
  again.seconds(kIntro + 1);
  ASSERT_EQ(again.scene(), "3");
  EXPECT_LT(te::distance(again.player()->position(), again.marker(12)), 0.2f);
  EXPECT_GT(again.player()->position().y, 1.4f) << "on the walkway, not under it";
  EXPECT_FALSE(Jogador::levantar);
  EXPECT_TRUE(Jogador::vivo);
  std::filesystem::remove_all(dir);
}

// The canal's, the pump house yard's, the quay's and the river bank's checkpoints: a
// launch puts him on each, on his feet, at its own height (the canal floor
// lies 3 below the bank), and alive after a few seconds left alone.
TEST(Resume, TheLaterStage3CheckpointsResumeAtTheirMarkers) {
  struct Case {
    int n;
    float yBelow, yAbove;  // the height he stands at
  };
  const Case cases[] = {{13, -3.f, -2.5f}, {14, 0.f, 0.5f}, {15, 0.f, 0.5f}, {16, 0.f, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    auto dir = testutil::scratchDir("resume_later_" + std::to_string(c.n));
    const auto data = dir / "data";
    store(data, {c.n, 3});
    {
      Launch again(data);
      again.seconds(kIntro + 3);
      ASSERT_EQ(again.scene(), "3");
      EXPECT_LT(te::distance(again.player()->position(), again.marker(c.n)), 0.2f);
      EXPECT_GT(again.player()->position().y, c.yBelow);
      EXPECT_LT(again.player()->position().y, c.yAbove);
      EXPECT_FALSE(Jogador::levantar);
      EXPECT_TRUE(Jogador::vivo);
    }
    EXPECT_EQ(stored(data).isave, c.n) << "and it stays the stored checkpoint";
    std::filesystem::remove_all(dir);
  }
}

// Scene "2", or stage 3 before its first checkpoint and first death, has not
// stored the new stage: the next launch goes back to stage 1's checkpoint.
TEST(Resume, QuittingInTheCutSceneOrEarlyInStage3ResumesInStage1) {
  for (double quitAt : {6.0, 16.0}) {  // in "2"; in "3" before checkpoint 10
    auto dir = testutil::scratchDir("resume_early");
    const auto data = dir / "data";
    store(data, {3, 0});
    {
      Launch r(data, "2", "12.5 click 640 290\n");
      r.seconds(quitAt);
      ASSERT_EQ(r.scene(), quitAt < 12 ? "2" : "3");
    }
    EXPECT_EQ(stored(data).fazeatual1, 0) << quitAt;
    EXPECT_EQ(stored(data).isave, 3) << quitAt;
    Launch again(data);
    again.seconds(kIntro);
    ASSERT_EQ(again.scene(), "1") << quitAt;
    EXPECT_LT(te::distance(again.player()->position(), again.marker(3)), 0.3f) << quitAt;
    std::filesystem::remove_all(dir);
  }
}

// A death stores stage 3: the next launch is stage 3 again, at the roadside
// place of the stage-1 checkpoint, where he gets up once more.
TEST(Resume, ADeathInStage3BeforeItsMarkersResumesAtItsStartForTheStage1Checkpoint) {
  auto dir = testutil::scratchDir("resume_death");
  const auto data = dir / "data";
  store(data, {3, 0});
  {
    Launch r(data, "3");
    r.seconds(6);
    Jogador::vivo = false;  // as the pause menu's restart does
    r.seconds(4);
    ASSERT_EQ(r.scene(), "3");
    EXPECT_TRUE(Jogador::vivo);
  }
  EXPECT_EQ(stored(data).fazeatual1, 3);
  EXPECT_EQ(stored(data).isave, 3);
  Launch again(data);
  again.seconds(kIntro);
  ASSERT_EQ(again.scene(), "3");
  EXPECT_LT(te::distance(again.player()->position(), again.marker(3)), 0.2f);
  EXPECT_TRUE(Jogador::levantar);
  std::filesystem::remove_all(dir);
}
