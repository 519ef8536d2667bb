// The chain of scenes: the intro choosing the stored stage, the title menu
// once per launch, the stage marks, the truck cut scene, the end of stage 3,
// the credits' way out, and scenes that do not exist yet.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/animation/animation.h"
#include "engine/ui/ui.h"
#include "game/player/jogador.h"
#include "game/scenes/cena2.h"
#include "game/scenes/creditos.h"
#include "game/scenes/naoapaga.h"
#include "game/scenes/traducao_intro.h"
#include "player_fixture.h"
#include "progress_fixture.h"

using namespace tressidor;
using progresstest::FlowWorld;
using progresstest::Writes;

namespace {

// A scene with one bare object. Registering it under a name is enough for a load of that scene to
// succeed, so currentName() can show which one a component asked for.
const char* kEmpty = R"({"objects": [{"name": "Vazio"}]})";

TEST(IntroScene, LoadsTheStoredStageAfterItHasBeenShown) {
  struct Case {
    const char* name;
    int stored;  // "fazeatual1"; -1: never written
    const char* scene;
  };
  const Case cases[] = {
      {"a fresh installation", -1, "1"},
      {"stage 1", 0, "1"},
      {"stage 3", 3, "3"},
      // Values the game never writes start stage 1 instead of keeping the intro up.
      {"a value the game never writes", 1, "1"},
      {"a foreign value", -7, "1"},
  };
  // Every case builds a new world, but Naoapaga's i, fazeatual and uso are statics that outlive
  // it, so the shared state is reset before each one.
  for (const Case& c : cases) {
    te::resetSharedState();
    FlowWorld w;
    for (const char* s : {"1", "3"}) w.world->scenes().registerText(s, kEmpty);
    // -1 skips the seeding, which leaves the key absent. That differs from a stored 0, although
    // both must end in stage 1.
    if (c.stored != -1) w.prefs.seed("fazeatual1", c.stored);
    // Starting from 1 makes the reset visible: with no stored value, an i of 0 after the intro
    // could be mere default. It also lets the check at 3.9 s show that the reset waits for the end
    // of the intro.
    w.prefs.seed("i", 1);
    te::SceneSource intro;
    ASSERT_TRUE(w.world->scenes().resolve("Intro", intro));
    EXPECT_EQ(intro.index, 0);
    std::string error;
    ASSERT_TRUE(w.world->loadSceneNow(intro, error)) << error;
    // The two waits bracket the change of scene: nothing has happened at 3.9 s, and at 4.1 s both
    // the new scene and the stored 0 must be there.
    w.seconds(3.9f);
    EXPECT_EQ(w.world->scenes().currentName(), "Intro") << c.name << ": shown for a few seconds";
    EXPECT_EQ(Naoapaga::i, 1) << c.name;
    w.seconds(0.2f);
    EXPECT_EQ(w.world->scenes().currentName(), c.scene) << c.name;
    // The whole list of writes is compared, so the intro may read the stage key but must not write
    // it back, not even for a foreign value such as -7.
    EXPECT_EQ(w.prefs.writes, (Writes{{"i", 0}})) << c.name << ": the title menu is armed for this launch";
    EXPECT_EQ(Naoapaga::i, 0) << c.name;
  }
}

// A title menu whose animator moves it up by 100 over a second.
const char* kTitleMenu = R"({"objects": [
  {"name": "menuobj", "active": false, "components": [
    {"type": "Animator", "enabled": false, "tracks": [{"path": ".", "position": [[0, [0, 0, 0]], [1, [0, 100, 0]]]}]}]},
  {"name": "Naoapaga", "components": [{"type": "Naoapaga", "cenario": true, "t": 5,
                                       "menuobj": "@menuobj", "anim": "@menuobj"}]}
]})";

// The title menu's world. The keys are seeded before the scene is loaded because the component
// reads them at start-up. A stored i of 0 brings the menu up, and any other value counts as
// already dismissed.
struct TitleMenu : FlowWorld {
  explicit TitleMenu(int storedI, const char* scene = kTitleMenu) {
    prefs.seed("i", storedI);
    prefs.seed("fazeatual1", 3);
    load(scene);
  }
  te::Object& menu() { return obj("menuobj"); }
  te::Animator& anim() { return comp<te::Animator>("menuobj"); }
  Naoapaga& naoapaga() { return comp<Naoapaga>("Naoapaga"); }
};

