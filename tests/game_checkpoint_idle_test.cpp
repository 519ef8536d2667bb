// A checkpoint is a safe place: a launch that resumes at it and is left alone,
// first under the title menu and then in play, keeps the player alive. The
// markers come from the stages' own checkpoint components, so a marker added
// or moved in a scene is covered as it lands.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/preferences.h"
#include "game/player/jogador.h"
#include "game/progress/salvar.h"
#include "game/scenes/naoapaga.h"
#include "scenario.h"

using namespace tressidor;

namespace {

struct Checkpoint {
  std::string scene;  // the stage a launch resumes: "1", or "3"
  int resume;         // its "fazeatual1"
  int n;              // the "isave" that puts the player on it
  te::Vec3 at;
};

Salvar* checkpointsOf(te::World& w) {
  for (auto& o : w.objects())
    if (auto* s = o->get<Salvar>()) return s;
  return nullptr;
}

// Every place a launch can put the player: stage 1's markers, and all of stage
// 3's (its markers 1 to 9 are where a stage-1 checkpoint carried over begins;
// several share one place, which is tried once).
std::vector<Checkpoint> allCheckpoints(const std::filesystem::path& dir) {
  std::vector<Checkpoint> all;
  for (auto [scene, resume] : {std::pair<const char*, int>{"1", 0}, {"3", 3}}) {
    tressidor::Options o;
    o.scene = scene;
    testutil::Launch l(dir / (std::string("look") + scene), o, "");
    l.seconds(0.1);
    Salvar* s = checkpointsOf(l.world());
    EXPECT_NE(s, nullptr) << "stage " << scene << " has no checkpoints";
    if (!s) continue;
    size_t first = all.size();
    for (int n : Salvar::kPlayOrder) {
      if (!s->cena3 && !Salvar::stage1Marker(n)) continue;
      te::Object* m = s->marker(n);
      if (!m) continue;
      bool seen = false;
      for (size_t i = first; i < all.size(); ++i) seen = seen || te::distance(all[i].at, m->position()) < 0.01f;
      if (!seen) all.push_back({scene, resume, n, m->position()});
    }
  }
  return all;
}

// The intro's time, and how long the player stands idle in each phase.
constexpr double kIntro = 5, kIdle = 20;

// The checkpoints are tried in a few shards that run side by side (each a
// whole minute of play per checkpoint); shard k takes every kShards-th one.
constexpr int kShards = 4;
class CheckpointIdle : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(CheckpointIdle, EveryCheckpointIsSafeUnderTheTitleMenuAndInPlay) {
  auto dir = testutil::scratchDir("checkpoint_idle_" + std::to_string(GetParam()));
  const std::vector<Checkpoint> all = allCheckpoints(dir);
  EXPECT_GE(all.size(), size_t(9)) << "stage 1's markers were not found";
  for (size_t i = size_t(GetParam()); i < all.size(); i += kShards) {
    const Checkpoint& c = all[i];
    const std::string what = "checkpoint " + std::to_string(c.n) + " of stage " + c.scene;
    const auto data = dir / ("data" + c.scene + "_" + std::to_string(c.n));
    std::filesystem::create_directories(data);
    {
      te::FilePreferences p((data / "preferences").string());
      p.setInt("isave", c.n);
      p.setInt("fazeatual1", c.resume);
    }
    testutil::Launch l(data, tressidor::Options{}, "");  // a plain launch: the intro, then the stage
    l.seconds(kIntro);
    ASSERT_EQ(l.scene(), c.scene) << what << ": the launch went elsewhere";
    ASSERT_EQ(Naoapaga::i, 0) << what << ": the title menu is not up";
    // 20 s with the title menu up, then start and 20 s more without a touch.
    const char* phase = "under the title menu";
    double t = 0;
    bool dead = false;
    for (; t < 2 * kIdle && !dead; t += 1.0 / 60) {
      if (t >= kIdle && Naoapaga::i == 0) {
        for (auto& o : l.world().objects())
          if (auto* menu = o->get<Naoapaga>()) menu->Inicia();
        phase = "in play";
      }
      l.frame();
      dead = !Jogador::vivo;
    }
    if (dead) {
      ADD_FAILURE() << what << ", " << phase << ": dead after " << t << " s idle";
      continue;
    }
    EXPECT_EQ(Naoapaga::i, 1) << what << ": the stage was never started";
    EXPECT_LT(te::distance(l.player()->position(), c.at), 1.f) << what << ": the player was moved away";
  }
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Shard, CheckpointIdle, ::testing::Range(0, kShards));
