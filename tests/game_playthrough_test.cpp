// The whole game as tests/data/playthrough.script plays it, from a fresh
// launch to the credits: the intro, stage 1 through its title menu, the
// truck, stage 3 and the credits, every checkpoint of both stages, no death.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/player/jogador.h"
#include "game/progress/salvar.h"
#include "game/scenes/naoapaga.h"
#include "scenario.h"

using namespace tressidor;

namespace {

// The marker numbers the current scene's checkpoints component has, in play order.
std::vector<int> markersOf(te::World& w) {
  std::vector<int> numbers;
  for (auto& o : w.objects())
    if (Salvar* s = o->get<Salvar>()) {
      for (int n : Salvar::kPlayOrder)
        if (s->marker(n) && (s->cena3 ? Salvar::stage3Marker(n) : Salvar::stage1Marker(n))) numbers.push_back(n);
      break;
    }
  return numbers;
}

}  // namespace

TEST(Playthrough, FromAFreshLaunchToTheCredits) {
  Options o;  // no scene: the launch opens the intro
  o.script = std::string(TRESSIDOR_TEST_DATA) + "/playthrough.script";
  testutil::ScenarioRun run("playthrough", o, "");
  ASSERT_TRUE(run.started());
  te::World& w = run.world();

  std::vector<std::string> scenes;
  std::vector<int> taken, expected;
  std::string died;
  bool menuDismissedInStage1 = false;
  double t = 0;
  const double kLimit = 30 * 60;
  while (t < kLimit && !run.session().shouldStop()) {
    run.frame();
    t += 1.0 / 60;
    const std::string& scene = w.scenes().currentName();
    if (scenes.empty() || scenes.back() != scene) {
      scenes.push_back(scene);
      if (scene == "1" || scene == "3") {
        std::vector<int> m = markersOf(w);
        expected.insert(expected.end(), m.begin(), m.end());
      }
    }
    if (scene == "1" && Naoapaga::i == 1) menuDismissedInStage1 = true;
    if ((taken.empty() && Salvar::isave != 0) || (!taken.empty() && Salvar::isave != taken.back()))
      taken.push_back(Salvar::isave);
    // The van at stage 1's end counts as a death; nothing else may. (Until
    // the player of a new scene has started, the flag is the last scene's.)
    te::Object* p = w.findWithTag("jogador");
    Jogador* j = p ? p->get<Jogador>() : nullptr;
    if (died.empty() && j && j->started() && !Jogador::vivo && !j->final1)
      died = scene + " at x " + std::to_string(p->position().x);
  }
  EXPECT_EQ(scenes, (std::vector<std::string>{"Intro", "1", "2", "3", "Creditos"}));
  EXPECT_TRUE(menuDismissedInStage1) << "through the title menu";
  EXPECT_EQ(died, "") << "a death";
  EXPECT_EQ(taken, expected) << "every checkpoint of both stages, in order";
  EXPECT_EQ(taken.size(), 27u);
  EXPECT_EQ(run.session().prefs().getInt("isave"), 16);
  EXPECT_EQ(run.session().prefs().getInt("fazeatual1"), 3);
  EXPECT_LT(t, kLimit) << "the script quits in the credits";
}
