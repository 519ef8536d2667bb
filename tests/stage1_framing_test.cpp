// The stages' framing as the screen shows it: the camera follows the screen's
// shape, so that on a phone held sideways the player stands tall enough, the
// lane ahead of him shows, and no touch button covers him; the truck cut
// scene's camera follows it too.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/session.h"
#include "engine/platform/preferences.h"
#include "engine/render/parts.h"
#include "engine/ui/ui.h"
#include "game/scenes/enquadra_tela.h"
#include "scenario.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

// A stage ("1" or "3") launched headless on a screen of w x h, restarted at
// checkpoint n.
struct Screen {
  Screen(const char* scene, int w, int h, int checkpoint) {
    fs::path data =
        testutil::scratchDir("framing_" + std::string(scene) + "_" + std::to_string(w) + "_" + std::to_string(checkpoint)) /
        "data";
    fs::create_directories(data);
    {
      te::FilePreferences prefs((data / "preferences").string());
      prefs.setInt("i", 1);
      prefs.setInt("isave", checkpoint);
      if (std::string(scene) == "3") prefs.setInt("fazeatual1", 3);
    }
    tressidor::Options o;
    o.scene = scene;
    o.width = w;
    o.height = h;
    run = std::make_unique<testutil::Launch>(data, o, "");
  }
  std::unique_ptr<testutil::Launch> run;
};

// Where the game's camera draws a world point: pixels from the bottom-left
// (the view is mirrored in x, as the renderer draws it).
struct View {
  te::Mat4 viewProj;
  float w, h;
  te::Vec2 pixel(te::Vec3 p) const {
    te::Vec4 c = viewProj * te::Vec4(p, 1.f);
    te::Vec2 ndc(-c.x / c.w, c.y / c.w);
    return (ndc * 0.5f + 0.5f) * te::Vec2(w, h);
  }
};

View viewOf(te::World& world, float w, float h) {
  te::Camera* best = nullptr;
  for (const auto& o : world.objects())
    if (auto* c = o->get<te::Camera>(); c && o->activeInHierarchy() && (!best || c->depth > best->depth)) best = c;
  EXPECT_NE(best, nullptr);
  te::Object& eye = best->object();
  te::Mat4 view = glm::lookAt(eye.position(), eye.position() + eye.forward(), eye.transformDirection(te::Vec3(0, 1, 0)));
  te::Mat4 proj = glm::perspective(glm::radians(best->fieldOfView), w / h, best->nearPlane, best->farPlane);
  return {proj * view, w, h};
}

TEST(StageFraming, ThePlayerStandsTallTheLaneAheadShowsAndNoTouchButtonCoversHim) {
  struct Size {
    int w, h;
  } sizes[] = {{844, 390}, {2400, 1080}, {1280, 720}, {1024, 768}};
  // Stage 1: the start, the box yard, the dog's yard (the wide framing), the
  // warehouse, the building site (wide), the culvert (down, then under the
  // street), the garages, the depot's yard and its back yard, the heights' hoist
  // and their lift. Stage 3: the fence,
  // the walkway over the kennel, the canal's floor (3 below the bank), the pump
  // house's yard, the river bank.
  const std::pair<const char*, int> checkpoints[] = {{"1", 0},  {"1", 2},  {"1", 3},  {"1", 4},  {"1", 7},
                                                     {"1", 20}, {"1", 21}, {"1", 9},  {"1", 22}, {"1", 23},
                                                     {"1", 24}, {"1", 25}, {"3", 10}, {"3", 12}, {"3", 13},
                                                     {"3", 14}, {"3", 15}};
  for (const Size& s : sizes) {
    for (auto [scene, n] : checkpoints) {
      SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + " at checkpoint " + std::to_string(n) +
                   " of stage " + scene);
      Screen screen(scene, s.w, s.h, n);
      testutil::Launch& run = *screen.run;
      ASSERT_TRUE(run.started());
      for (int i = 0; i < 30; ++i) run.frame();
      View v = viewOf(run.world(), float(s.w), float(s.h));
      te::Vec3 feet = run.player()->position() - te::Vec3(0, 0.1f, 0);
      float tall = (v.pixel(feet + te::Vec3(0, 1.75f, 0)).y - v.pixel(feet).y) / float(s.h);
      EXPECT_GE(tall, 0.12f) << "his height on the screen";
      EXPECT_LE(tall, 0.35f) << "so close that little of the stage shows";
      // Seven units of lane ahead of him (and behind) stay on the screen.
      for (float dx : {-7.f, 7.f}) {
        te::Vec2 ahead = v.pixel(feet + te::Vec3(dx, 0, 0));
        EXPECT_GT(ahead.x, 0.f) << dx;
        EXPECT_LT(ahead.x, float(s.w)) << dx;
      }
      // His box on the screen meets no touch button (all shown, as for a touch player).
      te::Vec2 a = v.pixel(feet + te::Vec3(-0.4f, 0, 0)), b = v.pixel(feet + te::Vec3(0.4f, 1.75f, 0));
      te::Vec2 lo = glm::min(a, b), hi = glm::max(a, b);
      int buttons = 0;
      for (const char* name : {"BotaoEsquerda", "BotaoDireita", "BotaoPulo", "BotaoPega", "ControlesEscada/BotaoSobe",
                               "ControlesEscada/BotaoDesce"}) {
        te::Object* o = run.find(std::string("StageUi/objetos/") + name);
        ASSERT_NE(o, nullptr) << name;
        auto* img = o->get<te::Image>();
        ASSERT_NE(img, nullptr) << name;
        ++buttons;
        te::Vec2 blo, bhi;
        img->rect(float(s.w), float(s.h), blo, bhi);
        bool overlap = blo.x < hi.x && lo.x < bhi.x && blo.y < hi.y && lo.y < bhi.y;
        EXPECT_FALSE(overlap) << name << " covers him: button " << blo.x << ".." << bhi.x << " x " << blo.y << ".."
                              << bhi.y << ", he " << lo.x << ".." << hi.x << " x " << lo.y << ".." << hi.y;
      }
      EXPECT_EQ(buttons, 6);
    }
  }
}

