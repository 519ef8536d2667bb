// The menus drawn offscreen, in English and Portuguese, on a 16:9 screen, a
// 20:9 phone's full resolution and a phone's 844x390: every label of the
// pause menu, the settings, the delete confirmation, the title menu, the
// advertisement offer and the credits lies inside its panel and its button,
// the panels cover what lies beneath, and labels rewritten every frame are
// rasterised once.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "app/session.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/gl_window.h"
#include "engine/render/text.h"
#include "engine/scene/registry.h"
#include "engine/ui/ui.h"
#include "game/ui/pausa.h"
#include "render_support.h"

namespace {

namespace fs = std::filesystem;

// Runs a session offscreen, opens the pause menu through its component and compares where labels
// are drawn with the panels that should hold them. SetUp opens the window and the font before it
// starts the session, and each test steps some frames after changing the menu, before it measures.
// The boxes are in screen points with y counted upwards, so the pixel check has to flip y. Other
// tests read the count of rasterised texts and the renderer's statistics instead of boxes.
struct Rect {
  te::Vec2 lo, hi;
  bool contains(const Rect& r) const {
    return r.lo.x >= lo.x && r.lo.y >= lo.y && r.hi.x <= hi.x && r.hi.y <= hi.y;
  }
};

// Coordinates are cut to whole pixels, so a label that sticks out by less than one can print the
// same edge as its panel.
std::string show(const Rect& r) {
  return "[" + std::to_string(int(r.lo.x)) + "," + std::to_string(int(r.lo.y)) + " .. " + std::to_string(int(r.hi.x)) +
         "," + std::to_string(int(r.hi.y)) + "]";
}

class MenuRender : public testutil::OffscreenSession<::testing::TestWithParam<std::tuple<te::Language, int, int>>> {
 protected:
  void SetUp() override {
    auto [lang, w, h] = GetParam();
    if (!openWindow("menu render", w, h, "menus")) return;
    if (te::findFontFile().empty()) GTEST_SKIP() << "no TrueType font on this machine";
    std::string error;
    ASSERT_TRUE(font_.open(te::findFontFile(), error)) << error;
    lang_ = lang;
  }
  // Starts the game on `scene` (a scene file of the tests' data folder when it ends in .json).
  void start(const std::string& scene) {
    tressidor::Options o;
    if (scene.ends_with(".json")) o.sceneFile = std::string(TRESSIDOR_TEST_DATA) + "/" + scene;
    else o.scene = scene;
    o.lang = lang_;
    startSession(o);
  }
  bool portuguese() const { return lang_ == te::Language::Portuguese; }
  tressidor::Pausa* pausa() { return world().find("StageUi/PauseMenu")->get<tressidor::Pausa>(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) session_->step(1.f / 60.f);
  }
  Rect imageRect(const char* path) {
    te::Object* o = world().find(path);
    EXPECT_NE(o, nullptr) << path;
    Rect r;
    if (o) o->get<te::Image>()->rect(float(w_), float(h_), r.lo, r.hi);
    return r;
  }
  // Where a label's text is drawn, measured with the game's font.
  Rect labelRect(const te::TextLabel& t) {
    te::TextImage img;
    float px = t.screenFontSize(float(w_), float(h_));
    EXPECT_TRUE(font_.render(t.text, int(std::lround(px)), img)) << t.text;
    te::Vec2 at = t.screenPosition(float(w_), float(h_));
    float x0 = t.align == "left" ? at.x : t.align == "right" ? at.x - float(img.width) : at.x - float(img.width) / 2;
    // The font's line box holds room above and below the letters: a quarter of it is margin.
    float inkH = float(img.height) * 0.75f;
    return Rect{{x0, at.y - inkH / 2}, {x0 + float(img.width), at.y + inkH / 2}};
  }
  Rect labelRect(const char* path) {
    te::Object* o = world().find(path);
    EXPECT_NE(o, nullptr) << path;
    return o ? labelRect(*o->get<te::TextLabel>()) : Rect{};
  }
  // The label at `label` lies inside the image at `box` (its button or panel).
  void expectLabelIn(const char* label, const char* box) {
    Rect lr = labelRect(label), b = imageRect(box);
    EXPECT_TRUE(b.contains(lr)) << "'" << text(label) << "' " << show(lr) << " outside " << box << " " << show(b);
  }
  Rect screen() const { return Rect{{0, 0}, {float(w_), float(h_)}}; }
  // The colour drawn at screen point p (pixels from the bottom-left).
  te::Vec3 pixel(te::Vec2 p) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(renderer_->readPixels(rgba, w, h));
    int x = std::clamp(int(p.x), 0, w - 1), y = std::clamp(h - 1 - int(p.y), 0, h - 1);
    const uint8_t* px = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
    return te::Vec3(px[0], px[1], px[2]);
  }
  // Every live label below `root`, except those below `skip`, lies inside `panel`.
  void expectLabelsInside(const char* root, const char* panel, int expected, const char* skip = nullptr) {
    Rect box = imageRect(panel);
    te::Object* r = world().find(root);
    te::Object* s = skip ? world().find(skip) : nullptr;
    int labels = 0;
    std::vector<te::Object*> stack{r};
    while (!stack.empty()) {
      te::Object* o = stack.back();
      stack.pop_back();
      if (!o->activeInHierarchy() || o == s) continue;
      for (te::Object* c : o->children()) stack.push_back(c);
      const te::TextLabel* t = o->get<te::TextLabel>();
      if (!t || t->text.empty()) continue;
      ++labels;
      Rect lr = labelRect(*t);
      EXPECT_TRUE(box.contains(lr)) << "'" << t->text << "' " << show(lr) << " outside " << panel << " " << show(box);
      if (o->get<te::Image>()) {
        Rect button;
        o->get<te::Image>()->rect(float(w_), float(h_), button.lo, button.hi);
        EXPECT_TRUE(button.contains(lr)) << "'" << t->text << "' " << show(lr) << " outside its button " << show(button);
      }
    }
    EXPECT_EQ(labels, expected) << root;
  }
  std::string text(const char* path) { return world().find(path)->get<te::TextLabel>()->text; }

