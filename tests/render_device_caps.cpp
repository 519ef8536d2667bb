// The renderer on a device that lacks what the desktop has (a phone's
// WebGL 2): without a border colour for the shadow maps the scene shader
// tests their bounds itself, and without float colour targets the sky's dome
// is drawn into 8 bits a channel. Either way the sandbox must look as it does
// with everything, shadows included, and no GL error may come of it.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "app/session.h"
#include "engine/platform/preferences.h"
#include "engine/render/gl_api.h"
#include "engine/render/gl_caps.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/parts.h"
#include "render_support.h"

namespace {

constexpr int kW = 480, kH = 270;

struct Denied {
  const char* name;
  bool borderClamp;
  bool floatColorBuffers;
};

class DeviceCapsRender : public testutil::OffscreenSession<::testing::TestWithParam<Denied>> {
 protected:
  void TearDown() override {
    te::glCapsDenied() = {};
    OffscreenSession::TearDown();
  }
  // The sandbox past its title menu, with the moon's shadows, drawn with
  // `denied` taken away from the context.
  std::vector<uint8_t> sandbox(te::GlCapsDenied denied) {
    te::FilePreferences(te::preferencesFolder(data_.string()) + "/preferences").setInt("i", 1);
    tressidor::Options o;
    o.scene = "Sandbox";
    return draw(o, denied, [this] {
      // The settings would apply their own shadow choice every frame.
      if (te::Object* menus = world().find("StageUi/PauseMenu"))
        if (te::Component* c = menus->getByTypeName("Ajustes")) c->setEnabled(false);
      world().find("Base/Moon")->get<te::Light>()->setShadowMode(te::ShadowMode::Soft);
    });
  }
  // A ground reaching far beyond the shadow map under a light from above.
  std::vector<uint8_t> field(te::GlCapsDenied denied) {
    std::string file = (data_ / "field.json").string();
    std::ofstream(file) << kField;
    tressidor::Options o;
    o.sceneFile = file;
    return draw(o, denied, [] {});
  }
  template <class Prepare>
  std::vector<uint8_t> draw(tressidor::Options o, te::GlCapsDenied denied, Prepare prepare) {
    session_.reset();
    te::glCapsDenied() = denied;
    startSession(o);
    if (::testing::Test::HasFatalFailure()) return {};
    prepare();
    for (int i = 0; i < 3; ++i) session_->step(1.f / 60.f);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(renderer_->readPixels(rgba, w, h));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(renderer_->stats().shadowMaps, 1);
    return rgba;
  }

  static constexpr const char* kField = R"({"settings": {"fog": false}, "objects": [
    {"name": "Ground", "position": [0, -0.5, 0],
     "components": [{"type": "Mesh", "shape": "box", "size": [600, 1, 600], "color": "#8a8a80"}]},
    {"name": "Post", "position": [0, 1, 4], "components": [{"type": "Mesh", "shape": "box", "size": [1, 2, 1]}]},
    {"name": "Sun", "rotation": [90, 0, 0],
     "components": [{"type": "Light", "kind": "directional", "intensity": 0.9, "shadows": 1}]},
    {"name": "Eye", "position": [0, 3, 12], "rotation": [4, 180, 0],
     "components": [{"type": "Camera", "background": "#000000", "fieldOfView": 60, "farPlane": 600}]}]})";
};

float luma(const std::vector<uint8_t>& rgba, size_t i) {
  return 0.3f * rgba[i * 4] + 0.59f * rgba[i * 4 + 1] + 0.11f * rgba[i * 4 + 2];
}

// Fraction of pixels whose luma differs by more than 6, and the mean difference.
std::pair<double, double> difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  size_t n = a.size() / 4, far = 0;
  double sum = 0;
  for (size_t i = 0; i < n; ++i) {
    float diff = std::fabs(luma(a, i) - luma(b, i));
    sum += diff;
    if (diff > 6.f) ++far;
  }
  return {double(far) / double(n), sum / double(n)};
}

TEST_P(DeviceCapsRender, LooksAsWithEveryCapability) {
  if (!openWindow("device caps", kW, kH, "device_caps")) return;
  std::vector<uint8_t> full = sandbox({});
  ASSERT_FALSE(full.empty());
  ASSERT_TRUE(te::glCaps().borderClamp && te::glCaps().floatColorBuffers) << "the desktop context has both";

  const Denied& d = GetParam();
  std::vector<uint8_t> lacking = sandbox({d.borderClamp, d.floatColorBuffers});
  ASSERT_EQ(lacking.size(), full.size());
  EXPECT_EQ(te::glCaps().borderClamp, !d.borderClamp);
  EXPECT_EQ(te::glCaps().floatColorBuffers, !d.floatColorBuffers);

  // Within a few levels almost everywhere: 8-bit sky banding and the
  // shadows' outermost texels may differ, nothing more.
  auto [far, mean] = difference(full, lacking);
  EXPECT_LT(mean, 1.0) << d.name;
  EXPECT_LT(far, 0.005) << d.name << ": a share of " << far << " differs by more than 6";

  // Beyond the shadow map's reach the ground stays lit, as the border did.
  std::vector<uint8_t> fullField = field({});
  std::vector<uint8_t> lackingField = field({d.borderClamp, d.floatColorBuffers});
  ASSERT_EQ(fullField.size(), lackingField.size());
  auto [farField, meanField] = difference(fullField, lackingField);
  EXPECT_LT(meanField, 1.0) << d.name;
  EXPECT_LT(farField, 0.005) << d.name << ": a share of " << farField << " of the field differs by more than 6";
}

INSTANTIATE_TEST_SUITE_P(Lacking, DeviceCapsRender,
                         ::testing::Values(Denied{"no border colour", true, false},
                                           Denied{"no float colour targets", false, true},
                                           Denied{"neither", true, true}),
                         [](const auto& info) {
                           std::string s = info.param.name;
                           for (char& c : s)
                             if (c == ' ') c = '_';
                           return s;
                         });

}  // namespace
