// Still scenery is drawn merged, a run of it in one draw; what is switched
// off, moved or changed after the merge must show as it is now, never as the
// merged copy has it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/core/object.h"
#include "engine/render/parts.h"
#include "render_support.h"

namespace {

namespace fs = std::filesystem;

constexpr int kW = 320, kH = 180;

// Four glowing boxes in a row at lane x 6, 10, 14 and 18 (screen shares 0.21,
// 0.40, 0.60, 0.79, halfway up), in one section: the middle two in a block of
// their own. Seen by a camera at x 12 looking along +z at the dark.
const char* kRow = R"({"settings": {"fog": false, "ambient": "#000000",
    "sky": {"skyline": [], "top": "#000000", "horizon": "#000000", "stars": 0}},
  "objects": [
    {"name": "Lot", "children": [
      {"name": "A", "position": [6, 0, 10], "components": [
        {"type": "Mesh", "shape": "box", "size": [1.5, 1.5, 1.5], "color": "#000000", "emissive": "#ffffff"}]},
      {"name": "Block", "children": [
        {"name": "B", "position": [10, 0, 10], "components": [
        {"type": "Mesh", "shape": "box", "size": [1.5, 1.5, 1.5], "color": "#000000", "emissive": "#ffffff"}]},
        {"name": "C", "position": [14, 0, 10], "components": [
        {"type": "Mesh", "shape": "box", "size": [1.5, 1.5, 1.5], "color": "#000000", "emissive": "#ffffff"}]}]},
      {"name": "D", "position": [18, 0, 10], "components": [
        {"type": "Mesh", "shape": "box", "size": [1.5, 1.5, 1.5], "color": "#000000", "emissive": "#ffffff"}]}]},
    {"name": "Eye", "position": [12, 0, 0], "components": [{"type": "Camera", "background": "#000000", "fieldOfView": 60}]}]})";

class RenderMerged : public testutil::OffscreenSession<> {
 protected:
  void SetUp() override { open(kRow); }
  void open(const char* scene) {
    scene_ = scene;
    if (!openWindow("batches", kW, kH, "batches")) return;
    fs::path file = data_ / "scene.json";
    std::ofstream(file) << scene;
    tressidor::Options o;
    o.sceneFile = file.string();
    startSession(o);
    world().app().quality = {1, 1, 1, 2};
  }
  void frame() {
    session_->step(1.f / 60.f);
    rgba_.clear();
    int w = 0, h = 0;
    ASSERT_TRUE(renderer_->readPixels(rgba_, w, h));
    ASSERT_EQ(w, kW);
    ASSERT_EQ(h, kH);
    if (const char* dump = std::getenv("TRESSIDOR_DUMP_FRAMES")) {
      static int n = 0;
      std::string why;
      te::writePng(std::string(dump) + "/batch" + std::to_string(n++) + ".png", w, h, rgba_, why);
    }
  }
  // Mean luma round a point given in shares of the picture (y from the top).
  float at(float x, float y) const {
    double sum = 0;
    int n = 0;
    for (int py = int((y - 0.03f) * kH); py < int((y + 0.03f) * kH); ++py)
      for (int px = int((x - 0.02f) * kW); px < int((x + 0.02f) * kW); ++px, ++n) {
        const uint8_t* p = &rgba_[(size_t(py) * kW + size_t(px)) * 4];
        sum += 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2];
      }
    return float(sum / n);
  }
  te::Object& obj(const char* path) { return *world().find(path); }

  // Closes the session and opens `scene` afresh.
  void reopen(const char* scene) {
    TearDown();
    open(scene);
  }

  std::vector<uint8_t> rgba_;
  const char* scene_ = nullptr;
};

constexpr float kA = 0.21f, kB = 0.40f, kC = 0.60f, kD = 0.79f, kMid = 0.5f, kHigh = 0.24f;

struct Change {
  const char* what;
  std::function<void(te::World&)> apply;
  std::vector<std::pair<float, float>> lit, dark;  // spots (x, y) after the change
};

