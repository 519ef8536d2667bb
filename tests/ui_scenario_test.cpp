// The menus in a stage: pausing by the button stops time (a falling box and
// the death timer) until Continue; a restart is a death; settings changed in
// the panel hold after a restart; sound switched off stays off after resuming.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "game/player/jogador.h"
#include "game/scenes/naoapaga.h"
#include "game/ui/ajustes.h"
#include "game/ui/pausa.h"
#include "engine/ui/ui.h"
#include "scenario.h"

using namespace tressidor;
using testutil::ScenarioRun;

namespace {

// Screen points at 1280x720 of the pause button and the menus' buttons.
constexpr const char* kPauseButton = "1210 650";
// These points count y from the bottom of the screen. The window test clicks the same Continue
// button at 215 from the top, which is 720 - 505.
constexpr const char* kContinue = "640 505";
constexpr const char* kRestart = "640 400";
constexpr const char* kSettings = "640 295";
constexpr const char* kQualityToggle = "850 295";
constexpr const char* kSoundToggle = "850 195";
constexpr const char* kCloseSettings = "990 512";

// The sandbox playing stage 1 (a restart loads scene "1", which it stands
// in for), with the title menu dismissed earlier in this launch.
struct Stage : ScenarioRun {
  // The title menu is dismissed once the base has been built with the Sandbox scene, so the
  // scripted clicks meet a stage in play.
  explicit Stage(const std::string& name, const std::string& script) : ScenarioRun(name, script, "Sandbox") {
    dismissTitleMenu();
  }
  std::string scene() { return world().scenes().currentName(); }
  te::Object* find(const char* path) { return world().find(path); }
};

// Builds one script line, time first: at(1.0, "click", "640 505") gives "1.000000 click 640 505"
// and a line break. Lines are joined by plain addition, so each must end its own line.
std::string at(double t, const char* verb, const char* where) {
  return std::to_string(t) + " " + verb + " " + where + "\n";
}

}  // namespace

TEST(MenusScenario, PauseButtonStopsAFallingBoxUntilContinue) {
  Stage s("menus_pause", at(1.0, "click", kPauseButton) + at(3.0, "click", kContinue));
  ASSERT_TRUE(s.started());
  s.seconds(0.5);
  te::Object* box = nullptr;
  // The scan has no break, so with several boxes of this name the last one is used.
  for (auto& o : s.world().objects())
    if (o->name == "Caixa") box = o.get();
  ASSERT_NE(box, nullptr);
  // Lifted high at 0.5 s, so that it is still falling when the pause comes at 1.0 s. A box already
  // at rest would hold its height with or without a pause.
  box->setPosition(te::Vec3(47, 8, 0));
  s.seconds(0.6);  // the click lands at 1.0 s, the pause in the next frame
  EXPECT_TRUE(Pausa::pausado);
  EXPECT_EQ(s.world().time().timeScale, 0.f);
  EXPECT_TRUE(te::isActive(s.find("StageUi/PauseMenu/menu")));
  EXPECT_FALSE(te::isActive(s.find("StageUi/objetos"))) << "the play controls hide";
  float y = box->position().y;
  EXPECT_GT(y, 1.f) << "still in the air";
  // From about 1.1 s to 2.6 s, all within the pause. The next step runs to 3.2 s and so passes the
  // click on Continue at 3.0 s.
  s.seconds(1.5);
  EXPECT_EQ(box->position().y, y);
  s.seconds(0.6);
  EXPECT_FALSE(Pausa::pausado);
  EXPECT_EQ(s.world().time().timeScale, 1.f);
  EXPECT_TRUE(te::isActive(s.find("StageUi/objetos")));
  s.seconds(0.3);
  EXPECT_LT(box->position().y, y);
}