// The rule itself, where the limits bite: a phone keeps the lane's span and
// shows him larger; a narrow screen widens; a screen so narrow that both
// limits cannot hold keeps his height.
TEST(Stage1Framing, TheFieldOfViewFollowsTheScreensShapeWithinItsLimits) {
  tressidor::EnquadraTela e;
  auto halfWidth = [](float fov, float aspect, float depth) {
    return std::tan(glm::radians(fov) / 2) * aspect * depth;
  };
  auto share = [&](float fov, float depth) { return e.altura / (2 * std::tan(glm::radians(fov) / 2) * depth); };
  const float depth = 11.f;
  float wide = e.fieldOfViewFor(45, 16.f / 9, depth);
  EXPECT_NEAR(wide, 45, 1e-3) << "the screen it was written for";
  float phone = e.fieldOfViewFor(45, 2400.f / 1080, depth);
  EXPECT_LT(phone, 45);
  EXPECT_NEAR(halfWidth(phone, 2400.f / 1080, depth), halfWidth(45, 16.f / 9, depth), 1e-3) << "the same lane";
  float square = e.fieldOfViewFor(45, 4.f / 3, depth);
  EXPECT_GT(square, 45);
  EXPECT_GE(halfWidth(square, 4.f / 3, depth), e.adiante - 1e-3);
  // Far back, the lane-ahead limit widens the view, up to his least share.
  float far = e.fieldOfViewFor(10, 4.f / 3, 30);
  EXPECT_NEAR(halfWidth(far, 4.f / 3, 30), e.adiante, 1e-3);
  float portrait = e.fieldOfViewFor(45, 9.f / 19.5f, depth);
  EXPECT_NEAR(share(portrait, depth), e.minimo * 1.05f, 1e-4) << "his height wins over the lane ahead";
  EXPECT_LT(halfWidth(portrait, 9.f / 19.5f, depth), e.adiante);
  EXPECT_EQ(e.fieldOfViewFor(45, 0, depth), 45) << "no screen yet: as written";
}

