// The frame's passes drawn offscreen on small scenes made for each: the sky's
// gradient and skyline, halos brighter than their surroundings, particles
// drawn, and the low quality drawing fewer pixels and leaving the glows out.
// Tolerant checks: regions and margins, never exact pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/session.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/gl_window.h"
#include "engine/render/parts.h"
#include "engine/render/particles.h"
#include "render_support.h"

namespace {

namespace fs = std::filesystem;

constexpr int kW = 480, kH = 270;

float luma(const std::vector<uint8_t>& rgba, int x, int y) {  // y from the top
  const uint8_t* p = &rgba[(size_t(y) * kW + size_t(x)) * 4];
  return 0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2];
}

// Mean luma over a box given in shares of the picture (y from the top).
float meanLuma(const std::vector<uint8_t>& rgba, float x0, float y0, float x1, float y1) {
  double sum = 0;
  int n = 0;
  for (int y = int(y0 * kH); y < int(y1 * kH); ++y)
    for (int x = int(x0 * kW); x < int(x1 * kW); ++x, ++n) sum += luma(rgba, x, y);
  return n ? float(sum / n) : 0.f;
}

class PassRender : public testutil::OffscreenSession<> {
 protected:
  void SetUp() override { openWindow("passes", kW, kH, "passes"); }
  void open(const std::string& sceneText) {
    fs::path file = data_ / "scene.json";
    std::ofstream(file) << sceneText;
    tressidor::Options o;
    o.sceneFile = file.string();
    startSession(o);
  }
  std::vector<uint8_t> frame(int frames = 2) {
    for (int i = 0; i < frames; ++i) session_->step(1.f / 60.f);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(renderer_->readPixels(rgba, w, h));
    EXPECT_EQ(w, kW);
    EXPECT_EQ(h, kH);
    if (const char* dump = std::getenv("TRESSIDOR_DUMP_FRAMES")) {
      static int n = 0;
      std::string why;
      te::writePng(std::string(dump) + "/" + std::to_string(n++) + ".png", w, h, rgba, why);
    }
    return rgba;
  }
  te::QualitySettings& quality() { return world().app().quality; }
};

// A camera level with the horizon, looking at the open sky (the moon to the left).
const char* kOpenSky = R"({"settings": {"fog": false, "sky": {"skyline": [], "moonDirection": [-0.3, 0.25, 1],
  "top": "#02030a", "horizon": "#3a4a6a", "stars": 0.6}},
  "objects": [{"name": "Eye", "components": [{"type": "Camera", "fieldOfView": 60, "farPlane": 500}]}]})";

TEST_F(PassRender, SkyRunsFromDarkTopToPaleHorizonWithTheMoonAndStars) {
  open(kOpenSky);
  auto img = frame();
  float top = meanLuma(img, 0.6f, 0.0f, 1.0f, 0.1f);
  float horizon = meanLuma(img, 0.6f, 0.45f, 1.0f, 0.5f);
  EXPECT_GT(horizon, top + 15.f) << "a gradient, lighter toward the horizon";
  // The moon: a bright disc left of the middle, a quarter up.
  te::Vec3 moonDir = glm::normalize(te::Vec3(-0.3f, 0.25f, 1.f));
  float mx = 0.5f + 0.5f * (moonDir.x / moonDir.z) / (std::tan(glm::radians(30.f)) * float(kW) / float(kH));
  float my = 0.5f - 0.5f * (moonDir.y / moonDir.z) / std::tan(glm::radians(30.f));
  EXPECT_GT(luma(img, int(mx * kW), int(my * kH)), 180.f) << "the moon stands at its direction";
  EXPECT_LT(mx, 0.45f) << "mirrored lane: negative x is on the left";
  // Stars: a few isolated points much brighter than the sky round them.
  int stars = 0;
  for (int y = 2; y < kH / 4; ++y)
    for (int x = kW / 2; x < kW - 2; ++x)
      if (luma(img, x, y) > luma(img, x + 2, y) + 8.f && luma(img, x, y) > luma(img, x, y + 2) + 8.f) ++stars;
  EXPECT_GT(stars, 3);

  // No sky block: the camera's background fills the picture.
  session_.reset();
  open(R"({"settings": {"fog": false, "vignette": false},
    "objects": [{"name": "Eye", "components": [{"type": "Camera", "background": "#204060"}]}]})");
  auto plain = frame();
  EXPECT_NEAR(meanLuma(plain, 0, 0, 1, 0.1f), meanLuma(plain, 0, 0.45f, 1, 0.5f), 2.f) << "flat background";
}

