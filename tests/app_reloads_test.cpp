// Flat memory across scene loads: loading a scene again and again leaves the
// engine's live objects, components, bodies, sounds, textures and GL buffers
// where they were after the first load. Every scene in the asset folder that
// the game loads more than once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "app/live_counts.h"
#include "app/session.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/gl_window.h"
#include "engine/scene/loader.h"
#include "render_support.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

constexpr int kReloads = 200;

// Every scene the game loads again and again. The intro is opened once per
// launch: what it makes to live on through every later scene (the
// advertisement offer) would be made again by a second load.
std::vector<std::string> everyScene() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(te::assetRoot() + "/scenes"))
    if (e.path().extension() == ".json" && e.path().stem() != "Intro") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

class Reloads : public ::testing::TestWithParam<std::string> {
 protected:
  void start(const std::string& scene) {
    dir = testutil::scratchDir("reloads_" + scene);
    tressidor::Options o;
    o.headless = true;
    o.scene = scene;
    o.dataDir = (dir / "data").string();
    session = std::make_unique<tressidor::Session>(o);
    std::string error;
    int status = 0;
    ASSERT_TRUE(session->start(error, status)) << error;
  }
  void TearDown() override {
    session.reset();
    fs::remove_all(dir);
  }
  // Loads the scene through the frame, as the game does, and plays a second of it.
  void reload(const std::string& scene, const te::GlRenderer* renderer = nullptr) {
    session->world().scenes().load(scene);
    int before = session->world().scenes().loadsPerformed();
    session->step(1.f / 60);
    ASSERT_EQ(session->world().scenes().loadsPerformed(), before + 1);
    for (int i = 0; i < (renderer ? 2 : 60); ++i) session->step(1.f / 60);
  }
  fs::path dir;
  std::unique_ptr<tressidor::Session> session;
};

TEST_P(Reloads, LeaveTheLiveCountsWhereTheFirstLoadPutThem) {
  const std::string scene = GetParam();
  start(scene);
  reload(scene);
  tressidor::LiveCounts first = tressidor::liveCounts(session->world());
  for (int i = 1; i < kReloads; ++i) {
    reload(scene);
    if (HasFatalFailure()) return;
    tressidor::LiveCounts now = tressidor::liveCounts(session->world());
    // Sounds playing differ with what the shared state carries over; what is
    // held must not grow.
    now.voices = std::min(now.voices, first.voices);
    ASSERT_EQ(now, first) << "reload " << i << "\nfirst: " << first.describe() << "\nnow:   " << now.describe();
  }
}

INSTANTIATE_TEST_SUITE_P(EveryScene, Reloads, ::testing::ValuesIn(everyScene()),
                         [](const auto& info) { return info.param; });

// The same with the renderer: its meshes, text textures and buffers.
class RenderReloads : public Reloads {};

TEST_P(RenderReloads, LeaveTheGlTexturesAndBuffersWhereTheFirstLoadPutThem) {
  te::GlWindow window;
  if (!testutil::openGlWindow(window, "reloads", 320, 180)) return;
  std::string error;
  const std::string scene = GetParam();
  start(scene);
  auto& renderer = session->world().addSystem(std::make_unique<te::GlRenderer>());
  ASSERT_TRUE(renderer.init(error)) << error;
  renderer.setViewport(320, 180);
  reload(scene, &renderer);
  tressidor::LiveCounts first = tressidor::liveCounts(session->world(), &renderer);
  ASSERT_GT(first.textures, 0);
  ASSERT_GT(first.buffers, 0);
  for (int i = 1; i < kReloads; ++i) {
    reload(scene, &renderer);
    if (HasFatalFailure()) return;
    tressidor::LiveCounts now = tressidor::liveCounts(session->world(), &renderer);
    now.voices = std::min(now.voices, first.voices);
    ASSERT_EQ(now, first) << "reload " << i << "\nfirst: " << first.describe() << "\nnow:   " << now.describe();
  }
  session.reset();
  window.close();
}

INSTANTIATE_TEST_SUITE_P(EveryScene, RenderReloads, ::testing::ValuesIn(everyScene()),
                         [](const auto& info) { return info.param; });

}  // namespace