TEST(TitleMenu, StaysUpUntilStartAndGoesAFifthOfASecondLater) {
  TitleMenu m(0);
  m.frames(1);
  EXPECT_TRUE(m.menu().activeSelf());
  EXPECT_TRUE(Naoapaga::uso);
  EXPECT_FALSE(m.anim().enabled());
  EXPECT_EQ(Naoapaga::fazeatual, 3) << "the stored stage is loaded at start-up";
  m.seconds(2);
  EXPECT_TRUE(m.menu().activeSelf()) << "no time limit";
  // The scene data presets t to 5, far over the 0.2 s limit. If start-up kept it, the menu would
  // vanish in the first frame after the start instead of a fifth of a second later.
  EXPECT_FLOAT_EQ(m.naoapaga().t, 0) << "start-up clears the timer";

  // The flag and its write are checked before another frame runs, so Inicia itself must set and
  // store them. The animator and uso are checked only after the next frame.
  m.naoapaga().Inicia();
  EXPECT_EQ(Naoapaga::i, 1);
  EXPECT_EQ(m.prefs.writes, (Writes{{"i", 1}}));
  m.frames(1);
  EXPECT_TRUE(m.anim().enabled());
  EXPECT_FALSE(Naoapaga::uso);
  // One frame plus 0.15 s is still under the 0.2 s limit, and the further 0.05 s below takes it
  // over. At 100 units a second the menu has risen about 15 by now, well clear of the 5 asked for.
  m.seconds(0.15f);
  EXPECT_TRUE(m.menu().activeSelf());
  EXPECT_GT(m.menu().localPosition().y, 5.f) << "the animator takes the menu away";
  m.seconds(0.05f);
  EXPECT_FALSE(m.menu().activeSelf());
  m.seconds(1);
  EXPECT_FALSE(m.menu().activeSelf());
  // Still the single write from Inicia: the menu going away stores nothing more.
  EXPECT_EQ(m.prefs.writes.size(), 1u);
}

// A tap made before the game could take one (the page still loading) is
// kept by the platform and starts the game when the title menu comes up.
TEST(TitleMenu, ATapKeptFromLoadingStartsItWhenItComesUp) {
  TitleMenu m(0);
  // The request is made before the first frame, so no title menu has run yet to receive it. The
  // component has to find it by itself when it starts, with no call to Inicia from here.
  m.world->platform().requestStart();
  m.frames(1);
  EXPECT_EQ(Naoapaga::i, 1);
  EXPECT_EQ(m.prefs.writes, (Writes{{"i", 1}}));
  EXPECT_FALSE(m.world->platform().takeStartRequest()) << "taken once";
  m.seconds(0.3f);
  EXPECT_FALSE(m.menu().activeSelf());
}

TEST(TitleMenu, ARestartInTheSameLaunchSkipsIt) {
  // Any stored value but 0 counts as dismissed, a hand-edited one too.
  for (int stored : {1, 2, -1}) {
    TitleMenu m(stored);
    // The menu is inactive in the scene data, so it must not be switched on even for one frame.
    // Checking after each frame catches a flash that a single look at the end would miss.
    for (int f = 0; f < 30; ++f) {
      m.frames(1);
      EXPECT_FALSE(m.menu().activeSelf()) << stored << ", frame " << f;
      EXPECT_TRUE(m.anim().enabled()) << stored << ", frame " << f;
      EXPECT_FALSE(Naoapaga::uso) << stored;
    }
    // The stored value stays as it was, 2 or -1 included; it is neither turned into 1 nor written
    // back.
    EXPECT_EQ(Naoapaga::i, stored);
    EXPECT_TRUE(m.prefs.writes.empty()) << stored;
  }
}

TEST(TitleMenu, PausedTimeHoldsTheMenuAfterStart) {
  TitleMenu m(1);
  m.world->time().timeScale = 0;
  // With a stored i of 1 nothing brings the menu up, so the test does it by hand to have something
  // for the timer to take away.
  m.menu().setActive(true);
  m.seconds(1);
  EXPECT_TRUE(m.menu().activeSelf()) << "the 0.2 s count scaled time";
  EXPECT_FLOAT_EQ(m.naoapaga().t, 0);
  m.world->time().timeScale = 1;
  m.seconds(0.25f);
  EXPECT_FALSE(m.menu().activeSelf());
}

