// Under a canvas, objects' positions move their images and labels on screen
// (an animator slides a panel that way); off a canvas they do not.
#include <gtest/gtest.h>

#include "engine/ui/ui.h"
#include "support.h"

namespace {

// Screen 1280 x 720 with a canvas at twice its reference width: scale 2.
const char* kScene = R"({"objects": [
  {"name": "Tela", "position": [999, 999, 0],
   "components": [{"type": "Canvas", "referenceResolution": [640, 360]}],
   "children": [
     {"name": "painel", "position": [100, 50, 7], "children": [
       {"name": "linha", "position": [-20, 10, 0], "components": [
         {"type": "Image", "position": [200, 100], "size": [40, 20]},
         {"type": "TextLabel", "text": "x", "position": [200, 100]}]}
     ]},
     {"name": "parado", "components": [{"type": "Image", "anchor": [1, 0], "position": [-50, 50], "size": [20, 20]}]}
   ]},
  {"name": "Mundo", "position": [500, 300, 0], "children": [
    {"name": "aviso", "components": [{"type": "Image", "position": [100, 100], "size": [20, 20]}]}]}
]})";

struct Screen {
  std::unique_ptr<te::World> world = testutil::makeWorld();
  Screen() {
    world->input().screenWidth = 1280;
    world->input().screenHeight = 720;
    testutil::loadText(*world, kScene);
  }
  te::Vec2 centre(const std::string& path) {
    te::Vec2 lo, hi;
    world->find(path)->get<te::Image>()->rect(1280, 720, lo, hi);
    return (lo + hi) * 0.5f;
  }
};

TEST(MovingUi, OffsetsBelowTheCanvasAddUpInLayoutPixels) {
  Screen s;
  // (200 + 100 - 20, 100 + 50 + 10) layout pixels, times 2; z and the canvas's own place do not count.
  EXPECT_EQ(s.centre("Tela/painel/linha"), te::Vec2(560, 320));
  EXPECT_EQ(s.world->find("Tela/painel/linha")->get<te::Image>()->screenPosition(), te::Vec2(560, 320));
  EXPECT_EQ(s.world->find("Tela/painel/linha")->get<te::TextLabel>()->screenPosition(1280, 720), te::Vec2(560, 320));
  EXPECT_EQ(s.centre("Tela/parado"), te::Vec2(1280 - 100, 100));
  EXPECT_EQ(s.centre("Mundo/aviso"), te::Vec2(100, 100)) << "off a canvas the transform places nothing";

  s.world->find("Tela/painel")->setLocalPosition(te::Vec3(100, 250, 0));
  EXPECT_EQ(s.centre("Tela/painel/linha"), te::Vec2(560, 720));
}

TEST(MovingUi, TapsFollowTheMovedImage) {
  Screen s;
  te::Object* linha = s.world->find("Tela/painel/linha");
  te::Button& b = linha->add<te::Button>();
  EXPECT_EQ(te::UiSystem::buttonAt(*s.world, te::Vec2(560, 320)), &b);
  EXPECT_EQ(te::UiSystem::buttonAt(*s.world, te::Vec2(400, 200)), nullptr) << "where it would stand unmoved";
}

}  // namespace
