// The settings panel: the saved quality and sound choices applied every
// frame and shown in the text language, the shadow choice of the scene.
#include <gtest/gtest.h>

#include "engine/scene/registry.h"
#include "game/ui/traducao.h"
#include "ui_fixture.h"

using namespace tressidor;
using uitest::MenuWorld;

namespace {
// Looks the light up on each call, so a test can load the scene again without holding on to an
// object of the previous one.
te::Light* moon(MenuWorld& m) { return m.find("Moon")->get<te::Light>(); }
std::string text(MenuWorld& m, const char* label) {
  return m.find((std::string("Menu/Config/") + label).c_str())->get<te::TextLabel>()->text;
}
}  // namespace

// With nothing stored both choices are 0, and for isom 0 means sound on. The shadow marks read the
// other way round from their names: liga is the one shown while there are no shadows.
TEST(Settings, AnEmptyStoreGivesLowQualitySoundOnAndNoShadows) {
  MenuWorld m;
  m.load();
  m.frames(1);
  EXPECT_EQ(Ajustes::isom, 0);
  EXPECT_EQ(m.ajustes->igraficos, 0);
  EXPECT_EQ(m.world->app().quality.level, 0);
  EXPECT_EQ(moon(m)->shadowMode(), te::ShadowMode::None);
  EXPECT_TRUE(m.find("Menu/Config/liga")->activeSelf());
  EXPECT_FALSE(m.find("Menu/Config/desliga")->activeSelf());
}

TEST(Settings, RowsByStoredValueAndLanguage) {
  struct Case {
    int32_t graficos, som, language;
    const char* graphicsWord;
    const char* soundWord;
    int pixelLights, aniso, aa, bones;
  };
  // One pair of columns drives each result: graficos picks the quality numbers and the grafico
  // mark, som the sound mark, and language only the wording. In the last row, 1, 0, 1 gives
  // "bonito" with grafico2, and "Ligado" with som1.
  const Case cases[] = {
      {0, 0, 0, "Low", "Switched on", 0, 0, 0, 1},
      {1, 1, 0, "beautiful", "off", 1, 1, 1, 2},
      {0, 1, 1, "Leve", "desligado", 0, 0, 0, 1},
      {1, 0, 1, "bonito", "Ligado", 1, 1, 1, 2},
  };
  for (const Case& c : cases) {
    MenuWorld m;
    // Language and stored choices are in place before the load, so the very first frame already
    // works from them.
    Traducao::i = c.language;
    m.prefs.setInt("igraficos", c.graficos);
    m.prefs.setInt("isom", c.som);
    m.load();
    m.frames(1);
    std::string at = "graficos " + std::to_string(c.graficos) + " som " + std::to_string(c.som);
    EXPECT_EQ(text(m, "txtgraficos"), c.graphicsWord) << at;
    EXPECT_EQ(text(m, "txtsom"), c.soundWord) << at;
    EXPECT_EQ(m.find("Menu/Config/grafico1")->activeSelf(), c.graficos == 0) << at;
    EXPECT_EQ(m.find("Menu/Config/grafico2")->activeSelf(), c.graficos == 1) << at;
    EXPECT_EQ(m.find("Menu/Config/som1")->activeSelf(), c.som == 0) << at;
    EXPECT_EQ(m.find("Menu/Config/som2")->activeSelf(), c.som == 1) << at;
    const te::QualitySettings& q = m.world->app().quality;
    EXPECT_EQ(q.pixelLightCount, c.pixelLights) << at;
    EXPECT_EQ(q.anisotropicFiltering, c.aniso) << at;
    EXPECT_EQ(q.antiAliasing, c.aa) << at;
    EXPECT_EQ(q.blendWeights, c.bones) << at;
    EXPECT_EQ(q.level, c.graficos) << at;
  }
}