  te::TextRenderer font_;
  te::Language lang_ = te::Language::English;
};

TEST_P(MenuRender, PauseMenuLabelsLieInsideThePanel) {
  start("Sandbox");
  frames(2);
  pausa()->Pausa_();
  frames(3);
  bool pt = std::get<0>(GetParam()) == te::Language::Portuguese;
  EXPECT_EQ(text("StageUi/PauseMenu/menu/pausado"), pt ? "Jogo Pausado" : "Game Paused");
  expectLabelsInside("StageUi/PauseMenu/menu", "StageUi/PauseMenu/menu/painel", 6, "StageUi/PauseMenu/menu/config");

  // The panel covers the game: its middle has the panel's dark blue.
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  ASSERT_TRUE(renderer_->readPixels(rgba, w, h));
  Rect panel = imageRect("StageUi/PauseMenu/menu/painel");
  int x = int(panel.lo.x) + 8, y = h - 1 - int(panel.hi.y) + 8;  // near its top-left corner, rows from the top
  const uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
  EXPECT_LT(p[0], 60);
  EXPECT_LT(p[1], 60);
  EXPECT_LT(p[0], p[2]) << "the panel is blue-black";
}

TEST_P(MenuRender, SettingsAndConfirmationLabelsLieInsideTheirPanels) {
  start("Sandbox");
  frames(2);
  pausa()->Pausa_();
  pausa()->Configuracoes();
  frames(3);
  const bool pt = portuguese();
  EXPECT_EQ(text("StageUi/PauseMenu/menu/config/graficos"), pt ? "Gráficos" : "Graphics");
  // The shadows row shows a word, as the other rows do.
  EXPECT_EQ(text("StageUi/PauseMenu/menu/config/liga"), pt ? "desligado" : "off");
  expectLabelsInside("StageUi/PauseMenu/menu/config", "StageUi/PauseMenu/menu/config/painel", 9, "StageUi/PauseMenu/menu/config/aviso");
  // The toggles' state words each inside its toggle.
  expectLabelIn("StageUi/PauseMenu/menu/config/txtgraficos", "StageUi/PauseMenu/menu/config/grafico1");
  expectLabelIn("StageUi/PauseMenu/menu/config/txtsom", "StageUi/PauseMenu/menu/config/som1");
  const Rect deleteButton = imageRect("StageUi/PauseMenu/menu/config/apagar");
  const Rect soundToggle = imageRect("StageUi/PauseMenu/menu/config/som1");
  world().find("StageUi/PauseMenu/menu/config/aviso")->setActive(true);
  frames(2);
  expectLabelsInside("StageUi/PauseMenu/menu/config/aviso", "StageUi/PauseMenu/menu/config/aviso/painel", 3);
  EXPECT_EQ(text("StageUi/PauseMenu/menu/config/aviso/cancela"), pt ? "Cancelar" : "Cancel");
  // The confirmation covers the whole settings panel, opaque: nothing of the
  // panel beneath shows through, where the delete button and the sound toggle were.
  Rect cover = imageRect("StageUi/PauseMenu/menu/config/aviso/painel");
  EXPECT_TRUE(cover.contains(imageRect("StageUi/PauseMenu/menu/config/painel"))) << show(cover);
  te::Vec4 c = world().find("StageUi/PauseMenu/menu/config/aviso/painel")->get<te::Image>()->color;
  const te::Vec3 expect = te::Vec3(c) * 255.f;
  for (te::Vec2 p : {(deleteButton.lo + deleteButton.hi) * 0.5f, te::Vec2(deleteButton.lo.x + 4, deleteButton.hi.y - 4),
                     te::Vec2(soundToggle.hi.x - 4, soundToggle.lo.y + 4)}) {
    te::Vec3 got = pixel(p);
    EXPECT_LT(glm::length(got - expect), 6.f) << "at " << p.x << "," << p.y << ": " << got.x << "," << got.y << "," << got.z;
  }
}