TEST(TitleMenu, WithoutTheStageFlagOnlyTheStoredKeysAreLoaded) {
  TitleMenu m(0, R"({"objects": [
    {"name": "menuobj", "active": false, "components": [{"type": "Animator", "enabled": false}]},
    {"name": "Naoapaga", "components": [{"type": "Naoapaga", "menuobj": "@menuobj", "anim": "@menuobj"}]}
  ]})");
  // Both statics are set to differ from the stored 0 and 3 after the load but before the first
  // frame, so the values found below can only come from start-up reading the keys. The stored 0
  // would bring the menu up if cenario were set.
  Naoapaga::i = 1;
  Naoapaga::fazeatual = 0;
  m.seconds(1);
  EXPECT_EQ(Naoapaga::i, 0);
  EXPECT_EQ(Naoapaga::fazeatual, 3);
  EXPECT_FALSE(m.menu().activeSelf());
  EXPECT_FALSE(m.anim().enabled());
  EXPECT_FALSE(Naoapaga::uso);
}

TEST(StageMarks, Stage1MarksTheStageAndTheEndLoadsTheCredits) {
  FlowWorld w;
  w.world->scenes().registerText("Creditos", kEmpty);
  // Any value but 1 serves here: it shows that the mark is written by the scene's components and
  // not left over.
  Jogador::fazeatual = 3;
  w.load(R"({"objects": [{"name": "Fase", "components": [{"type": "Faze1"}, {"type": "Faze2"}]},
                         {"name": "Fim", "active": false, "components": [{"type": "Fim"}]}]})", "3");
  w.frames(1);
  EXPECT_EQ(Jogador::fazeatual, 1);
  w.seconds(1);
  EXPECT_EQ(w.world->scenes().currentName(), "3") << "the end waits for its object";
  w.obj("Fim").setActive(true);
  w.frames(1);
  EXPECT_EQ(w.world->scenes().currentName(), "Creditos");
}

// The cut scene's world, loaded as scene 2 with an empty scene 3 to go on to. fim and tempo are
// preset as if the truck had arrived 3 s ago, so a start-up that failed to clear them would run
// the countdown with the truck still 30 units away.
struct TruckScene : FlowWorld {
  TruckScene() {
    world->scenes().registerText("3", kEmpty);
    load(R"({"objects": [
      {"name": "Destino", "position": [0, 0, 0], "components": [{"type": "Cena2", "caminhao": "@Caminhao",
        "sombra": "@sombra", "bpausa": "@bpausa", "fim": true, "tempo": 3}]},
      {"name": "Caminhao", "position": [-30, 0, 0]},
      {"name": "sombra"},
      {"name": "bpausa"}
    ]})", "2");
  }
  void truckAt(float x) { obj("Caminhao").setPosition(te::Vec3(x, 0, 0)); }
  bool shadow() { return obj("sombra").activeSelf(); }
  std::string scene() { return world->scenes().currentName(); }
};

TEST(TruckScene, Stage3FollowsTheTrucksFirstArrivalEvenIfItLeaves) {
  TruckScene s;
  s.frames(1);
  EXPECT_FALSE(s.shadow());
  EXPECT_FALSE(s.obj("bpausa").activeSelf()) << "the pause button is hidden";
  // Showing the button again by hand proves that it is hidden continually and not just at
  // start-up.
  s.obj("bpausa").setActive(true);
  s.truckAt(-2.5f);  // the reach is strict
  // Ten seconds is longer than the whole 7.6 s countdown, so a truck at exactly 2.5 that counted
  // as arrived would have changed the scene by now.
  s.seconds(10);
  EXPECT_FALSE(s.comp<Cena2>("Destino").fim) << "start-up clears the run-time state";
  EXPECT_FALSE(s.obj("bpausa").activeSelf());
  EXPECT_EQ(s.scene(), "2");

  s.truckAt(-2.4f);
  // The shadow is due at 1.4 s: 1.35 s falls short and 1.45 s is past it. The same count then runs
  // on to 7.45 s, still scene 2, and to 7.65 s, past the 7.6 s at which stage 3 loads.
  s.seconds(1.35f);
  EXPECT_FALSE(s.shadow());
  s.seconds(0.1f);
  EXPECT_TRUE(s.shadow());
  // Far out of reach again. The arrival is latched in fim, so the count goes on without the truck.
  s.truckAt(40);  // it drives on
  s.seconds(6.0f);
  EXPECT_EQ(s.scene(), "2");
  s.seconds(0.2f);
  EXPECT_EQ(s.scene(), "3");
}