TEST_F(PassRender, SkylineStandsDarkAgainstTheSkyWithLitWindows) {
  open(R"({"settings": {"fog": false, "sky": {"stars": 0, "moonDirection": [0, 1, 0.01],
    "skyline": [{"z": 100, "height": 25, "variation": 0, "width": 8, "color": "#020204", "lights": 0.3, "haze": 0}]}},
    "objects": [{"name": "Eye", "position": [0, 2, 0], "components": [{"type": "Camera", "fieldOfView": 60, "farPlane": 500}]}]})");
  auto img = frame();
  // The blocks rise 25 at 100 ahead: their roofs a fifth of the height above the middle.
  float sky = meanLuma(img, 0.1f, 0.0f, 0.9f, 0.08f);
  float blocks = meanLuma(img, 0.1f, 0.36f, 0.9f, 0.48f);
  EXPECT_LT(blocks, sky) << "silhouettes darker than the sky above them";
  int lit = 0;
  for (int y = int(0.36f * kH); y < int(0.48f * kH); ++y)
    for (int x = kW / 10; x < kW * 9 / 10; ++x)
      if (luma(img, x, y) > blocks + 40.f) ++lit;
  EXPECT_GT(lit, 20) << "lit windows";
  // Parallax: moving the eye sideways moves the skyline less than it would move a near wall.
  auto shifted = [&](float dx) {
    world().find("Eye")->setPosition(te::Vec3(dx, 2, 0));
    return frame(1);
  };
  auto a = shifted(0), b = shifted(1.0f);
  EXPECT_EQ(renderer_->stats().domesDrawn, 0) << "the dome stands while the camera only moves";
  EXPECT_GT(renderer_->stats().skylineBlocks, 10);
  int same = 0, total = 0;
  for (int y = int(0.2f * kH); y < int(0.9f * kH); y += 3)
    for (int x = kW / 10; x < kW * 9 / 10; x += 3, ++total)
      if (std::abs(luma(a, x, y) - luma(b, x, y)) < 10.f) ++same;
  EXPECT_GT(same, total * 7 / 10) << "a step of 1 shifts a layer 100 away by under a pixel or two";
}

// A lamp in front of a dark wall, with halo and cone, and a drifting emitter.
const char* kLampAndEmbers = R"({"settings": {"fog": false, "ambient": "#000000"},
  "objects": [
    {"name": "Wall", "position": [0, 0, 10], "components": [{"type": "Mesh", "size": [40, 30, 1], "color": "#101010"}]},
    {"name": "Lamp", "position": [-3, 1, 2], "components": [
      {"type": "Light", "kind": "point", "color": "#ffb060", "intensity": 4, "range": 0.3, "halo": 2.5, "cone": 3}]},
    {"name": "Embers", "position": [4, 0, 2], "components": [
      {"type": "Particles", "rate": 0, "burst": 300, "maxParticles": 300, "lifetime": 30, "area": [2, 2, 0.5],
       "speed": 0, "speedVariation": 0, "sizeStart": 0.25, "sizeEnd": 0.25,
       "colorStart": [1, 0.6, 0.2, 1], "colorEnd": [1, 0.6, 0.2, 1], "blend": "additive"}]},
    {"name": "Eye", "position": [0, 0, -8], "components": [{"type": "Camera", "background": "#000000", "fieldOfView": 50}]}]})";

TEST_F(PassRender, HalosAndConesAreBrighterThanTheirSurroundingsAndParticlesAreDrawn) {
  open(kLampAndEmbers);
  quality() = {1, 1, 1, 2};  // "beautiful"
  auto img = frame();
  EXPECT_EQ(renderer_->stats().glows, 1);
  EXPECT_EQ(renderer_->stats().particles, 300);
  // The lamp at x = -3 stands left of the middle (the lane's -x is on the left).
  float halo = meanLuma(img, 0.30f, 0.40f, 0.36f, 0.48f);
  float beside = meanLuma(img, 0.05f, 0.05f, 0.12f, 0.15f);
  EXPECT_GT(halo, beside + 30.f) << "the halo glows round the lamp";
  float cone = meanLuma(img, 0.30f, 0.55f, 0.36f, 0.65f);
  EXPECT_GT(cone, beside + 5.f) << "light falls in a cone under the lamp";
  float embers = meanLuma(img, 0.68f, 0.35f, 0.82f, 0.65f);
  EXPECT_GT(embers, beside + 30.f) << "the additive particles light up their patch";

  // Without the emitter and without the halo the same patches are dark.
  world().find("Embers")->setActive(false);
  world().find("Lamp")->get<te::Light>()->halo = 0;
  world().find("Lamp")->get<te::Light>()->cone = 0;
  auto dark = frame();
  EXPECT_EQ(renderer_->stats().particles, 0);
  EXPECT_LT(meanLuma(dark, 0.30f, 0.40f, 0.36f, 0.48f), halo - 30.f);
  EXPECT_LT(meanLuma(dark, 0.68f, 0.35f, 0.82f, 0.65f), embers - 30.f);
}

