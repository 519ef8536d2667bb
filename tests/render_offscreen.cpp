// Offscreen rendering of the sandbox: the picture is not blank, the camera's
// background and the fog show, the quality settings change what is drawn,
// and the UI lands where the images say. Checks are tolerant: no exact pixels.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "app/session.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/gl_window.h"
#include "engine/render/parts.h"
#include "engine/render/text.h"
#include "engine/platform/preferences.h"
#include "engine/ui/ui.h"
#include "render_support.h"

namespace {

namespace fs = std::filesystem;

constexpr int kW = 640, kH = 360;

struct Image {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  // y counts from the bottom, as screen points do.
  te::Vec3 at(int x, int y) const {
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    const uint8_t* p = &rgba[(size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4];
    return te::Vec3(p[0], p[1], p[2]);
  }
  te::Vec3 at(te::Vec2 p) const { return at(int(p.x), int(p.y)); }
};

float luma(te::Vec3 c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

// The sandbox in a Session, as the game runs it, drawn by a GlRenderer.
class SandboxRender : public testutil::OffscreenSession<> {
 protected:
  void SetUp() override {
    if (!openWindow("render test", kW, kH, "render")) return;
    // The sandbox as it is played: the title menu was dismissed earlier in the launch.
    te::FilePreferences(te::preferencesFolder(data_.string()) + "/preferences").setInt("i", 1);
    tressidor::Options o;
    o.scene = "Sandbox";
    startSession(o);
    if (HasFatalFailure()) return;
    // Past the title menu, with the quality the test sets itself: the
    // settings component would apply the stored level every frame.
    session_->prefs().setInt("i", 1);
    if (te::Object* menus = world().find("StageUi/PauseMenu"))
      if (te::Component* c = menus->getByTypeName("Ajustes")) c->setEnabled(false);
  }
  Image frame(int frames = 2) {
    for (int i = 0; i < frames; ++i) session_->step(1.f / 60.f);
    Image img;
    EXPECT_TRUE(renderer_->readPixels(img.rgba, img.w, img.h));
    return img;
  }
  te::Light* moon() { return world().find("Base/Moon")->get<te::Light>(); }
};

TEST_F(SandboxRender, PictureIsNotBlankAndShowsSkyAndFog) {
  Image img = frame();
  ASSERT_EQ(img.w, kW);
  ASSERT_EQ(img.h, kH);
  // Not blank: many colours, real contrast.
  std::set<uint32_t> colours;
  double sum = 0, sq = 0;
  for (int y = 0; y < kH; y += 2)
    for (int x = 0; x < kW; x += 2) {
      te::Vec3 c = img.at(x, y);
      colours.insert(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b));
      float l = luma(c);
      sum += l;
      sq += double(l) * l;
    }
  double n = double(kW / 2) * double(kH / 2);
  double sd = std::sqrt(std::max(0.0, sq / n - (sum / n) * (sum / n)));
  EXPECT_GT(colours.size(), 200u);
  EXPECT_GT(sd, 8.0);

  // The sky fills what lies above the town (its look is checked in render_passes.cpp).
  ASSERT_NE(te::activeCamera(world()), nullptr);
  double top = 0;
  for (int x = 0; x < kW; ++x) top += luma(img.at(x, kH - 6));
  EXPECT_GT(top / kW, 12.0) << "not the black of an empty target";

  // Fog: with it, the middle of the picture (lane and town) lies nearer the fog colour than without.
  te::RenderSettings* look = te::renderSettingsOf(world());
  ASSERT_NE(look, nullptr);
  ASSERT_GT(look->fogDensity, 0.f);
  te::Vec3 fog = te::Vec3(look->fogColor) * 255.f;
  auto fogDistance = [&](const Image& im) {
    double d = 0;
    int k = 0;
    for (int y = kH * 45 / 100; y < kH * 60 / 100; y += 2)
      for (int x = kW / 10; x < kW * 6 / 10; x += 2, ++k) d += glm::length(im.at(x, y) - fog);
    return d / k;
  };
  double withFog = fogDistance(img);
  look->fogDensity = 0;
  double without = fogDistance(frame());
  EXPECT_LT(withFog + 4.0, without) << "fog pulls the far lane towards its colour";
}

TEST_F(SandboxRender, ButtonsLandOnTheirImages) {
  // The grab and climb buttons are shown by the game when they apply; here
  // the grab probe is switched off so that the grab button stays shown.
  if (te::Object* probe = world().find("PlayerArea/Player/pegacaixa"))
    if (te::Component* c = probe->getByTypeName("PegaCaixa")) c->setEnabled(false);
  world().find("StageUi/objetos/BotaoPega")->setActive(true);
  world().find("StageUi/objetos/ControlesEscada")->setActive(true);
  // The controls are switched by hand here, not by the pause menu; the title
  // menu slides away in its first 0.2 s.
  world().find("StageUi/PauseMenu")->getByTypeName("Pausa")->setEnabled(false);
  world().input().touchSeen = true;  // as a player who plays by touch sees them
  Image with = frame(20);
  world().find("StageUi/objetos")->setActive(false);
  Image without = frame();
  const char* names[] = {"BotaoEsquerda", "BotaoDireita", "BotaoPulo", "ControlesEscada/BotaoSobe",
                         "ControlesEscada/BotaoDesce", "BotaoPega", "BotaoPausa"};
  for (const char* name : names) {
    te::Object* o = world().find(std::string("StageUi/objetos/") + name);
    ASSERT_NE(o, nullptr) << name;
    const te::Image* img = o->get<te::Image>();
    ASSERT_NE(img, nullptr) << name;
    te::Vec2 lo, hi;
    img->rect(float(kW), float(kH), lo, hi);
    te::Vec2 c = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
    ASSERT_GT(half.x, 10.f) << name;
    // Inside the image, off its glyph: brighter with the UI than without.
    te::Vec2 inside = c + te::Vec2(-half.x * 0.78f, 0);
    EXPECT_GT(luma(with.at(inside)), luma(without.at(inside)) + 10.f) << name << " inside";
    // Just outside: untouched.
    for (te::Vec2 out : {c + te::Vec2(-half.x * 1.15f, 0), c + te::Vec2(0, half.y * 1.15f)})
      EXPECT_LT(glm::length(with.at(out) - without.at(out)), 4.f) << name << " outside";
    if (img->shape == "round") {
      te::Vec2 corner = c + half * 0.9f;
      EXPECT_LT(glm::length(with.at(corner) - without.at(corner)), 4.f) << name << ": round, so its corners stay clear";
    }
  }
}

TEST_F(SandboxRender, ShadowsAndQualitySettingsChangeWhatIsDrawn) {
  moon()->setShadowMode(te::ShadowMode::None);
  Image off = frame();
  EXPECT_EQ(renderer_->stats().shadowMaps, 0);
  moon()->setShadowMode(te::ShadowMode::Soft);
  Image on = frame();
  EXPECT_EQ(renderer_->stats().shadowMaps, 1);
  int darker = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (luma(on.at(x, y)) + 3.f < luma(off.at(x, y))) ++darker;
  EXPECT_GT(darker, 500) << "the moon's shadows darken part of the lane";

  te::QualitySettings& q = world().app().quality;
  q.pixelLightCount = 0;
  Image vertexLit = frame();
  EXPECT_EQ(renderer_->stats().pixelLights, 0);
  EXPECT_GT(renderer_->stats().vertexLights, 0);
  q.pixelLightCount = 1;
  Image pixelLit = frame();
  EXPECT_EQ(renderer_->stats().pixelLights, 1);
  int changed = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (glm::length(pixelLit.at(x, y) - vertexLit.at(x, y)) > 3.f) ++changed;
  EXPECT_GT(changed, 300) << "per-pixel lamps light the lane differently";

  struct AaCase {
    int setting, samples;
  };
  // The setting counts samples per pixel: 1 is one sample, no multisampling.
  for (AaCase c : {AaCase{0, 0}, AaCase{1, 0}, AaCase{2, 2}, AaCase{4, 4}}) {
    q.antiAliasing = c.setting;
    frame(1);
    EXPECT_EQ(renderer_->stats().samples, c.samples) << "antialiasing " << c.setting;
  }
  q.anisotropicFiltering = 0;
  frame(1);
  EXPECT_FLOAT_EQ(renderer_->stats().anisotropy, 1.f);
  q.anisotropicFiltering = 1;
  frame(1);
  EXPECT_GT(renderer_->stats().anisotropy, 1.f) << "the ground's own filtering";
}

TEST(RenderText, Utf8LabelsAreDrawnWhereTheyStand) {
  te::GlWindow window;
  if (!testutil::openGlWindow(window, "text test", kW, kH)) return;
  std::string error;
  if (te::findFontFile().empty()) GTEST_SKIP() << "no TrueType font on this machine";
  {
    te::World w;
    w.addSystem(std::make_unique<te::SceneLook>());
    w.input().screenWidth = kW;
    w.input().screenHeight = kH;
    std::string text = R"({"settings": {"fog": false, "vignette": false}, "objects": [
      {"name": "Cam", "components": [{"type": "Camera", "background": "#000000"}]},
      {"name": "A", "components": [{"type": "TextLabel", "text": "Configurações", "position": [320, 250], "fontSize": 36}]},
      {"name": "B", "components": [{"type": "TextLabel", "text": "Gráficos", "position": [100, 100], "fontSize": 30, "align": "left"}]}
    ]})";
    te::SceneSource src{"t", "<t>", text, 0};
    ASSERT_TRUE(w.loadSceneNow(src, error)) << error;
    auto& r = w.addSystem(std::make_unique<te::GlRenderer>());
    ASSERT_TRUE(r.init(error)) << error;
    ASSERT_TRUE(r.textAvailable());
    r.setViewport(kW, kH);
    w.frame(1.f / 60);
    Image img;
    ASSERT_TRUE(r.readPixels(img.rgba, img.w, img.h));
    auto bright = [&](int x0, int y0, int x1, int y1) {
      int n = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += luma(img.at(x, y)) > 128;
      return n;
    };
    EXPECT_GT(bright(200, 230, 440, 270), 300) << "centred label";
    EXPECT_GT(bright(100, 85, 250, 115), 200) << "left-aligned label starts at its position";
    EXPECT_EQ(bright(0, 85, 95, 115), 0) << "nothing left of a left-aligned label";
    EXPECT_EQ(bright(0, 300, kW, kH), 0);
  }
  window.close();
}