// The title menu: its texts inside their buttons and on the screen, the
// rate button wide enough for the Portuguese.
TEST_P(MenuRender, TitleMenuLabelsLieInsideTheirButtons) {
  start("Sandbox");
  frames(3);
  ASSERT_TRUE(te::isActive(world().find("StageUi/menuobj")));
  EXPECT_EQ(text("StageUi/menuobj/nota2"), portuguese() ? "De uma nota para este jogo !" : "Rate this game!");
  expectLabelIn("StageUi/menuobj/precione", "StageUi/menuobj/BotaoIniciar");
  expectLabelIn("StageUi/menuobj/nota2", "StageUi/menuobj/BotaoNota");
  for (const char* label : {"StageUi/menuobj/titulo", "StageUi/menuobj/indie"})
    EXPECT_TRUE(screen().contains(labelRect(label))) << label;
}

// The advertisement offer: the caption under its button, on the screen.
TEST_P(MenuRender, AdOfferCaptionLiesUnderItsButton) {
  start("menus_ad_offer.json");
  world().find("AdOffer/tela/oferta")->setActive(true);
  frames(3);
  EXPECT_EQ(text("AdOffer/tela/oferta/legenda"), portuguese() ? "Ver um anúncio" : "Watch an ad");
  Rect caption = labelRect("AdOffer/tela/oferta/legenda"), button = imageRect("AdOffer/tela/oferta/botao");
  EXPECT_TRUE(screen().contains(caption)) << show(caption);
  EXPECT_LE(caption.hi.y, button.lo.y) << "under the button " << show(caption) << " " << show(button);
  EXPECT_NEAR((caption.lo.x + caption.hi.x) / 2, (button.lo.x + button.hi.x) / 2, 2.f);
}

// The credits: the roles and names inside the band, the buttons' texts inside the buttons.
TEST_P(MenuRender, CreditsLabelsLieInsideTheBandAndTheButtons) {
  start("Creditos");
  frames(2);
  world().find("Tela/botoes")->setActive(true);
  frames(2);
  EXPECT_EQ(text("Tela/botoes/sair"), portuguese() ? "Sair" : "exit");
  expectLabelIn("Tela/botoes/nota", "Tela/botoes/BotaoNota");
  expectLabelIn("Tela/botoes/sair", "Tela/botoes/BotaoSair");
  EXPECT_TRUE(screen().contains(labelRect("Tela/botoes/obrigado")));
  const Rect band = imageRect("Tela/faixa/veu7");  // the band at its old, full width
  int names = 0;
  for (te::Object* o : world().find("Tela/rolo")->children()) {
    Rect r = labelRect(*o->get<te::TextLabel>());
    EXPECT_GE(r.lo.x, band.lo.x) << o->get<te::TextLabel>()->text;
    EXPECT_LE(r.hi.x, band.hi.x) << o->get<te::TextLabel>()->text;
    ++names;
  }
  EXPECT_EQ(names, 16);
}

TEST_P(MenuRender, LabelsRewrittenEveryFrameAreRasterisedOnce) {
  start("Sandbox");
  frames(2);
  pausa()->Pausa_();
  pausa()->Configuracoes();
  frames(5);
  int64_t before = te::textsRasterised();
  frames(30);
  EXPECT_EQ(te::textsRasterised(), before);
}

TEST_P(MenuRender, LowAndBeautifulDrawDifferently) {
  // Low: the stage's lamps per vertex and the scene at a lower internal
  // resolution; beautiful: the nearest lamp per pixel, full resolution.
  start("Sandbox");
  auto* ajustes = world().find("StageUi/PauseMenu")->getByTypeName("Ajustes");
  ASSERT_NE(ajustes, nullptr);
  std::string why;
  ASSERT_TRUE(te::Registry::global().invoke(*ajustes, "Graficoleve", "", &why)) << why;
  frames(3);
  EXPECT_EQ(renderer_->stats().pixelLights, 0);
  int lowWidth = renderer_->stats().sceneWidth;
  ASSERT_TRUE(te::Registry::global().invoke(*ajustes, "GraficoBom", "", &why)) << why;
  frames(3);
  EXPECT_EQ(renderer_->stats().pixelLights, 1);
  EXPECT_EQ(renderer_->stats().sceneWidth, w_);
  EXPECT_LT(lowWidth, w_);
}

// GoogleTest wants unique names of letters, digits and underscores, so the size is joined with an
// x, as in a name ending in _1280x720.
std::string caseName(const ::testing::TestParamInfo<std::tuple<te::Language, int, int>>& info) {
  return std::string(te::languageCode(std::get<0>(info.param))) + "_" + std::to_string(std::get<1>(info.param)) + "x" +
         std::to_string(std::get<2>(info.param));
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndScreens, MenuRender,
                         ::testing::Values(std::make_tuple(te::Language::English, 1280, 720),
                                           std::make_tuple(te::Language::Portuguese, 1280, 720),
                                           std::make_tuple(te::Language::English, 2400, 1080),
                                           std::make_tuple(te::Language::Portuguese, 2400, 1080),
                                           std::make_tuple(te::Language::English, 844, 390),
                                           std::make_tuple(te::Language::Portuguese, 844, 390)),
                         caseName);

}  // namespace