TEST_F(PassRender, LowQualityDrawsFewerPixelsAndLeavesTheGlowsOut) {
  open(kLampAndEmbers);
  quality() = {1, 1, 1, 2};  // "beautiful"
  auto fine = frame();
  EXPECT_EQ(renderer_->stats().sceneWidth, kW);
  EXPECT_FALSE(renderer_->stats().low);
  quality() = {0, 0, 0, 1};  // "Low"
  auto low = frame();
  const te::RenderStats& st = renderer_->stats();
  EXPECT_TRUE(st.low);
  EXPECT_LT(st.sceneWidth, kW * 3 / 4) << "a lower internal resolution";
  EXPECT_LT(st.sceneHeight, kH * 3 / 4);
  EXPECT_EQ(st.glows, 0);
  EXPECT_EQ(st.particles, 300) << "particles stay: the game needs them";
  float halo = meanLuma(fine, 0.30f, 0.40f, 0.36f, 0.48f);
  EXPECT_LT(meanLuma(low, 0.30f, 0.40f, 0.36f, 0.48f), halo - 30.f) << "no halo at the low quality";
  EXPECT_GT(meanLuma(low, 0.68f, 0.35f, 0.82f, 0.65f), 30.f) << "the picture is still drawn, scaled up";
}

TEST_F(PassRender, FrameDrawnStraightIntoTheWindowMatchesTheKeptImage) {
  open(kLampAndEmbers);
  for (te::QualitySettings q : {te::QualitySettings{1, 1, 1, 2}, te::QualitySettings{0, 0, 0, 1}}) {
    quality() = q;
    auto kept = frame();
    renderer_->setOutputToWindow(true);
    auto direct = frame(1);  // read back before any swap
    renderer_->setOutputToWindow(false);
    double diff = 0;
    for (size_t i = 0; i < kept.size(); i += 4) diff += std::abs(int(kept[i]) - int(direct[i]));
    EXPECT_LT(diff / double(kept.size() / 4), 2.0) << "quality " << q.pixelLightCount;
    EXPECT_GT(meanLuma(direct, 0.68f, 0.35f, 0.82f, 0.65f), 30.f) << "the embers are in the window's image too";
  }
}

}  // namespace

namespace {
// Against the dark, seen by a camera at the origin looking along +z: a long bar
// whose centre is far right of the view but whose end reaches into it, a
// sphere stretched tall whose centre is above the view and whose lower end
// hangs into it, and two boxes wholly out of it (behind the camera, far left).
const char* kAtTheEdges = R"({"settings": {"fog": false, "ambient": "#000000",
    "sky": {"skyline": [], "top": "#000000", "horizon": "#000000", "stars": 0}},
  "objects": [
    {"name": "Bar", "position": [24, 0, 10], "components": [
      {"type": "Mesh", "shape": "box", "size": [40, 1, 1], "color": "#000000", "emissive": "#ffffff"}]},
    {"name": "Drop", "position": [-5, 16, 10], "scale": [1, 30, 1], "components": [
      {"type": "Mesh", "shape": "sphere", "size": [1, 0.1, 0.1], "color": "#000000", "emissive": "#ffffff"}]},
    {"name": "Behind", "position": [0, 0, -10], "components": [
      {"type": "Mesh", "shape": "box", "size": [2, 2, 2], "color": "#000000", "emissive": "#ffffff"}]},
    {"name": "Aside", "position": [-40, 0, 10], "components": [
      {"type": "Mesh", "shape": "box", "size": [2, 2, 2], "color": "#000000", "emissive": "#ffffff"}]},
    {"name": "Eye", "components": [{"type": "Camera", "background": "#000000", "fieldOfView": 60}]}]})";
}  // namespace

// What lies wholly outside the view is not drawn; what reaches into it is,
// however far its centre lies outside.
TEST_F(PassRender, OnlyMeshesReachingIntoTheViewAreDrawn) {
  open(kAtTheEdges);
  quality() = {1, 1, 1, 2};
  auto rgba = frame();
  EXPECT_EQ(renderer_->stats().meshes, 2) << "the bar and the drop";
  EXPECT_GT(meanLuma(rgba, 0.80f, 0.485f, 0.95f, 0.515f), 150.f) << "the bar's end";
  EXPECT_GT(meanLuma(rgba, 0.25f, 0.10f, 0.26f, 0.35f), 150.f) << "the drop's lower end";
  EXPECT_LT(meanLuma(rgba, 0.40f, 0.60f, 0.60f, 0.90f), 60.f) << "dark elsewhere";
}
