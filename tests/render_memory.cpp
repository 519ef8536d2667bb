// Memory stays flat while stage 1 is drawn frame after frame offscreen, in
// every quality and shadow setting. Nothing waits on the GPU there (no
// window swap paces the frames), so without a limit of its own the driver
// would queue frame after frame of commands and grow without end.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "app/live_counts.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/platform/preferences.h"
#include "game/ui/ajustes.h"
#include "render_support.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

struct Setting {
  const char* name;
  int quality;  // the saved graphics choice: 0 "Low", 1 "beautiful"
  bool shadows;
};
void PrintTo(const Setting& s, std::ostream* os) { *os << s.name; }

class RenderMemory : public testutil::OffscreenSession<::testing::TestWithParam<Setting>> {};

TEST_P(RenderMemory, StageOneDrawnSixHundredFramesDoesNotGrow) {
  // AddressSanitizer keeps freed memory in quarantine: resident memory grows by design.
  if (kAddressSanitizer) GTEST_SKIP() << "resident memory is not measured under AddressSanitizer";
  const Setting& s = GetParam();
  if (!openWindow("memory", 640, 360, std::string("render-memory-") + s.name)) return;
  {
    te::FilePreferences prefs((data_ / "preferences").string());
    prefs.setInt("i", 1);
    prefs.setInt("isave", 0);
    prefs.setInt("igraficos", s.quality);
  }
  tressidor::Options o;
  o.scene = "1";
  ASSERT_NO_FATAL_FAILURE(startSession(o));
  if (s.shadows)
    for (te::Component* c : world().ofType<tressidor::Ajustes>()) static_cast<tressidor::Ajustes*>(c)->ligado = false;
  world().input().held[int(te::Key::D)] = true;  // running along the street, as in play
  te::Object* player = world().find("Player");
  ASSERT_NE(player, nullptr);
  const te::Vec3 start = player->position();
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      // Back to the start now and then, so the frames stay on the same stretch.
      if (i % 200 == 199) player->setPosition(start);
      session_->step(1.f / 60.f);
    }
  };
  // The first frames build programs, meshes and targets: measured from after them.
  frames(100);
  long before = tressidor::residentKb();
  ASSERT_GT(before, 0) << "resident memory cannot be read here";
  frames(500);
  long after = tressidor::residentKb();
  EXPECT_EQ(renderer_->stats().shadowMaps > 0, s.shadows);
  EXPECT_LT(after - before, 24 * 1024) << s.name << ": " << before / 1024 << " MB after 100 frames, "
                                       << after / 1024 << " MB after 600";
}

INSTANTIATE_TEST_SUITE_P(EveryQualityAndShadow, RenderMemory,
                         ::testing::Values(Setting{"Low", 0, false}, Setting{"LowShadows", 0, true},
                                           Setting{"Beautiful", 1, false}, Setting{"BeautifulShadows", 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

class RenderTargets : public testutil::OffscreenSession<> {};

// The GPU memory a frame holds follows what it draws: the shadow maps exist
// while a light casts shadows and go when none does; a frame finished in the
// window's own framebuffer keeps no image of its own.
TEST_F(RenderTargets, ShadowMapsAndTheFinalImageAreHeldOnlyWhileDrawn) {
  if (!openWindow("targets", 640, 360, "render-targets")) return;
  tressidor::Options o;
  o.scene = "1";
  ASSERT_NO_FATAL_FAILURE(startSession(o));
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) session_->step(1.f / 60.f);
    return renderer_->gpuCounts().targetBytes;
  };
  auto shadows = [&](bool on) {
    for (te::Component* c : world().ofType<tressidor::Ajustes>()) static_cast<tressidor::Ajustes*>(c)->ligado = !on;
  };
  const size_t without = frames(3);
  ASSERT_EQ(renderer_->stats().shadowMaps, 0);
  ASSERT_GT(without, 0u);

  shadows(true);
  const size_t with = frames(3);
  ASSERT_GT(renderer_->stats().shadowMaps, 0);
  EXPECT_GE(with - without, size_t(4) << 20) << "the maps are at least 4 MB";

  shadows(false);
  EXPECT_EQ(frames(3), without) << "the shadow maps are freed when no light casts shadows";

  // 640 x 360, colour and depth: 8 bytes a pixel.
  renderer_->setOutputToWindow(true);
  EXPECT_EQ(frames(2), without - size_t(640) * 360 * 8);
  renderer_->setOutputToWindow(false);
  EXPECT_EQ(frames(2), without);
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  EXPECT_TRUE(renderer_->readPixels(rgba, w, h));
  EXPECT_EQ(w, 640);
}

}  // namespace
