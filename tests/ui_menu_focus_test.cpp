// The menus on the real screens: a focus loss pauses only a stage that has a
// pause menu (never the intro or the credits); "Press to start" answers
// Space, Return (a controller's south button is Space), a tap on the veil and
// its button, while no key or finger reaches the player behind it; and each
// menu opens with a controller's focus on its first button, where it is drawn.
#include <gtest/gtest.h>

#include "engine/ui/ui.h"
#include "game/player/jogador.h"
#include "game/player/touch_script.h"
#include "game/scenes/naoapaga.h"
#include "game/ui/ajustes.h"
#include "game/ui/pausa.h"
#include "scenario.h"

using namespace tressidor;
using testutil::ScenarioRun;

namespace {

// The script's input, with the window's focus lost in the frames asked for.
struct LosesFocus : te::InputBackend {
  te::InputBackend* script = nullptr;
  int lose = 0;  // frames to come with a focus loss
  void poll(te::InputState& s, double t, uint64_t f) override {
    if (script) script->poll(s, t, f);
    if (lose > 0) {
      s.focusLost = true;
      --lose;
    }
  }
};

std::string focusName(ScenarioRun& run) {
  const te::Button* b = run.world().system<te::UiSystem>()->focused();
  return b ? b->object().path() : "";
}

}  // namespace

TEST(FocusLoss, ThePausesBelongToAStageInPlayWithAPauseMenu) {
  // A returning player: the title menu was dismissed in an earlier launch.
  {
    ScenarioRun run("focus_intro", "", "Intro");
    ASSERT_TRUE(run.started());
    run.dismissTitleMenu();
    LosesFocus blur;
    blur.script = run.session().script();
    run.world().setInputBackend(&blur);
    run.seconds(1);
    ASSERT_EQ(Naoapaga::i, 1);
    blur.lose = 1;
    run.seconds(0.5);
    EXPECT_FALSE(Pausa::pausado) << "the intro has no pause menu to leave a pause by";
    EXPECT_EQ(run.world().time().timeScale, 1.f);
    EXPECT_GT(run.until(8, [&] { return run.world().scenes().currentName() == "1"; }), 0) << "stage 1 loads";
    // In the stage, past its title menu, a focus loss pauses it.
    run.seconds(0.5);
    Naoapaga::i = 1;
    blur.lose = 1;
    run.seconds(0.2);
    EXPECT_TRUE(Pausa::pausado);
    EXPECT_TRUE(te::isActive(&run.obj("StageUi/PauseMenu/menu")));
  }
  {
    ScenarioRun run("focus_credits", "", "Creditos");
    ASSERT_TRUE(run.started());
    Naoapaga::i = 1;  // as at the end of a game
    LosesFocus blur;
    blur.script = run.session().script();
    run.world().setInputBackend(&blur);
    run.seconds(2);
    blur.lose = 3;
    run.seconds(1);
    EXPECT_FALSE(Pausa::pausado) << "the credits have no pause menu";
    EXPECT_GT(run.until(25, [&] { return te::isActive(&run.obj("Tela/botoes")); }), 0) << "the roll ends and its buttons come";
  }
}

TEST(TitleMenu, PressToStartAnswersEveryWayAndNothingReachesThePlayerBehindIt) {
  struct Way {
    const char* name;
    const char* start;  // script line at 1.5 s
  };
  const Way ways[] = {
      {"Space (a controller's south button)", "press Space"},
      {"Return", "press Return"},
      {"a tap on the start button", "click 640 290"},
      {"a tap anywhere on the veil", "click 1000 560"},
  };
  // Walk right by key and by the touch button under the title menu (the
  // finger lifted later: a tap on the veil starts too).
  const std::string behind = "0.3 hold D\n0.3 touch 1 down 290 110\n1.2 release D\n";
  for (const Way& w : ways) {
    ScenarioRun run("title_start", behind + "1.5 " + w.start + "\n2.0 touch 1 up\n2.5 hold D\n");
    ASSERT_TRUE(run.started());
    run.seconds(0.2);
    const float x0 = run.player()->position().x;
    bool moved = false, pressed = false;
    for (int f = 0; f < 70; ++f) {  // to 1.4 s
      run.frame();
      moved = moved || std::abs(run.player()->position().x - x0) > 0.01f || Jogador::pulo;
      pressed = pressed || TouchScript::direita;
    }
    EXPECT_FALSE(moved) << w.name << ": the player walked or jumped behind the title menu";
    EXPECT_FALSE(pressed) << w.name << ": a finger reached the walk button";
    EXPECT_EQ(Naoapaga::i, 0) << w.name << ": nothing started it yet";
    run.seconds(0.3);
    EXPECT_EQ(Naoapaga::i, 1) << w.name;
    EXPECT_EQ(run.session().prefs().getInt("i"), 1) << w.name;
    EXPECT_FALSE(Jogador::pulo) << w.name << ": the key that started did not jump";
    run.seconds(1.2);
    EXPECT_GT(run.player()->position().x, x0 + 1) << w.name << ": once started, the keys walk him";
  }
}

