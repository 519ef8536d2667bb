// The pause menu and its settings drawn offscreen, in English and Portuguese,
// on a 16:9 and a 20:9 phone screen: every label lies inside its panel (and
// inside its button), the panels cover the game, and labels rewritten every
// frame are rasterised once.
#include <gtest/gtest.h>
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

struct Rect {
  te::Vec2 lo, hi;
  bool contains(const Rect& r) const {
    return r.lo.x >= lo.x && r.lo.y >= lo.y && r.hi.x <= hi.x && r.hi.y <= hi.y;
  }
};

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
    tressidor::Options o;
    o.scene = "Sandbox";
    o.lang = lang;
    startSession(o);
  }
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
};

TEST_P(MenuRender, PauseMenuLabelsLieInsideThePanel) {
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
  frames(2);
  pausa()->Pausa_();
  pausa()->Configuracoes();
  frames(3);
  bool pt = std::get<0>(GetParam()) == te::Language::Portuguese;
  EXPECT_EQ(text("StageUi/PauseMenu/menu/config/graficos"), pt ? "Gráficos" : "Graphics");
  expectLabelsInside("StageUi/PauseMenu/menu/config", "StageUi/PauseMenu/menu/config/painel", 8, "StageUi/PauseMenu/menu/config/aviso");
  world().find("StageUi/PauseMenu/menu/config/aviso")->setActive(true);
  frames(2);
  expectLabelsInside("StageUi/PauseMenu/menu/config/aviso", "StageUi/PauseMenu/menu/config/aviso/painel", 2);
}

TEST_P(MenuRender, LabelsRewrittenEveryFrameAreRasterisedOnce) {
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

std::string caseName(const ::testing::TestParamInfo<std::tuple<te::Language, int, int>>& info) {
  return std::string(te::languageCode(std::get<0>(info.param))) + "_" + std::to_string(std::get<1>(info.param)) + "x" +
         std::to_string(std::get<2>(info.param));
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndScreens, MenuRender,
                         ::testing::Values(std::make_tuple(te::Language::English, 1280, 720),
                                           std::make_tuple(te::Language::Portuguese, 1280, 720),
                                           std::make_tuple(te::Language::English, 2400, 1080),
                                           std::make_tuple(te::Language::Portuguese, 2400, 1080)),
                         caseName);

}  // namespace
