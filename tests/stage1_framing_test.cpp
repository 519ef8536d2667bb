// The stages' framing as the screen shows it: the camera follows the screen's
// shape, so that on a phone held sideways the player stands tall enough, the
// lane ahead of him shows, and no touch button covers him; the truck cut
// scene's camera follows it too.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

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

// How high, in degrees over the view's axis, anything drawn reaches into the
// top of the view with the player standing at x (and what it is), after 20
// frames there: the skyline layers' tallest roofs (mean height, its variation
// and the roof cap) straight ahead and, with `meshes`, every mesh in view (one
// counts only if its lowest point is under the top edge: a sign wholly above
// is unseen).
struct Rise {
  float highest = -90, top = 0, edge = 0;
  std::string worst;
};
Rise riseIntoTheTop(testutil::Launch& run, int w, int h, float x, float band, bool meshes) {
  run.player()->setPosition(te::Vec3(x, 0.1f, 0));
  for (int i = 0; i < 20; ++i) run.frame();
  te::Camera* cam = nullptr;
  for (const auto& o : run.world().objects())
    if (auto* c = o->get<te::Camera>(); c && o->activeInHierarchy() && (!cam || c->depth > cam->depth)) cam = c;
  Rise r;
  if (!cam) {
    ADD_FAILURE() << "no live camera";
    return r;
  }
  const te::Object& eye = cam->object();
  const te::Vec3 at = eye.position(), fwd = eye.forward(), up = eye.transformDirection(te::Vec3(0, 1, 0)),
                 right = glm::cross(fwd, up);
  r.edge = cam->fieldOfView / 2;
  r.top = r.edge - band;
  const float side = glm::degrees(std::atan(std::tan(glm::radians(cam->fieldOfView / 2)) * float(w) / float(h)));
  for (const auto& o : run.world().objects()) {
    auto* m = o->get<te::Mesh>();
    if (!meshes || !m || !o->activeInHierarchy()) continue;
    const te::Mat4 world = o->worldMatrix();
    // Points along the top and bottom edges of the mesh's box, front and back.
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
    if (low < r.edge && high > r.highest) {
      r.highest = high;
      r.worst = o->path();
    }
  }
  const te::RenderSettings* look = te::renderSettingsOf(run.world());
  if (!look) {
    ADD_FAILURE() << "no render settings";
    return r;
  }
  for (const te::SkylineLayer& l : look->sky.skyline) {
    te::Vec3 p = te::Vec3(at.x, look->sky.base + l.height * (1.18f + l.variation), l.z) - at;
    float rise = glm::degrees(std::atan2(glm::dot(p, up), glm::dot(p, fwd)));
    if (rise > r.highest) {
      r.highest = rise;
      r.worst = "the skyline layer at z " + std::to_string(l.z);
    }
  }
  return r;
}

// The street at dusk shows its sky: along block 1, at the wide screen and at a
// phone's, nothing drawn rises into the top 3 degrees of the view, so the
// gradient, the moon and the skyline layers (drawn where no surface is) are
// seen above the roofs.
TEST(StageFraming, TheDuskSkyShowsOverTheStreet) {
  for (auto [w, h] : {std::pair<int, int>{1280, 720}, {844, 390}}) {
    Screen screen("1", w, h, 0);
    testutil::Launch& run = *screen.run;
    ASSERT_TRUE(run.started());
    for (float x : {2.f, 16.f, 30.f, 46.f, 62.f}) {
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " with the player at x " + std::to_string(x));
      Rise r = riseIntoTheTop(run, w, h, x, 3.f, true);
      EXPECT_LT(r.highest, r.top) << r.worst << " rises to " << r.highest << " degrees over the view's axis; the top edge is at "
                                  << r.edge;
    }
  }
}

