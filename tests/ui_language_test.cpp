// The menus' texts: seventeen labels in English or Portuguese by the
// device's language, rewritten every frame.
#include <gtest/gtest.h>

#include "game/ui/traducao.h"
#include "ui_fixture.h"

using namespace tressidor;
using uitest::MenuWorld;

namespace {

// The label serves twice: as the name of a Traducao field and, after "L_", as the name of the
// object that the field points to.
struct Text {
  const char* label;
  const char* english;
  const char* portuguese;
};

// The game's own words, as they must read on screen.
const Text kTexts[] = {
    {"pausado", "Game Paused", "Jogo Pausado"},
    {"continuar", "Continue", "Continuar"},
    {"reiniciar", "Restart current level", "Reiniciar n\u00edvel atual"},
    {"config", "Settings", "Configura\u00e7\u00f5es"},
    {"sair", "exit", "Sair"},
    {"nota", "Rate this game!", "De uma nota para este jogo !"},
    {"opcoes", "Settings", "Configura\u00e7\u00f5es"},
    {"sombras", "Shadows", "Sombras"},
    {"qualidade", "Quality", "Qualidade"},
    {"graficos", "Graphics", "Gr\u00e1ficos"},
    {"som", "Sound", "Som"},
    {"apaga", "Delete data", "Apagar dados"},
    {"certeza", "Are you sure you want to delete all saved data?",
     "Tem certeza que deseja apagar todos os dados salvos ?"},
    {"apaga2", "Delete data", "Apagar dados"},
    {"indie", "An indie game", "Um jogo indie"},
    {"precione", "Press to start", "Precione para iniciar"},
    {"nota2", "Rate this game!", "De uma nota para este jogo !"},
};

// One label per field, each bound to its own object.
std::string labelsScene() {
  // For "som" the loop adds an object "L_som" and the field "som": "@L_som". Each object ends with
  // a comma because Textos follows the last one, and each field starts with one because it follows
  // the type. The text starts as "?", so a label that is never written fails the comparison.
  std::string objects, fields;
  for (const Text& t : kTexts) {
    objects += std::string(R"({"name": "L_)") + t.label + R"(", "components": [{"type": "TextLabel", "text": "?"}]},)";
    fields += std::string(", \"") + t.label + "\": \"@L_" + t.label + "\"";
  }
  return R"({"objects": [)" + objects + R"({"name": "Textos", "components": [{"type": "Traducao")" + fields +
         "}]}]}";
}

std::string labelText(MenuWorld& m, const char* label) {
  return m.find((std::string("L_") + label).c_str())->get<te::TextLabel>()->text;
}

}  // namespace

TEST(Language, SeventeenTextsByTheDeviceLanguage) {
  struct Case {
    te::Language device;
    int32_t before;  // Traducao.i before the start-up
    bool portuguese;
  };
  // The first two rows start from the opposite value, so a pass shows that the device's language
  // overwrites it; the last two share a device and differ by the starting value alone.
  const Case cases[] = {
      {te::Language::English, 1, false},
      {te::Language::Portuguese, 0, true},
      {te::Language::Other, 0, false},  // Spanish and the rest: English in a new run
      {te::Language::Other, 1, true},   // ...or what an earlier scene chose
  };
  for (const Case& c : cases) {
    MenuWorld m;
    // The language and the static both have to be in place before the load, as the start-up goes
    // by them.
    m.platform.language = c.device;
    Traducao::i = c.before;
    m.load(labelsScene());
    m.frames(1);
    EXPECT_EQ(Traducao::i, c.portuguese ? 1 : 0) << te::languageCode(c.device);
    for (const Text& t : kTexts)
      EXPECT_EQ(labelText(m, t.label), c.portuguese ? t.portuguese : t.english)
          << t.label << " " << te::languageCode(c.device);
  }
}

TEST(Language, ASpanishDeviceGetsEnglishStateWordsToo) {
  MenuWorld m;
  // The lookup answers for LANG alone and returns null for other names, so the result does not
  // depend on the machine running the test.
  m.platform.language = te::systemLanguage([](const char* n) -> const char* {
    return std::string(n) == "LANG" ? "es_ES.UTF-8" : nullptr;
  });
  EXPECT_EQ(m.platform.language, te::Language::Other);
  std::string scene = uitest::menuScene();
  // The last "]}" closes the objects array, so the new object becomes its final element. It has no
  // label fields: it is there for the choice of language, which the settings panel's words follow.
  scene.insert(scene.rfind("]}"), R"(, {"name": "Textos", "components": [{"type": "Traducao"}]})");
  m.load(scene);
  m.frames(1);
  EXPECT_EQ(m.find("Menu/Config/txtgraficos")->get<te::TextLabel>()->text, "Low");
  EXPECT_EQ(m.find("Menu/Config/txtsom")->get<te::TextLabel>()->text, "Switched on");
}

TEST(Language, LabelsAreRewrittenEveryFrame) {
  MenuWorld m;
  m.load(labelsScene());
  m.frames(1);
  m.find("L_pausado")->get<te::TextLabel>()->text = "something else";
  m.frames(1);
  EXPECT_EQ(labelText(m, "pausado"), "Game Paused");
}