TEST(MenuFocus, EachMenuOpensWithItsFirstButtonInFocus) {
  // The title menu.
  {
    ScenarioRun run("focus_title", "");
    ASSERT_TRUE(run.started());
    run.seconds(0.1);
    EXPECT_EQ(focusName(run), "StageUi/menuobj/BotaoIniciar");
  }
  // The pause menu, its settings and the delete confirmation, by a pad alone.
  {
    struct Step {
      double at;
      const char* key;
      const char* focus;  // after the key
    };
    const Step walk[] = {
        {0.5, "Escape", "StageUi/PauseMenu/menu/continuar"},
        {0.7, "Down", "StageUi/PauseMenu/menu/reiniciar"},
        {0.9, "Down", "StageUi/PauseMenu/menu/configuracoes"},
        {1.1, "Return", "StageUi/PauseMenu/menu/config/liga"},  // the settings open on their first choice
        // Pressing the shadows toggle: the focus stays on it in its other state.
        {1.3, "Return", "StageUi/PauseMenu/menu/config/desliga"},
        {1.5, "Down", "StageUi/PauseMenu/menu/config/grafico1"},
        {1.7, "Down", "StageUi/PauseMenu/menu/config/som1"},
        {1.9, "Down", "StageUi/PauseMenu/menu/config/apagar"},
        {2.1, "Return", "StageUi/PauseMenu/menu/config/aviso/cancela"},  // the safe choice
        {2.3, "Return", "StageUi/PauseMenu/menu/config/apagar"},         // cancelled: back where it was
        {2.5, "Escape", "StageUi/PauseMenu/menu/configuracoes"},         // settings closed: back to "Settings"
        {2.7, "Escape", ""},                                             // resumed
        {2.9, "Escape", "StageUi/PauseMenu/menu/continuar"},             // and opened again on Continue
    };
    std::string script;
    for (const Step& s : walk) script += std::to_string(s.at) + " press " + s.key + "\n";
    ScenarioRun run("focus_pause", script);
    ASSERT_TRUE(run.started());
    run.dismissTitleMenu();
    run.seconds(0.4);
    EXPECT_EQ(focusName(run), "") << "no focus during play";
    for (const Step& s : walk) {
      run.until(1, [&] { return run.world().time().unscaledSinceStart >= s.at + 0.15; });
      EXPECT_EQ(focusName(run), s.focus) << s.key << " at " << s.at;
    }
    EXPECT_TRUE(Pausa::pausado);
    EXPECT_FALSE(run.world().find("StageUi/PauseMenu")->get<Ajustes>()->ligado) << "the toggle was pressed once";
    EXPECT_TRUE(Jogador::vivo) << "no restart on the way";
    te::Object* frame = run.world().find("UiFocus");
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->activeInHierarchy()) << "the focus is drawn";
  }
  // The credits' buttons, once the roll has ended.
  {
    ScenarioRun run("focus_credits", "", "Creditos");
    ASSERT_TRUE(run.started());
    run.seconds(0.1);
    run.obj("Tela/botoes").setActive(true);
    run.seconds(0.1);
    EXPECT_EQ(focusName(run), "Tela/botoes/BotaoNota");
  }
}