// The share of the top of the view that shows the sky (or the skyline drawn on
// it) with the player standing at x, after 20 frames there: rays from the eye
// through `columns` points across the view, `band` degrees under its top edge,
// each stopped by any solid mesh's box in the way (see-through ones, a fence's
// wire, a tarp, let the sky through; other shapes count as their boxes).
float skyShare(testutil::Launch& run, int w, int h, float x, float band, std::string& blocker) {
  run.player()->setPosition(te::Vec3(x, 0.1f, 0));
  for (int i = 0; i < 20; ++i) run.frame();
  te::Camera* cam = nullptr;
  for (const auto& o : run.world().objects())
    if (auto* c = o->get<te::Camera>(); c && o->activeInHierarchy() && (!cam || c->depth > cam->depth)) cam = c;
  if (!cam) {
    ADD_FAILURE() << "no live camera";
    return 0;
  }
  const te::Object& eye = cam->object();
  const te::Vec3 at = eye.position(), fwd = eye.forward(), up = eye.transformDirection(te::Vec3(0, 1, 0)),
                 right = glm::cross(fwd, up);
  const float tanTop = std::tan(glm::radians(cam->fieldOfView / 2 - band));
  const float tanSide = std::tan(glm::radians(cam->fieldOfView / 2)) * float(w) / float(h);
  struct Solid {
    te::Mat4 toLocal;
    te::Vec3 half;
    std::string path;
  };
  std::vector<Solid> solids;
  for (const auto& o : run.world().objects()) {
    auto* m = o->get<te::Mesh>();
    if (!m || !o->activeInHierarchy() || m->color.a < 1.f) continue;
    solids.push_back({glm::inverse(o->worldMatrix()), m->size * 0.5f, o->path()});
  }
  const int columns = 48;
  int open = 0;
  std::map<std::string, int> hits;
  for (int c = 0; c < columns; ++c) {
    const float tanH = tanSide * (-1.f + (2.f * c + 1.f) / columns);
    const te::Vec3 dir = fwd + up * tanTop + right * tanH;
    bool covered = false;
    for (const Solid& sd : solids) {
      // The ray in the box's own frame, then the slab test against its extents.
      te::Vec3 o(sd.toLocal * te::Vec4(at, 1.f)), d(sd.toLocal * te::Vec4(dir, 0.f));
      float t0 = 0, t1 = cam->farPlane;
      for (int k = 0; k < 3 && t0 <= t1; ++k) {
        if (std::abs(d[k]) < 1e-9f) {
          if (std::abs(o[k]) > sd.half[k]) t1 = -1;
          continue;
        }
        float a = (-sd.half[k] - o[k]) / d[k], b = (sd.half[k] - o[k]) / d[k];
        t0 = std::max(t0, std::min(a, b));
        t1 = std::min(t1, std::max(a, b));
      }
      if (t0 <= t1) {
        covered = true;
        ++hits[sd.path];
        break;
      }
    }
    if (!covered) ++open;
  }
  int most = 0;
  for (const auto& [path, n] : hits)
    if (n > most) most = n, blocker = path;
  return float(open) / columns;
}

// Past the garages the night sky shows too: along the depot and the heights,
// wherever the player stands in the open, at both screens, at least half of
// the top of the view is sky over the backdrop's sheds, containers, trains and
// houses. The skyline layers stand under the top edge (as over the street).
// The depot's hall (under its roof) and the scaffolding (the building under
// repair stands right behind it) are the places where he is shut in.
TEST(StageFraming, TheNightSkyShowsOverTheDepotAndTheHeights) {
  const std::pair<int, std::vector<float>> stretches[] = {{22, {557.f, 566.f, 578.f}},
                                                          {23, {637.f, 646.f, 660.f, 676.f, 697.f}},
                                                          {24, {703.f, 712.f}},
                                                          {25, {775.f, 808.f, 816.f, 834.f, 846.f}}};
  for (auto [w, h] : {std::pair<int, int>{1280, 720}, {844, 390}})
    for (const auto& [checkpoint, xs] : stretches) {
      Screen screen("1", w, h, checkpoint);
      testutil::Launch& run = *screen.run;
      ASSERT_TRUE(run.started());
      for (float x : xs) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " from checkpoint " + std::to_string(checkpoint) +
                     " with the player at x " + std::to_string(x));
        std::string blocker;
        float share = skyShare(run, w, h, x, 1.5f, blocker);
        EXPECT_GE(share, 0.5f) << "the sky shows over " << share * 100 << "% of the view's top; most of the rest is "
                               << blocker;
        Rise r = riseIntoTheTop(run, w, h, x, 3.f, false);
        EXPECT_LT(r.highest, r.top) << r.worst << " rises to " << r.highest << " degrees over the view's axis";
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