// The street at dusk shows its sky: along block 1, at the wide screen and at a
// phone's, nothing drawn rises into the top 3 degrees of the view, so the
// gradient, the moon and the skyline layers (drawn where no surface is) are
// seen above the roofs.
TEST(StageFraming, TheDuskSkyShowsOverTheStreet) {
  const float margin = 3.f;  // degrees under the top edge
  for (auto [w, h] : {std::pair<int, int>{1280, 720}, {844, 390}}) {
    Screen screen("1", w, h, 0);
    testutil::Launch& run = *screen.run;
    ASSERT_TRUE(run.started());
    for (float x : {2.f, 16.f, 30.f, 46.f, 62.f}) {
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " with the player at x " + std::to_string(x));
      run.player()->setPosition(te::Vec3(x, 0.1f, 0));
      for (int i = 0; i < 20; ++i) run.frame();
      te::Camera* cam = nullptr;
      for (const auto& o : run.world().objects())
        if (auto* c = o->get<te::Camera>(); c && o->activeInHierarchy() && (!cam || c->depth > cam->depth)) cam = c;
      ASSERT_NE(cam, nullptr);
      const te::Object& eye = cam->object();
      const te::Vec3 at = eye.position(), fwd = eye.forward(), up = eye.transformDirection(te::Vec3(0, 1, 0)),
                     right = glm::cross(fwd, up);
      const float top = cam->fieldOfView / 2 - margin;
      const float side = glm::degrees(std::atan(std::tan(glm::radians(cam->fieldOfView / 2)) * float(w) / float(h)));
      std::string worst;
      float highest = -90;
      for (const auto& o : run.world().objects()) {
        auto* m = o->get<te::Mesh>();
        if (!m || !o->activeInHierarchy()) continue;
        const te::Mat4 world = o->worldMatrix();
        // Points along the top and bottom edges of the mesh's box, front and
        // back: it covers the band if it reaches over the band's foot and its
        // lowest point is under the view's top (a sign wholly above is unseen).
        float high = -90, low = 90;
        for (float yf : {-0.5f, 0.5f})
          for (float zf : {-0.5f, 0.5f})
            for (int k = 0; k <= 8; ++k) {
              te::Vec3 local(-0.5f + k / 8.f, yf, zf);
              te::Vec3 p = te::Vec3(world * te::Vec4(local * m->size, 1.f)) - at;
              float ahead = glm::dot(p, fwd);
              if (ahead <= 0.1f) continue;
              if (std::abs(glm::degrees(std::atan2(glm::dot(p, right), ahead))) > side) continue;
              float rise = glm::degrees(std::atan2(glm::dot(p, up), ahead));
              high = std::max(high, rise);
              low = std::min(low, rise);
            }
        if (low < cam->fieldOfView / 2 && high > highest) {
          highest = high;
          worst = o->path();
        }
      }
      // The skyline layers' tallest roofs (mean height, its variation and the roof cap), straight ahead.
      const te::RenderSettings* look = te::renderSettingsOf(run.world());
      ASSERT_NE(look, nullptr);
      for (const te::SkylineLayer& l : look->sky.skyline) {
        te::Vec3 p = te::Vec3(at.x, look->sky.base + l.height * (1.18f + l.variation), l.z) - at;
        float rise = glm::degrees(std::atan2(glm::dot(p, up), glm::dot(p, fwd)));
        if (rise > highest) {
          highest = rise;
          worst = "the skyline layer at z " + std::to_string(l.z);
        }
      }
      EXPECT_LT(highest, top) << worst << " rises to " << highest << " degrees over the view's axis; the top edge is at "
                              << cam->fieldOfView / 2;
    }
  }
}

}  // namespace

// The truck cut scene framed by the screen's shape: settled over the
// roadside, every screen shows the same road across at the player's depth
// (a phone held sideways larger, a 4:3 screen with more above and below),
// with the truck and the player hiding in the grass in the picture.
TEST(StageFraming, TheTruckSceneShowsTheSameRoadAcrossOnEveryScreen) {
  float across = 0, tallAt16x9 = 0;
  for (auto [w, h] : {std::pair<int, int>{1280, 720}, {844, 390}, {1024, 768}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Screen screen("2", w, h, 0);
    testutil::Launch& run = *screen.run;
    ASSERT_TRUE(run.started());
    for (int i = 0; i < int(9.5 * 60); ++i) run.frame();
    ASSERT_EQ(run.world().scenes().currentName(), "2");
    te::Object* player = run.find("Jogador");
    te::Object* truck = run.find("Caminhao");
    ASSERT_TRUE(player && truck);
    View v = viewOf(run.world(), float(w), float(h));
    // The road's width on screen at the player's depth, in world units.
    const te::Vec3 p = player->position();
    const float span = 1.f / std::abs(v.pixel(p + te::Vec3(0.5f, 0, 0)).x - v.pixel(p - te::Vec3(0.5f, 0, 0)).x) * float(w);
    const float tall = std::abs(v.pixel(p + te::Vec3(0, 1, 0)).y - v.pixel(p).y) / float(h);
    if (w == 1280) {
      across = span;
      tallAt16x9 = tall;
    } else {
      EXPECT_NEAR(span, across, across * 0.01f) << "the same road across";
    }
    if (w == 844) {
      EXPECT_GT(tall, tallAt16x9 * 1.15f) << "larger on the phone";
    }
    for (te::Vec3 at : {p, truck->position() + te::Vec3(-2.5f, 1, 0), truck->position() + te::Vec3(2.5f, 1, 0)}) {
      te::Vec2 px = v.pixel(at);
      EXPECT_TRUE(px.x > 0 && px.x < float(w) && px.y > 0 && px.y < float(h)) << "in the picture: " << at.x;
    }
  }
}