TEST(Settings, AForeignStoredValueKeepsThePreviousState) {
  MenuWorld m;
  m.prefs.setInt("igraficos", 1);
  m.prefs.setInt("isom", 1);
  m.load();
  m.frames(1);
  // The first frame has applied 1 and 1. Now 7 and -2, which match neither row, replace the values
  // in memory; the words, marks and quality must stay as that frame left them, not fall back to
  // the row for 0.
  m.ajustes->igraficos = 7;
  Ajustes::isom = -2;
  m.frames(2);
  EXPECT_EQ(text(m, "txtgraficos"), "beautiful");
  EXPECT_EQ(text(m, "txtsom"), "off");
  EXPECT_TRUE(m.find("Menu/Config/grafico2")->activeSelf());
  EXPECT_TRUE(m.find("Menu/Config/som2")->activeSelf());
  EXPECT_EQ(m.world->app().quality.level, 1);
  EXPECT_EQ(m.world->app().quality.pixelLightCount, 1);
}

TEST(Settings, ForeignLanguageWritesNoWordButAppliesTheRow) {
  MenuWorld m;
  Traducao::i = 5;
  m.prefs.setInt("igraficos", 1);
  m.load();
  // Written after the load and before the first frame, so a word put there by the panel would
  // replace it and be noticed. The quality row doesn't depend on the language and still applies.
  m.find("Menu/Config/txtgraficos")->get<te::TextLabel>()->text = "as the scene has it";
  m.frames(1);
  EXPECT_EQ(text(m, "txtgraficos"), "as the scene has it");
  EXPECT_EQ(m.world->app().quality.level, 1);
}

TEST(Settings, HandlersSetTheChoiceAndSaveItAtOnce) {
  struct Case {
    const char* handler;
    const char* key;  // "" : nothing saved
    int32_t saved;
  };
  const Case cases[] = {
      {"SomLiga", "isom", 0}, {"SomDesliga", "isom", 1}, {"Graficoleve", "igraficos", 0},
      {"GraficoBom", "igraficos", 1}, {"Liga", "", 0}, {"Desliga", "", 0},
  };
  for (const Case& c : cases) {
    MenuWorld m;
    // Both keys start at 5, a value none of the handlers stores, so even saving a 0 can be told
    // from saving nothing.
    m.prefs.setInt("isom", 5);
    m.prefs.setInt("igraficos", 5);
    m.load();
    m.frames(1);
    ASSERT_TRUE(te::Registry::global().invoke(*m.ajustes, c.handler, "", nullptr)) << c.handler;
    // An empty key marks the two shadow handlers, which must leave both stored values at 5. For
    // the others the value in memory has to match the stored one without a frame in between.
    if (c.key[0]) {
      EXPECT_EQ(m.prefs.getInt(c.key), c.saved) << c.handler;
      int32_t mirror = std::string(c.key) == "isom" ? Ajustes::isom : m.ajustes->igraficos;
      EXPECT_EQ(mirror, c.saved) << c.handler;
    } else {
      EXPECT_EQ(m.prefs.getInt("isom"), 5) << c.handler;
      EXPECT_EQ(m.prefs.getInt("igraficos"), 5) << c.handler;
    }
  }
}

TEST(Settings, ShadowChoiceSwitchesTheLightAndDoesNotSurviveASceneLoad) {
  MenuWorld m;
  m.load();
  m.frames(1);
  // Desliga is the handler that turns the shadows on: the light goes from None to Soft.
  m.ajustes->Desliga();
  m.frames(1);
  EXPECT_EQ(moon(m)->shadowMode(), te::ShadowMode::Soft);
  EXPECT_TRUE(m.find("Menu/Config/desliga")->activeSelf());
  EXPECT_FALSE(m.find("Menu/Config/liga")->activeSelf());
  // Quality is changed just before the load as a contrast: it comes back from the preferences as
  // 1, while the shadow choice, which is not stored, returns to its starting state with ligado
  // true.
  m.ajustes->GraficoBom();
  m.load();
  m.frames(1);
  EXPECT_TRUE(m.ajustes->ligado);
  EXPECT_EQ(moon(m)->shadowMode(), te::ShadowMode::None);
  EXPECT_EQ(m.ajustes->igraficos, 1) << "the saved quality does survive";
}