TEST(TruckScene, PausedTimeHoldsTheCountdown) {
  TruckScene s;
  s.truckAt(0);
  s.frames(1);
  s.world->time().timeScale = 0;
  s.seconds(10);
  ASSERT_EQ(s.scene(), "2");
  EXPECT_FALSE(s.shadow());
  EXPECT_TRUE(s.comp<Cena2>("Destino").fim) << "the arrival counts";
  s.world->time().timeScale = 1;
  s.seconds(7.7f);
  EXPECT_EQ(s.scene(), "3");
}

// The cut scene's and the title menu's timers act once they equal their
// thresholds; with time standing still each frame sees exactly the value set.
TEST(SceneTimers, ActOnReachingTheirThresholds) {
  // Each threshold is tried with a value just below it and with the value itself: 1.4 for the
  // shadow, 7.6 for the next scene.
  for (float tempo : {1.39f, 1.4f, 7.59f, 7.6f}) {
    TruckScene s;
    // Start-up clears fim and tempo, so it has to run before they are set; values set earlier
    // would be lost.
    s.frames(1);
    s.world->time().timeScale = 0;
    s.comp<Cena2>("Destino").fim = true;
    s.comp<Cena2>("Destino").tempo = tempo;
    s.frames(1);
    EXPECT_EQ(s.scene(), tempo >= 7.6f ? "3" : "2") << tempo;
    // Once scene 3 is loaded there is no sombra object left to look up, so the shadow is checked
    // only while the cut scene is still on.
    if (s.scene() == "2") {
      EXPECT_EQ(s.shadow(), tempo >= 1.4f) << tempo;
    }
  }
  for (float t : {0.19f, 0.2f}) {
    TitleMenu m(1);
    m.frames(1);
    m.world->time().timeScale = 0;
    m.menu().setActive(true);
    m.naoapaga().t = t;
    m.frames(1);
    EXPECT_EQ(m.menu().activeSelf(), t < 0.2f) << t;
  }
}

TEST(IntroHints, FollowTheSystemLanguage) {
  struct Case {
    te::Language lang;
    int preset;  // the component's `i` in the scene data
    const char* first;
  };
  // For English and Portuguese the preset is the opposite of the language, which shows that the
  // system language overrides it. For any other language the preset decides: 0 gives English and 1
  // Portuguese.
  const Case cases[] = {
      {te::Language::English, 1, "Increase the Brightness of Your Device"},
      {te::Language::Portuguese, 0, "Aumente o Brilho do seu Aparelho"},
      {te::Language::Other, 0, "Increase the Brightness of Your Device"},
      {te::Language::Other, 1, "Aumente o Brilho do seu Aparelho"},
  };
  for (const Case& c : cases) {
    FlowWorld w;
    w.platform.language = c.lang;
    w.load(R"({"objects": [{"name": "Dicas", "components": [{"type": "TraducaoIntro", "i": )" +
           std::to_string(c.preset) + R"(, "pausado": "@Dicas/a", "continuar": "@Dicas/b", "reiniciar": "@Dicas/c"}],
      "children": [{"name": "a", "components": [{"type": "TextLabel", "text": "x"}]},
                   {"name": "b", "components": [{"type": "TextLabel"}]},
                   {"name": "c", "components": [{"type": "TextLabel"}]}]}]})");
    w.frames(1);
    std::string lang = te::languageCode(c.lang);
    EXPECT_EQ(w.comp<te::TextLabel>("Dicas/a").text, c.first) << lang;
    // The first letter tells the two expected texts apart: Aumente against Increase.
    bool pt = c.first[0] == 'A';
    EXPECT_EQ(w.comp<te::TextLabel>("Dicas/b").text,
              pt ? "procure por um lugar escuro para jogar" : "look for a dark place to play")
        << lang;
    EXPECT_EQ(w.comp<te::TextLabel>("Dicas/c").text,
              pt ? "O jogo salva dados automaticamente." : "The game saves data automatically.")
        << lang;
    w.comp<te::TextLabel>("Dicas/a").setText("changed");
    w.frames(1);
    EXPECT_EQ(w.comp<te::TextLabel>("Dicas/a").text, c.first) << lang << ": rewritten every frame";
  }
}