// The player dies at 0.5 s and the pause follows at 1.0 s, well before the 3.5 s of death are
// over. The death timer must keep its value through the pause, and the stage must not load until
// the game goes on.
TEST(MenusScenario, PausingWhileDeadHoldsTheRestart) {
  Stage s("menus_dead_pause", at(1.0, "click", kPauseButton) + at(6.0, "click", kContinue));
  ASSERT_TRUE(s.started());
  s.seconds(0.5);
  Jogador::vivo = false;
  s.seconds(0.6);
  ASSERT_TRUE(Pausa::pausado) << "the pause button lies above the death backdrop";
  EXPECT_EQ(Pausa::sorteio, 6);
  auto* jog = s.player()->get<Jogador>();
  // The timer as the pause froze it. It serves twice: to show that nothing is added during the
  // pause, and to work out how much of the 3.5 s is left afterwards.
  float dead = jog->tmorto;
  s.seconds(4.5);
  EXPECT_EQ(jog->tmorto, dead);
  // One load is the stage's own start, so a second one would mean the restart had come during the
  // pause.
  EXPECT_EQ(s.world().scenes().loadsPerformed(), 1);
  double took = s.until(5, [&] { return s.world().scenes().loadsPerformed() > 1; });
  // Resumed at 6.0 s, 0.6 s of the 3.5 s had run: the rest follows.
  EXPECT_NEAR(took, 0.5 + 3.5 - dead, 0.1);
  EXPECT_EQ(s.scene(), "1");
}

TEST(MenusScenario, RestartIsADeathAndTheStageLoadsThreeAndAHalfSecondsLater) {
  Stage s("menus_restart", at(0.5, "click", kPauseButton) + at(1.0, "click", kRestart));
  ASSERT_TRUE(s.started());
  s.seconds(0.8);
  ASSERT_TRUE(Pausa::pausado);
  // Waiting for the death itself makes the next wait start at that moment, so took measures the
  // delay from death to load and not the time before the click.
  ASSERT_GT(s.until(1, [&] { return !Jogador::vivo; }), 0);
  EXPECT_FALSE(Pausa::pausado) << "the restart resumes the game";
  double took = s.until(5, [&] { return s.world().scenes().loadsPerformed() > 1; });
  EXPECT_NEAR(took, 3.5, 0.05);
  EXPECT_EQ(s.scene(), "1");
  // The load and the revival are not checked in the same frame: the new stage gets a moment to
  // start and set the player alive again.
  s.seconds(0.1);
  EXPECT_TRUE(Jogador::vivo);
}

TEST(MenusScenario, HighQualityChosenInThePanelHoldsAfterARestart) {
  // The script spans two stages. The restart clicked at 1.7 s loads the stage about 3.5 s later,
  // near 5.2 s, so the clicks at 6.5 and 6.8 s open the settings of the newly loaded one.
  Stage s("menus_quality", at(0.5, "click", kPauseButton) + at(0.8, "click", kSettings) +
                               at(1.1, "click", kQualityToggle) + at(1.4, "click", kCloseSettings) +
                               at(1.7, "click", kRestart) + at(6.5, "click", kPauseButton) +
                               at(6.8, "click", kSettings));
  ASSERT_TRUE(s.started());
  // Between the quality click at 1.1 s and the closing click at 1.4 s, so the choice is seen to
  // apply and to be stored while the panel is still open.
  s.seconds(1.3);
  EXPECT_EQ(s.world().app().quality.level, 1);
  EXPECT_EQ(s.session().prefs().getInt("igraficos"), 1);
  ASSERT_GT(s.until(5, [&] { return s.world().scenes().loadsPerformed() > 1; }), 0);
  s.seconds(0.1);
  EXPECT_EQ(s.world().app().quality.level, 1);
  // Starts near 5.3 s, so three seconds are enough to reach the settings click at 6.8 s. The
  // lookup by path is repeated on each try and therefore finds the panel of the new stage.
  s.until(3, [&] { return te::isActive(s.find("StageUi/PauseMenu/menu/config")); });
  s.seconds(0.1);
  ASSERT_TRUE(te::isActive(s.find("StageUi/PauseMenu/menu/config")));
  EXPECT_EQ(s.find("StageUi/PauseMenu/menu/config/txtgraficos")->get<te::TextLabel>()->text, "beautiful");
  EXPECT_TRUE(te::isActive(s.find("StageUi/PauseMenu/menu/config/grafico2")));
}

TEST(MenusScenario, SoundSwitchedOffStaysOffAfterResuming) {
  Stage s("menus_sound", at(0.5, "click", kPauseButton) + at(0.8, "click", kSettings) +
                             at(1.1, "click", kSoundToggle) + at(1.4, "click", kCloseSettings) +
                             at(1.7, "click", kContinue));
  ASSERT_TRUE(s.started());
  // Checked at 0.4 s, before the pause at 0.5 s. It shows that sound was on to begin with, without
  // which the silence below would prove nothing.
  s.seconds(0.4);
  EXPECT_EQ(s.world().app().listenerVolume, 1.f);
  s.seconds(1.0);
  EXPECT_EQ(Ajustes::isom, 1);
  EXPECT_EQ(s.session().prefs().getInt("isom"), 1);
  // Now at 1.9 s, past the Continue click at 1.7 s. From here the silence can come only from the
  // choice, no longer from the pause.
  s.seconds(0.5);
  ASSERT_FALSE(Pausa::pausado);
  // Every frame is checked, because sound returning for a single frame would be missed by one
  // reading at the end.
  for (int i = 0; i < 60; ++i) {
    s.frame();
    ASSERT_EQ(s.world().app().listenerVolume, 0.f) << "frame " << i;
  }
}

