// The pause menu: time stands still while paused, the volume follows the
// sound choice a frame late, the play controls hide while paused or while the
// title menu is up, the advertisement cue follows the player's death.
#include <gtest/gtest.h>

#include "engine/physics/physics.h"
#include "engine/scene/registry.h"
#include "game/player/jogador.h"
#include "game/scenes/naoapaga.h"
#include "ui_fixture.h"

using namespace tressidor;
using uitest::MenuWorld;

namespace {

// A game in play: title menu dismissed and player alive. Both flags are static and outlive a
// world, so they are set before the load rather than taken as an earlier test left them.
struct Started : MenuWorld {
  Started() {
    Naoapaga::i = 1;
    Jogador::vivo = true;
    load();
  }
};

}  // namespace

TEST(Pause, FirstFrameSilentSoundFromTheSecond) {
  Started m;
  m.frames(1);
  EXPECT_EQ(m.volume(), 0.f) << "comsom starts false";
  m.frames(1);
  EXPECT_EQ(m.volume(), 1.f);
}

// A stored isom of 1 means sound off. The constructor has already loaded the scene once, so the
// second load is what brings in the value set here.
TEST(Pause, SoundSwitchedOffStaysMutedRunningAndPaused) {
  Started m;
  m.prefs.setInt("isom", 1);
  m.load();
  for (bool paused : {false, true, false}) {
    Pausa::pausado = paused;
    for (int f = 0; f < 5; ++f) {
      m.frames(1);
      EXPECT_EQ(m.volume(), 0.f) << "paused " << paused << " frame " << f;
    }
  }
  // Switched on: sound returns with the second frame update after the change.
  m.ajustes->SomLiga();
  // SomLiga changes only the choice. The first frame still runs with the old volume, the second
  // has the new one.
  m.frames(1);
  EXPECT_EQ(m.volume(), 0.f);
  m.frames(1);
  EXPECT_EQ(m.volume(), 1.f);
}

// The pause silences the game before the choice does, so the volume alone can't tell them apart
// until Continua. Ten frames then outlast the one-frame delay with which sound would return.
TEST(Pause, SwitchedOffInThePanelStaysMutedAfterResuming) {
  Started m;
  m.frames(3);
  m.pausa->Pausa_();
  m.frames(2);
  EXPECT_EQ(m.volume(), 0.f);
  m.ajustes->SomDesliga();
  m.pausa->Continua();
  m.frames(10);
  EXPECT_EQ(m.volume(), 0.f);
  EXPECT_EQ(m.prefs.getInt("isom"), 1);
}

// Paused shows the menu whatever the title flag is. The controls need both a dismissed title menu
// and a running game, which is the third row only.
TEST(Pause, ControlsAndMenuByTitleMenuAndPauseState) {
  struct Case {
    int32_t title;  // Naoapaga.i
    bool paused;
    bool controls, menu;
  };
  const Case cases[] = {
      {0, false, false, false},
      {0, true, false, true},
      {1, false, true, false},
      {1, true, false, true},
  };
  for (const Case& c : cases) {
    MenuWorld m;
    Naoapaga::i = c.title;
    m.load();
    m.frames(1);
    // Set after the load and a first frame, because starting the scene clears the flag. Two frames
    // follow, as the time scale takes effect one frame after the pause.
    Pausa::pausado = c.paused;
    m.frames(2);
    EXPECT_EQ(m.shown("Controles"), c.controls) << "i " << c.title << " paused " << c.paused;
    EXPECT_EQ(m.shown("Menu"), c.menu) << "i " << c.title << " paused " << c.paused;
    EXPECT_EQ(m.timeScale(), c.paused ? 0.f : 1.f);
  }
}

// Each case starts paused, with the settings open and the player alive, so a handler that clears a
// flag shows up as false. Reinicia clears all three: a restart works by killing the player.
TEST(Pause, HandlersSetTheFlagsTheNextFrameApplies) {
  struct Case {
    const char* handler;
    bool pausedAfter, opcoesAfter, aliveAfter;
  };
  const Case cases[] = {
      {"Pausa", true, true, true},  // the panel stays as it was
      {"Continua", false, false, true},
      {"Reinicia", false, false, false},
      {"Configuracoes", true, true, true},
      {"FechaConfiguracoes", true, false, true},
  };
  for (const Case& c : cases) {
    Started m;
    m.frames(1);
    Pausa::pausado = true;
    m.pausa->opcoes = true;
    std::string why;
    ASSERT_TRUE(te::Registry::global().invoke(*m.pausa, c.handler, "", &why)) << why;
    EXPECT_EQ(Pausa::pausado, c.pausedAfter) << c.handler;
    EXPECT_EQ(m.pausa->opcoes, c.opcoesAfter) << c.handler;
    EXPECT_EQ(Jogador::vivo, c.aliveAfter) << c.handler;
    m.frames(1);
    // The settings panel needs both flags: FechaConfiguracoes stays paused yet hides it, and
    // Continua hides it by leaving the pause.
    EXPECT_EQ(m.shown("Menu/Config"), c.pausedAfter && c.opcoesAfter) << c.handler;
  }
}