TEST(RenderText, FontCoversPortugueseAndDrawsAccents) {
  std::string path = te::findFontFile();
  if (path.empty()) GTEST_SKIP() << "no TrueType font on this machine";
  te::TextRenderer t;
  std::string error;
  ASSERT_TRUE(t.open(path, error)) << error;
  EXPECT_TRUE(t.covers("Configurações"));
  EXPECT_TRUE(t.covers("Gráficos"));
  te::TextImage plain, accented;
  ASSERT_TRUE(t.render("c", 32, plain));
  ASSERT_TRUE(t.render("ç", 32, accented));
  ASSERT_EQ(plain.rgba.size(), accented.rgba.size());
  EXPECT_NE(plain.rgba, accented.rgba) << "the cedilla is drawn";
  te::TextImage empty;
  EXPECT_FALSE(t.render("", 32, empty));
}

// The game's own command line: a screenshot of the sandbox, and the one-line
// refusal without a display.
TEST(RenderBinary, ScreenshotAndNoDisplay) {
  fs::path dir = fs::temp_directory_path() / ("tressidor-shot-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::string bin = TRESSIDOR_BINARY;
  std::string png = (dir / "s.png").string();
  std::string err = (dir / "err.txt").string();
  std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER '" + bin + "' --scene Sandbox --frames 1 --data-dir '" +
                    dir.string() + "' 2> '" + err + "'";
  int rc = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 1);
  std::ifstream ef(err);
  std::string line((std::istreambuf_iterator<char>(ef)), std::istreambuf_iterator<char>());
  EXPECT_NE(line.find("--headless"), std::string::npos) << line;
  EXPECT_NE(line.find("offscreen"), std::string::npos) << line;
  EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;

  cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" + bin + "' --scene Sandbox --frames 3 --size 320x180 --data-dir '" +
        dir.string() + "' --screenshot '" + png + "' 2> '" + err + "'";
  rc = std::system(cmd.c_str());
  if (WIFEXITED(rc) && WEXITSTATUS(rc) == 0) {
    std::ifstream f(png, std::ios::binary);
    char sig[8] = {};
    f.read(sig, 8);
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    EXPECT_GT(fs::file_size(png), 2000u);
  } else {
    std::ifstream e2(err);
    std::string why((std::istreambuf_iterator<char>(e2)), std::istreambuf_iterator<char>());
    testutil::preferOffscreen();
    te::GlWindow probe;
    std::string perr;
    if (!probe.open("probe", 64, 64, true, perr)) GTEST_SKIP() << "no GL context: " << perr;
    ADD_FAILURE() << "the screenshot run failed: " << why;
  }
  fs::remove_all(dir);
}

}  // namespace

