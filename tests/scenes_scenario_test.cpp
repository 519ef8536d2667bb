// The scene chain on the real scenes, headless, as launches of the game:
// intro, stage "1" under the title menu, a checkpoint, a death and the
// restart there, the next launch resuming at it, the progress deleted, the
// intro resuming in stage 3, and the credits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/session.h"
#include "engine/platform/preferences.h"
#include "engine/ui/ui.h"
#include "game/player/jogador.h"
#include "game/progress/salvar.h"
#include "game/scenes/naoapaga.h"
#include "game/ui/pausa.h"
#include "scenario.h"

using namespace tressidor;
namespace fs = std::filesystem;

namespace {

constexpr const char* kStorePage = "https://play.google.com/store/apps/details?id=com.Pimbrook.Tressidor";

// One launch of the game on the data folder `data` (kept between launches).
// The chain runs through the sandbox as stage "1": its markers stand a few
// steps apart, where these launches expect them.
class Launch : public testutil::Launch {
 public:
  // An empty `scene` starts at the intro, while a name such as "Creditos" opens that scene at
  // once. The base class gets `data` itself, not a scratch copy, so two launches given the same
  // folder share their stored progress.
  Launch(const fs::path& data, const std::string& script, const std::string& scene = "",
         std::optional<te::Language> lang = std::nullopt)
      : testutil::Launch(data, options(scene, lang), script, testutil::sandboxAsStageOne) {}
  // Static because the constructor calls it to build the base class's argument, before this object
  // exists.
  static Options options(const std::string& scene, std::optional<te::Language> lang) {
    Options o;
    o.scene = scene;
    o.lang = lang;
    return o;
  }
  // The result is dereferenced unchecked, here and in the two lookups below, so call them only
  // once a scene holding these objects is loaded.
  bool menuUp() { return find("StageUi/menuobj")->activeSelf(); }
  float playerX() { return world().findWithTag("jogador")->position().x; }
  float markerX(int n) { return find("Checkpoints/save" + std::to_string(n))->position().x; }
  // Steps up to `limit` seconds at 60 frames each, rounded, so 1.5 gives 90 frames. A condition
  // that already holds runs no frame, and the last check after the loop counts one met on the
  // final frame. `done` is called again for the result, so it must not change anything.
  template <class F>
  bool until(double limit, F done) {
    for (int i = 0; i < int(limit * 60 + 0.5) && !done(); ++i) frame();
    return done();
  }
};

// Opens the store afresh on each call, so the checks see what has reached the disk and not the
// game's static fields.
int32_t stored(const fs::path& data, const std::string& key) {
  return te::FilePreferences((data / "preferences").string()).getInt(key);
}

// The start button of the title menu, in the middle of a 1280 x 720 screen.
constexpr const char* kClickStart = "5 click 640 290\n";

// Each launch has its own block, so the first session is destroyed before the second opens the
// same data folder.
TEST(SceneFlowScenario, ACheckpointSurvivesADeathAndTheNextLaunch) {
  fs::path dir = testutil::scratchDir("flow_resume");
  fs::path data = dir / "data";
  {
    Launch game(data, std::string(kClickStart) + "5.3 hold D\n7.5 release D\n");
    EXPECT_EQ(game.scene(), "Intro");
    ASSERT_TRUE(game.until(5, [&] { return game.scene() == "1"; }));
    EXPECT_GT(game.session().secondsRun(), 3.0) << "the intro is shown for a few seconds";
    game.frame();
    EXPECT_TRUE(game.menuUp());
    EXPECT_NEAR(game.playerX(), 0, 0.05f) << "an empty store starts at the scene's own start point";
    EXPECT_EQ(Naoapaga::i, 0);
    EXPECT_EQ(stored(data, "i"), 0);

    // The click comes 5 s into the launch and this waits 1.5 s, so the stage must not have come up
    // before about 3.5 s.
    ASSERT_TRUE(game.until(1.5, [] { return Naoapaga::i == 1; })) << "the start button is clicked";
    EXPECT_EQ(stored(data, "i"), 1);
    ASSERT_TRUE(game.until(0.5, [&] { return !game.menuUp(); }));

    ASSERT_TRUE(game.until(3, [] { return Salvar::isave == 1; })) << "walking right reaches the first marker";
    EXPECT_EQ(stored(data, "isave"), 1);

    Jogador::vivo = false;  // what every lethal cause does
    // The restart loads "1" again, so the scene name cannot show it. The load count, taken before
    // another frame runs, can.
    int loads = game.world().scenes().loadsPerformed();
    ASSERT_TRUE(game.until(4, [&] { return game.world().scenes().loadsPerformed() > loads; }));
    EXPECT_EQ(game.scene(), "1");
    // Looks at each frame for half a second, so a menu that flashes up for a single frame fails
    // too.
    for (int f = 0; f < 30; ++f) {
      game.frame();
      ASSERT_FALSE(game.menuUp()) << "no title menu after a restart, frame " << f;
    }
    EXPECT_TRUE(Jogador::vivo);
    EXPECT_NEAR(game.playerX(), game.markerX(1), 0.05f);
    EXPECT_EQ(stored(data, "fazeatual1"), 0);
  }
  {
    // With an empty script no key is held, so the player is still where the stage put him when his
    // position is read.
    Launch again(data, "");
    ASSERT_TRUE(again.until(5, [&] { return again.scene() == "1"; }));
    again.frame();
    EXPECT_NEAR(again.playerX(), again.markerX(1), 0.05f) << "the next launch resumes at the checkpoint";
    EXPECT_TRUE(again.menuUp()) << "a new launch shows the title menu again";
    // The first launch left 1 here. A new launch puts "i" back to 0 but keeps "isave", hence the
    // menu over a resumed checkpoint.
    EXPECT_EQ(stored(data, "i"), 0);
  }
  fs::remove_all(dir);
}

TEST(SceneFlowScenario, DeletingTheProgressWhilePausedRestartsStage1FromItsStart) {
  fs::path dir = testutil::scratchDir("flow_delete");
  fs::path data = dir / "data";
  // The folder is made here because the store is seeded before the launch exists. The block below
  // ends the seeding object before the game opens the same file.
  fs::create_directories(data);
  {
    te::FilePreferences seed((data / "preferences").string());
    seed.setInt("i", 1);
    seed.setInt("isave", 2);
    seed.setInt("isom", 1);
  }
  // Opens stage "1" directly, without the intro. The script calls `Aviso` at 1 s and `Apaga` at
  // 1.5 s.
  Launch game(data, "1 call Salvar Salvar Aviso\n1.5 call Salvar Salvar Apaga\n", "1");
  game.seconds(0.5);
  EXPECT_NEAR(game.playerX(), game.markerX(2), 0.05f);
  Pausa::pausado = true;
  // 0.5 + 1.1 = 1.6 s, just after `Apaga` at 1.5 s. The checks below need that moment: the player
  // is marked dead but the stage has not been loaded again, which would revive him.
  game.seconds(1.1);
  EXPECT_FALSE(Pausa::pausado);
  EXPECT_FALSE(Jogador::vivo);
  EXPECT_EQ(stored(data, "isave"), 0);
  EXPECT_EQ(stored(data, "fazeatual1"), 0);
  EXPECT_EQ(stored(data, "isom"), 1) << "the settings stay";
  int loads = game.world().scenes().loadsPerformed();
  ASSERT_TRUE(game.until(4, [&] { return game.world().scenes().loadsPerformed() > loads; }));
  EXPECT_EQ(game.scene(), "1");
  game.frame();
  EXPECT_NEAR(game.playerX(), 0, 0.05f) << "the scene's own start point";
  EXPECT_EQ(Salvar::isave, 0);
  fs::remove_all(dir);
}

TEST(SceneFlowScenario, TheIntroResumesInStage3WhenThatIsStored) {
  fs::path dir = testutil::scratchDir("flow_stage3");
  fs::path data = dir / "data";
  fs::create_directories(data);
  te::FilePreferences((data / "preferences").string()).setInt("fazeatual1", 3);
  Launch game(data, "");
  // Waits for the intro to end, not for "3", so that a wrong stage shows up by name in the next
  // check instead of as a timeout.
  ASSERT_TRUE(game.until(5, [&] { return game.scene() != "Intro"; }));
  EXPECT_EQ(game.scene(), "3");
  fs::remove_all(dir);
}

TEST(SceneFlowScenario, TheCreditsRollThenRateAndExitStay) {
  fs::path dir = testutil::scratchDir("flow_credits");
  Launch game(dir / "data", "23 click 640 350\n23.5 click 640 240\n", "Creditos");
  te::Object* buttons = game.find("Tela/botoes");
  te::Object* roll = game.find("Tela/rolo");
  ASSERT_NE(buttons, nullptr);
  EXPECT_TRUE(game.find("musica")->activeInHierarchy());
  game.seconds(10);
  EXPECT_GT(roll->localPosition().y, 500.f) << "the names roll up";
  EXPECT_FALSE(buttons->activeSelf());
  // 10 + 12.2 = 22.2 s, before the first click at 23 s. The next steps end at 23.1 s, between the
  // two clicks, and at 23.6 s, after the exit click at 23.5 s.
  game.seconds(12.2);
  EXPECT_TRUE(buttons->activeSelf());
  game.seconds(0.9);
  // Comparing the whole list also requires that the page was opened exactly once.
  EXPECT_EQ(game.session().platform().openedUrls, (std::vector<std::string>{kStorePage}));
  EXPECT_FALSE(game.session().shouldStop());
  game.seconds(0.5);
  EXPECT_TRUE(game.session().shouldStop()) << "the exit button quits";
  fs::remove_all(dir);
}

// The credits speak the device's language; the names stay as they are.
TEST(SceneFlowScenario, TheCreditsInPortuguese) {
  fs::path dir = testutil::scratchDir("flow_credits_pt");
  Launch game(dir / "data", "", "Creditos", te::Language::Portuguese);
  game.seconds(0.1);
  auto text = [&](const char* path) { return game.find(path)->get<te::TextLabel>()->text; };
  EXPECT_EQ(text("Tela/rolo/linha2"), "Um jogo indie");
  EXPECT_EQ(text("Tela/rolo/linha3"), "Feito por");
  EXPECT_EQ(text("Tela/rolo/linha4"), "Pimbrook");
  EXPECT_EQ(text("Tela/rolo/linha15"), "Testes");
  EXPECT_EQ(text("Tela/botoes/obrigado"), "Obrigado por jogar") << "the hidden buttons are ready when they show";
  EXPECT_EQ(text("Tela/botoes/sair"), "Sair");
  fs::remove_all(dir);
}

// The game from the command line: a launch with no scene opens the intro,
// then stage 1 under its title menu; the start button stores "i" = 1.
TEST(SceneFlowScenario, ALaunchFromTheCommandLine) {
  fs::path dir = testutil::scratchDir("flow_cli");
  fs::path data = dir / "data", trace = dir / "t.jsonl", script = dir / "s.script";
  // The temporary stream closes at the end of this statement, so the script is on disk before the
  // command runs.
  std::ofstream(script) << kClickStart;
  std::string cmd = std::string(TRESSIDOR_BINARY) + " --headless --seconds 8 --data-dir '" + data.string() +
                    "' --trace '" + trace.string() + "' --watch menuobj --script '" + script.string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::ifstream in(trace);
  std::vector<std::string> scenes;
  double menuBeforeStart = -1, started = -1;
  for (std::string line; std::getline(in, line);) {
    // 9 is the length of `"scene":"`, so the text starts at the name, and the next line cuts it at
    // the closing quote.
    std::string scene = line.substr(line.find("\"scene\":\"") + 9);
    scene = scene.substr(0, scene.find('"'));
    if (scenes.empty() || scenes.back() != scene) scenes.push_back(scene);
    std::string watched = line.substr(line.find("\"menuobj\":"));  // null where there is none
    // Cutting at the first closing brace keeps an "active" later on the line from being taken for
    // the menu's.
    bool menu = watched.substr(0, watched.find('}')).find("\"active\":true") != std::string::npos;
    double i = testutil::traceValue(line, "Naoapaga.i");
    // The -1 start value means "not seen yet", so only the first such time is kept. If the menu
    // never shows, -1 fails the check against 3.0 below.
    if (scene == "1" && menu && i == 0 && menuBeforeStart < 0) menuBeforeStart = testutil::traceValue(line, "time");
    if (i == 1 && started < 0) started = testutil::traceValue(line, "time");
  }
  // Repeats in a row were merged while reading, so this checks the order of scenes, not how often
  // each was loaded.
  EXPECT_EQ(scenes, (std::vector<std::string>{"Intro", "1"}));
  EXPECT_GT(menuBeforeStart, 3.0);
  EXPECT_NEAR(started, 5.0, 0.05);
  EXPECT_EQ(stored(data, "i"), 1);
  fs::remove_all(dir);
}

}  // namespace