TEST(Pause, LeavingThePauseClosesTheSettingsSoTheNextPauseOpensOnTheMenu) {
  Started m;
  m.frames(1);
  m.pausa->Pausa_();
  m.pausa->Configuracoes();
  m.frames(1);
  EXPECT_TRUE(m.shown("Menu/Config"));
  m.pausa->Continua();
  m.frames(1);
  EXPECT_FALSE(m.shown("Menu"));
  m.pausa->Pausa_();
  m.frames(1);
  EXPECT_TRUE(m.shown("Menu"));
  EXPECT_FALSE(m.shown("Menu/Config"));
}

TEST(Pause, TimeStandsStillWhileFrameUpdatesAndButtonsGoOn) {
  Started m;
  m.frames(10);
  te::Object* box = m.find("Box");
  m.pausa->Pausa_();
  m.frames(1);  // the time scale reaches the next frame
  float y = box->position().y;
  double since = m.world->time().sinceStart;
  m.frames(60);
  EXPECT_EQ(box->position().y, y);
  // Exact equality is meant: with a time scale of 0 the clock adds nothing over the sixty frames,
  // so there is no rounding to allow for.
  EXPECT_EQ(m.world->time().sinceStart, since);
  // A button still works: Escape presses the menu's Continue.
  auto* ui = m.world->system<te::UiSystem>();
  // The button is looked up by its key while the menu is open, then pressed directly, so this also
  // checks that Escape belongs to Continue during a pause.
  te::Button* b = ui->buttonForKey(*m.world, "Escape");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->handler, "Continua");
  b->press();
  m.frames(10);
  EXPECT_LT(box->position().y, y);
}

TEST(Pause, FocusLossPausesOnlyAGameInPlay) {
  for (int32_t title : {0, 1}) {
    MenuWorld m;
    Naoapaga::i = title;
    m.load();
    m.frames(1);
    // Reports the loss of focus in its first poll only. It is installed after the first frame, so
    // the loss reaches a scene that has already started.
    struct Blur : te::InputBackend {
      bool once = true;
      void poll(te::InputState& s, double, uint64_t) override {
        s.focusLost = once;
        once = false;
      }
    } blur;
    m.world->setInputBackend(&blur);
    m.frames(1);
    EXPECT_EQ(Pausa::pausado, title == 1) << "title menu " << title;
  }
}

TEST(Pause, AdvertisementCueFollowsDeath) {
  Started m;
  m.frames(1);
  EXPECT_EQ(Pausa::sorteio, 0);
  Jogador::vivo = false;
  m.frames(1);
  EXPECT_EQ(Pausa::sorteio, 6) << "from the first dead frame";
  m.frames(30);
  EXPECT_EQ(Pausa::sorteio, 6);
  Jogador::vivo = true;
  m.frames(1);
  EXPECT_EQ(Pausa::sorteio, 0);
  // Only a cue of 0 becomes 6: another value is left alone.
  Pausa::sorteio = 3;
  // Death is set before any frame runs with the cue at 3. A frame with the player alive would put
  // the cue back to 0, and it would then become 6.
  Jogador::vivo = false;
  m.frames(1);
  EXPECT_EQ(Pausa::sorteio, 3);
}

TEST(Pause, StartUpRunsTheSceneAndExitQuits) {
  Started m;
  // Raised before the load to show that starting the scene lowers it: a pause doesn't carry over
  // into a newly loaded scene.
  Pausa::pausado = true;
  m.load();
  m.frames(1);
  EXPECT_FALSE(Pausa::pausado);
  EXPECT_TRUE(m.world->app().fullScreen);
  EXPECT_FALSE(m.world->app().quitRequested);
  m.pausa->Sair();
  EXPECT_TRUE(m.world->app().quitRequested);
}