TEST(CreditsTexts, FollowTheSystemLanguage) {
  struct Case {
    te::Language lang;
    int preset;  // the component's `i` in the scene data
    bool portuguese;
  };
  const Case cases[] = {
      {te::Language::English, 1, false},
      {te::Language::Portuguese, 0, true},
      {te::Language::Other, 0, false},
      {te::Language::Other, 1, true},
  };
  // Each name serves twice, as the component's field and as the label object it points to.
  const char* labels[] = {"indie", "feito", "design", "programacao", "niveis", "arte",
                          "musica", "testes", "obrigado", "nota", "sair"};
  for (const Case& c : cases) {
    FlowWorld w;
    w.platform.language = c.lang;
    std::string refs, children;
    for (const char* l : labels) {
      // Each reference starts with a comma because it follows the i field, while the children need
      // commas only between them.
      refs += std::string(", \"") + l + "\": \"@Textos/" + l + "\"";
      children += std::string(children.empty() ? "" : ",") + R"({"name": ")" + l +
                  R"(", "components": [{"type": "TextLabel", "text": "x"}]})";
    }
    w.load(R"({"objects": [{"name": "Textos", "components": [{"type": "TraducaoCreditos", "i": )" +
           std::to_string(c.preset) + refs + R"(}], "children": [)" + children + "]}]}");
    w.frames(1);
    std::string lang = te::languageCode(c.lang);
    auto text = [&](const char* l) { return w.comp<te::TextLabel>(std::string("Textos/") + l).text; };
    // All labels start as x, so one that the component forgets to fill shows up by name, even if
    // its wording is not checked below.
    for (const char* l : labels) EXPECT_NE(text(l), "x") << lang << ": " << l << " is written";
    EXPECT_EQ(text("indie"), c.portuguese ? "Um jogo indie" : "An indie game") << lang;
    EXPECT_EQ(text("programacao"), c.portuguese ? "Programação" : "Programming") << lang;
    EXPECT_EQ(text("obrigado"), c.portuguese ? "Obrigado por jogar" : "Thank you for playing") << lang;
    EXPECT_EQ(text("sair"), c.portuguese ? "Sair" : "exit") << lang;
    w.comp<te::TextLabel>("Textos/nota").setText("changed");
    w.frames(1);
    EXPECT_EQ(text("nota"), c.portuguese ? "De uma nota para este jogo !" : "Rate this game!")
        << lang << ": rewritten every frame";
  }
}

TEST(CreditsScene, EscapeOrTheExitButtonQuits) {
  for (bool button : {false, true}) {
    FlowWorld w;
    playertest::ManualInput in;
    w.world->setInputBackend(&in);
    w.load(R"({"objects": [{"name": "Creditos", "components": [{"type": "Creditos"}]}]})", "Creditos");
    // Other keys held for a whole second must not quit; only then is one of the two ways out
    // tried.
    in.held = {te::Key::Space, te::Key::A};
    w.seconds(1);
    EXPECT_FALSE(w.world->app().quitRequested);
    if (button) w.comp<Creditos>("Creditos").Sair();
    else in.pressOnce = {te::Key::Escape};
    w.frames(1);
    EXPECT_TRUE(w.world->app().quitRequested) << (button ? "exit button" : "Escape");
  }
}

TEST(SceneChain, AMissingOrBrokenSceneIsRefusedOnceAndPlayGoesOn) {
  FlowWorld w;
  // Fim is active from the start here, so it asks for the credits by itself while the loop below
  // asks for a scene that was never registered.
  w.load(R"({"objects": [{"name": "Fim", "components": [{"type": "Fim"}]}]})", "3");
  w.world->scenes().registerText("Creditos", "{ not json");
  testing::internal::CaptureStderr();
  for (int f = 0; f < 10; ++f) {
    w.world->scenes().load("Deserto");
    w.frames(1);
  }
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(w.world->scenes().currentName(), "3");
  // Ten frames of requests may leave just two lines in the log, one for the missing scene and one
  // for the broken one. A message repeated every frame would raise the count.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
  EXPECT_NE(err.find("no scene named 'Deserto'; staying in '3'"), std::string::npos) << err;
  EXPECT_NE(err.find("<Creditos>"), std::string::npos) << err << ": the broken scene, named once";
}

}  // namespace
