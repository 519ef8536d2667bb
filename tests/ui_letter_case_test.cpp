// Letter case at display: the words stay the game's own ("exit",
// "beautiful"), the layout capitalises them where it shows them, and no
// label of the menus, the intro or the credits begins with a small letter.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "game/ui/pausa.h"
#include "scenario.h"
#include "support.h"

namespace {

// Each row gives a text, a case name and the text expected on display. "capital" raises only the
// first letter it finds, past spaces, digits or symbols ("3 vidas" gives "3 Vidas"), and leaves
// the rest; "sentence" also lowers what follows. An empty case name changes nothing.
TEST(LetterCase, CapitalAndSentenceChangeOnlyLetters) {
  struct Case {
    const char* text;
    const char* letterCase;
    const char* shown;
  } cases[] = {
      {"exit", "capital", "Exit"},
      {"beautiful", "capital", "Beautiful"},
      {"Low", "capital", "Low"},
      {"élan vital", "capital", "Élan vital"},
      {"  off", "capital", "  Off"},
      {"look for a dark place to play", "sentence", "Look for a dark place to play"},
      {"Increase the Brightness of Your Device", "sentence", "Increase the brightness of your device"},
      {"Aumente o Brilho do seu Aparelho", "sentence", "Aumente o brilho do seu aparelho"},
      {"ÁGUA É VIDA", "sentence", "Água é vida"},
      {"3 vidas", "capital", "3 Vidas"},
      {"✔ ok", "capital", "✔ Ok"},
      {"exit", "", "exit"},
      {"", "capital", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(te::inLetterCase(c.text, c.letterCase), c.shown) << c.text;
  te::TextLabel label;
  label.letterCase = "capital";
  label.text = "exit";
  EXPECT_EQ(label.shown(), "Exit");
  EXPECT_EQ(label.text, "exit") << "the word itself is kept";
  // Set after shown() has already answered once, so a result kept from "exit" would be caught
  // here.
  label.setText("bonito");
  EXPECT_EQ(label.shown(), "Bonito");
}

// Every live label's first letter, as drawn, is a capital.
void expectNoSmallFirstLetter(te::World& w, const std::string& where) {
  // Counts the labels looked at, so a screen with no active label fails instead of passing
  // unchecked.
  int seen = 0;
  for (te::Component* c : w.ofType<te::TextLabel>()) {
    // Hidden labels are skipped, so the caller must open a panel before its labels are checked.
    if (!c->object().activeInHierarchy()) continue;
    const std::string& s = static_cast<te::TextLabel*>(c)->shown();
    // Unsigned, because the bytes of accented UTF-8 letters can be negative as plain char, which
    // isspace and islower do not accept.
    for (unsigned char ch : s) {
      if (std::isspace(ch)) continue;
      EXPECT_FALSE(std::islower(ch)) << where << ": " << c->object().path() << " shows \"" << s << "\"";
      // Only the first character that is not a space is judged; a digit or symbol there passes.
      break;
    }
    ++seen;
  }
  EXPECT_GT(seen, 0) << where;
}

TEST(LetterCase, NoLabelOfTheMenusIntroOrCreditsBeginsSmall) {
  for (const char* lang : {"en", "pt"}) {
    for (const char* scene : {"Intro", "Creditos", "Sandbox"}) {
      tressidor::Options o;
      o.scene = scene;
      te::Language l;
      ASSERT_TRUE(te::languageFromCode(lang, l));
      o.lang = l;
      testutil::ScenarioRun run(std::string("case_") + scene + lang, o, "");
      ASSERT_TRUE(run.started());
      run.dismissTitleMenu();
      run.seconds(1);
      // The buttons are switched on by hand rather than waiting for the roll to end.
      if (std::string(scene) == "Creditos") {
        run.obj("Tela/botoes").setActive(true);
        run.seconds(0.1);
      }
      if (std::string(scene) == "Sandbox") {
        // Both rows of each setting, as they are drawn: sound off and the high quality too.
        auto* pausa = run.obj("StageUi/PauseMenu").get<tressidor::Pausa>();
        pausa->Pausa_();
        run.seconds(0.1);
        expectNoSmallFirstLetter(run.world(), std::string(scene) + " " + lang + " pause");
        pausa->Configuracoes();
        run.seconds(0.1);
        expectNoSmallFirstLetter(run.world(), std::string(scene) + " " + lang + " settings");
        // Called by name on the Ajustes component; the check after this block then reads the
        // labels they leave showing.
        for (const char* h : {"GraficoBom", "SomDesliga"})
          ASSERT_TRUE(te::Registry::global().invoke(*run.obj("StageUi/PauseMenu").getByTypeName("Ajustes"), h, "",
                                                    nullptr));
        run.seconds(0.1);
      }
      // The only check for the intro and the credits, and the third for the sandbox.
      expectNoSmallFirstLetter(run.world(), std::string(scene) + " " + lang);
    }
  }
}

}  // namespace