TEST_F(RenderMerged, ShowsWhatIsSwitchedOffMovedOrChangedAsItIsNow) {
  if (!session_) return;
  auto mesh = [](te::World& w, const char* path) { return w.find(path)->get<te::Mesh>(); };
  const std::vector<Change> changes = {
      {"a member switched off", [](te::World& w) { w.find("Lot/Block/B")->setActive(false); },
       {{kA, kMid}, {kC, kMid}, {kD, kMid}}, {{kB, kMid}}},
      {"its block switched off (as the lot manager does)", [](te::World& w) { w.find("Lot/Block")->setActive(false); },
       {{kA, kMid}, {kD, kMid}}, {{kB, kMid}, {kC, kMid}}},
      {"its mesh disabled", [&](te::World& w) { mesh(w, "Lot/Block/C")->setEnabled(false); },
       {{kA, kMid}, {kB, kMid}, {kD, kMid}}, {{kC, kMid}}},
      {"a member moved up", [](te::World& w) { w.find("Lot/Block/B")->setPosition(te::Vec3(10, 3, 10)); },
       {{kA, kMid}, {kB, kHigh}, {kC, kMid}}, {{kB, kMid}}},
      {"its block moved up", [](te::World& w) { w.find("Lot/Block")->setLocalPosition(te::Vec3(0, 3, 0)); },
       {{kA, kMid}, {kB, kHigh}, {kC, kHigh}, {kD, kMid}}, {{kB, kMid}, {kC, kMid}}},
      {"its glow put out", [&](te::World& w) { mesh(w, "Lot/D")->emissive = te::Vec4(0, 0, 0, 1); },
       {{kA, kMid}, {kB, kMid}, {kC, kMid}}, {{kD, kMid}}},
  };
  frame();
  ASSERT_EQ(renderer_->stats().meshes, 4);
  ASSERT_EQ(renderer_->stats().meshDraws, 1) << "the row is merged into one draw";
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    reopen(kRow);
    frame();
    for (float x : {kA, kB, kC, kD}) ASSERT_GT(at(x, kMid), 150.f) << "before, at " << x;
    c.apply(world());
    // The frame of the change, and later ones (once the merge was made again).
    for (int f = 0; f < 3; ++f) {
      frame();
      for (auto [x, y] : c.lit) EXPECT_GT(at(x, y), 150.f) << "frame " << f << ": lit at " << x << ", " << y;
      for (auto [x, y] : c.dark) EXPECT_LT(at(x, y), 60.f) << "frame " << f << ": dark at " << x << ", " << y;
    }
  }
}

// Switched off and on again: drawn again, from the merge.
TEST_F(RenderMerged, ABlockSwitchedOnAgainIsDrawnAgain) {
  if (!session_) return;
  frame();
  obj("Lot/Block").setActive(false);
  frame();
  EXPECT_LT(at(kB, kMid), 60.f);
  obj("Lot/Block").setActive(true);
  frame();
  EXPECT_GT(at(kB, kMid), 150.f);
  EXPECT_GT(at(kC, kMid), 150.f);
  EXPECT_EQ(renderer_->stats().meshDraws, 1);
}

// A slab under the moon, straight down, over a pale floor (both merged): its
// shadow falls on the floor halfway across, a little below the middle of
// the picture.
const char* kSlab = R"({"settings": {"fog": false, "ambient": "#000000",
    "sky": {"skyline": [], "top": "#000000", "horizon": "#000000", "stars": 0}},
  "objects": [
    {"name": "Lot", "children": [
      {"name": "Floor", "position": [0, -2, 10], "components": [
        {"type": "Mesh", "shape": "box", "size": [30, 0.5, 12], "color": "#ffffff"}]},
      {"name": "Slab", "position": [0, 1, 10], "components": [
        {"type": "Mesh", "shape": "box", "size": [4, 0.5, 4], "color": "#ffffff"}]}]},
    {"name": "Moon", "rotation": [90, 0, 0],
     "components": [{"type": "Light", "kind": "directional", "intensity": 1, "shadows": 1}]},
    {"name": "Eye", "components": [{"type": "Camera", "background": "#000000", "fieldOfView": 60}]}]})";

constexpr float kUnder = 0.66f;  // the floor under the slab, from the top

// A switched-off caster leaves no shadow; a moved one takes its shadow along.
TEST_F(RenderMerged, ShadowsOfMergedScenery) {
  if (!session_) return;
  const std::vector<Change> changes = {
      {"the slab switched off", [](te::World& w) { w.find("Lot/Slab")->setActive(false); }, {{0.5f, kUnder}}, {}},
      {"the slab moved aside", [](te::World& w) { w.find("Lot/Slab")->setPosition(te::Vec3(6, 1, 10)); },
       {{0.5f, kUnder}}, {{0.79f, kUnder}}},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    reopen(kSlab);
    frame();
    frame();
    ASSERT_LT(at(0.5f, kUnder), 60.f) << "the slab's shadow, before";
    ASSERT_GT(at(0.2f, kUnder), 100.f) << "the lit floor beside it, before";
    ASSERT_LT(renderer_->stats().meshDraws, renderer_->stats().meshes) << "merged";
    c.apply(world());
    for (int f = 0; f < 3; ++f) {
      frame();
      for (auto [x, y] : c.lit) EXPECT_GT(at(x, y), 100.f) << "frame " << f << ": lit at " << x << ", " << y;
      for (auto [x, y] : c.dark) EXPECT_LT(at(x, y), 60.f) << "frame " << f << ": shadow at " << x << ", " << y;
    }
  }
}

}  // namespace