TEST(MenusScenario, EscapeOpensThePauseMenuAndClosesTheTopmostPanelFirst) {
  // Three presses of the same key act on what is open: at 0.5 s it pauses, at 1.1 s it closes the
  // settings, at 1.4 s it resumes. The checks at 0.7, 1.0, 1.3 and 1.6 s each fall between two of
  // these events.
  Stage s("menus_escape", "0.5 press Escape\n0.8 click " + std::string(kSettings) +
                              "\n1.1 press Escape\n1.4 press Escape\n");
  ASSERT_TRUE(s.started());
  s.seconds(0.7);
  EXPECT_TRUE(Pausa::pausado);
  s.seconds(0.3);
  EXPECT_TRUE(te::isActive(s.find("StageUi/PauseMenu/menu/config")));
  s.seconds(0.3);
  EXPECT_TRUE(Pausa::pausado) << "the first Escape closes the settings only";
  EXPECT_FALSE(te::isActive(s.find("StageUi/PauseMenu/menu/config")));
  s.seconds(0.3);
  EXPECT_FALSE(Pausa::pausado);
}

TEST(MenusScenario, DeleteDataAsksFirstThenClosesThePauseAndRestarts) {
  const char* kDelete = "640 98";
  // The question is opened twice. The click at 1.4 s cancels it, the one at 2.0 s confirms it, so
  // one run covers both answers.
  Stage s("menus_delete", at(0.5, "click", kPauseButton) + at(0.8, "click", kSettings) + at(1.1, "click", kDelete) +
                              at(1.4, "click", "850 230") + at(1.7, "click", kDelete) + at(2.0, "click", "480 230"));
  ASSERT_TRUE(s.started());
  // A value other than 0, so that the 0 read at the end shows the deletion has happened.
  s.session().prefs().setInt("isave", 2);
  s.seconds(1.3);
  te::Object* aviso = s.find("StageUi/PauseMenu/menu/config/aviso");
  EXPECT_TRUE(te::isActive(aviso));
  s.seconds(0.3);
  EXPECT_FALSE(te::isActive(aviso)) << "cancelled";
  EXPECT_TRUE(Jogador::vivo);
  // Brings the run to about 2.2 s, just after the confirmation. Deleting ends in a restart, so the
  // pause is over and the player is dead.
  s.seconds(0.6);
  EXPECT_FALSE(Pausa::pausado);
  EXPECT_FALSE(Jogador::vivo);
  EXPECT_EQ(s.session().prefs().getInt("isave"), 0);
}