// The player stays seen behind what stands between him and the camera: a
// wall set in front of him shows his shape over it, where it hides him.
TEST_F(SandboxRender, ThePlayerIsSeenThroughWhatHidesHim) {
  te::Object* player = world().findWithTag("jogador");
  ASSERT_NE(player, nullptr);
  frame(30);  // settled on the ground
  const te::Vec3 at = player->position();
  // A tall plain wall 1.5 in front of him (toward the camera), wide enough to hide him.
  te::Object& wall = world().create("parede_de_teste");
  wall.setPosition(at + te::Vec3(0, 1.0f, -1.5f));
  auto& mesh = wall.add<te::Mesh>();
  mesh.size = te::Vec3(4, 4, 0.2f);
  mesh.color = te::Vec4(0.3f, 0.3f, 0.32f, 1);
  Image hidden = frame();
  // The same view without his figure: what the wall alone looks like.
  te::Object* figure = player->child("boneco");
  ASSERT_NE(figure, nullptr);
  figure->setActive(false);
  Image alone = frame();
  figure->setActive(true);
  int shown = 0;
  for (int y = 0; y < kH; y += 2)
    for (int x = 0; x < kW; x += 2)
      if (luma(hidden.at(x, y)) > luma(alone.at(x, y)) + 12.f) ++shown;
  // His shape at this size covers some hundreds of sampled pixels.
  EXPECT_GT(shown, 60) << "the player is lost behind the wall";
}

// The dog in thick fog keeps its colour and a warm outline: drawn with its
// fog-readable part, it stands out from what the fog makes of it without.
TEST_F(SandboxRender, TheDogStaysReadableInTheFog) {
  te::Object* corpo = nullptr;
  for (const auto& o : world().objects())
    if (o->getByTypeName("IaCachorro")) corpo = o.get();
  ASSERT_NE(corpo, nullptr);
  te::Object* dog = corpo->parent();
  ASSERT_NE(dog, nullptr);
  te::Object* player = world().findWithTag("jogador");
  player->setPosition(te::Vec3(corpo->position().x - 4, player->position().y, 0));
  te::RenderSettings* look = te::renderSettingsOf(world());
  look->fogDensity = 0.12f;
  Image readable = frame(20);
  // The same frame as the fog alone would leave it.
  if (te::Component* part = dog->getByTypeName("FogReadable")) part->setEnabled(false);
  Image fogged = frame(1);
  int differ = 0;
  for (int y = 0; y < kH; y += 2)
    for (int x = 0; x < kW; x += 2)
      if (glm::length(readable.at(x, y) - fogged.at(x, y)) > 12.f) ++differ;
  EXPECT_GT(differ, 40) << "the fog washes the dog out as it does everything else";
}