// The stage screen's bindings, in both languages: each settings toggle tapped
// twice comes back where it started (and so does what it stored), exit
// quits, and each of the seventeen texts shows in the game's language.
TEST(MenusScenario, EveryToggleComesBackExitQuitsAndEveryLabelSpeaksTheLanguage) {
  struct Label {
    const char* path;
    const char* english;
    const char* portuguese;
  };
  const Label labels[] = {
      {"StageUi/PauseMenu/menu/pausado", "Game Paused", "Jogo Pausado"},
      {"StageUi/PauseMenu/menu/continuar", "Continue", "Continuar"},
      {"StageUi/PauseMenu/menu/reiniciar", "Restart current level", "Reiniciar nível atual"},
      {"StageUi/PauseMenu/menu/configuracoes", "Settings", "Configurações"},
      {"StageUi/PauseMenu/menu/sair", "exit", "Sair"},
      {"StageUi/PauseMenu/menu/nota", "Rate this game!", "De uma nota para este jogo !"},
      {"StageUi/PauseMenu/menu/config/opcoes", "Settings", "Configurações"},
      {"StageUi/PauseMenu/menu/config/sombras", "Shadows", "Sombras"},
      {"StageUi/PauseMenu/menu/config/qualidade", "Quality", "Qualidade"},
      {"StageUi/PauseMenu/menu/config/graficos", "Graphics", "Gráficos"},
      {"StageUi/PauseMenu/menu/config/som", "Sound", "Som"},
      {"StageUi/PauseMenu/menu/config/apaga", "Delete data", "Apagar dados"},
      {"StageUi/PauseMenu/menu/config/aviso/certeza", "Are you sure you want to delete all saved data?",
       "Tem certeza que deseja apagar todos os dados salvos ?"},
      {"StageUi/PauseMenu/menu/config/aviso/apaga2", "Delete data", "Apagar dados"},
      {"StageUi/menuobj/indie", "An indie game", "Um jogo indie"},
      {"StageUi/menuobj/precione", "Press to start", "Precione para iniciar"},
      {"StageUi/menuobj/nota2", "Rate this game!", "De uma nota para este jogo !"},
  };
  for (te::Language lang : {te::Language::English, te::Language::Portuguese}) {
    const bool pt = lang == te::Language::Portuguese;
    tressidor::Options o;
    o.scene = "Sandbox";
    o.lang = lang;
    // Each toggle tapped twice, 0.3 s apart, then exit.
    struct Toggle {
      const char* name;
      const char* at;
      std::function<int(ScenarioRun&)> state;  // what the toggle changes
      const char* stored;                     // its preferences key, or none
    };
    const Toggle toggles[] = {
        {"shadows", "850 390",
         [](ScenarioRun& r) { return int(r.world().find("StageUi/PauseMenu")->get<Ajustes>()->ligado); }, nullptr},
        {"quality", kQualityToggle, [](ScenarioRun& r) { return r.world().app().quality.level; }, "igraficos"},
        {"sound", kSoundToggle, [](ScenarioRun&) { return int(Ajustes::isom); }, "isom"},
    };
    std::string script = at(0.5, "click", kPauseButton) + at(0.8, "click", kSettings);
    // Each toggle takes 0.6 s: shadows at 1.1 and 1.4, quality at 1.7 and 2.0, sound at 2.3 and
    // 2.6. That leaves t at 2.9 for closing the settings and 3.2 for exit.
    double t = 1.1;
    for (const Toggle& tg : toggles) {
      script += at(t, "click", tg.at) + at(t + 0.3, "click", tg.at);
      t += 0.6;
    }
    script += at(t, "click", kCloseSettings) + at(t + 0.3, "click", "640 190");  // exit
    ScenarioRun run(std::string("menus_bindings_") + te::languageCode(lang), o, script);
    ASSERT_TRUE(run.started());
    run.dismissTitleMenu();
    // The settings opened at 0.8 s and the first tap comes at 1.1 s, so the labels and the first
    // starting state are read before anything is switched.
    run.seconds(1.0);
    ASSERT_TRUE(te::isActive(run.world().find("StageUi/PauseMenu/menu/config"))) << "the settings are open";
    for (const Label& l : labels)
      EXPECT_EQ(run.world().find(l.path)->get<te::TextLabel>()->text, pt ? l.portuguese : l.english) << l.path;
    // The waits of 0.25, 0.3 and 0.05 s add up to the script's 0.6 s per toggle. For shadows the
    // readings fall at 1.0, 1.25 and 1.55 s, around the taps at 1.1 and 1.4 s. Changing a time
    // here or in the script means changing the other too.
    for (const Toggle& tg : toggles) {
      const int before = tg.state(run);
      const int storedBefore = tg.stored ? run.session().prefs().getInt(tg.stored) : 0;
      run.seconds(0.25);  // the first tap
      EXPECT_NE(tg.state(run), before) << tg.name << ": the first tap switches it";
      if (tg.stored) {
        EXPECT_NE(run.session().prefs().getInt(tg.stored), storedBefore) << tg.name << " stored";
      }
      run.seconds(0.3);  // the second tap
      EXPECT_EQ(tg.state(run), before) << tg.name << ": the second tap brings it back";
      if (tg.stored) {
        EXPECT_EQ(run.session().prefs().getInt(tg.stored), storedBefore) << tg.name << " stored back";
      }
      run.seconds(0.05);
    }
    // Three toggles of 0.6 s after the first second make 2.8 s, still before the exit click at 3.2
    // s. The next 0.7 s pass it.
    EXPECT_FALSE(run.world().app().quitRequested);
    run.seconds(0.7);
    EXPECT_TRUE(run.world().app().quitRequested) << "exit quits";
    EXPECT_TRUE(Pausa::pausado) << "exit is not Continue";
  }
}
