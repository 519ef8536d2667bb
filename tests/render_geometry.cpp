// Procedural meshes, rig skinning and the scene look's settings: the parts
// of the renderer that need no GL context.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/mesh_data.h"
#include "engine/render/parts.h"
#include "engine/render/rig_skin.h"
#include "engine/scene/json.h"
#include "support.h"

namespace {

// Checks the renderer's CPU side by numbers rather than pictures. The shape tests build meshes and
// measure their volume, winding, normals and extent; the rig tests skin a small hand-made leg and
// compare vertex positions between two calls. The rest feed JSON text to the scene settings,
// directly or through a loaded world, and look at the parsed values, the defaults and the
// refusals. The helpers signedVolume, leg and json supply those measurements and inputs, and each
// test builds its own data, so their order does not matter.
constexpr float kPi = 3.14159265f;

// Signed volume from the triangles: positive only when every face winds outwards.
float signedVolume(const te::MeshData& m) {
  // Each triangle forms a tetrahedron with the origin, whose signed volume is a · (b × c) / 6.
  // Over a closed mesh the parts outside the solid cancel, so the sum is the enclosed volume, and
  // reversing the winding flips its sign.
  double v = 0;
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    te::Vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
             c = m.vertices[m.indices[i + 2]].position;
    v += double(glm::dot(a, glm::cross(b, c))) / 6.0;
  }
  return float(v);
}

// The volume is the exact one of the ideal solid, and the extent is the full width along each
// axis, not half of it.
struct ShapeCase {
  const char* shape;
  te::Vec3 size;
  float volume;
  te::Vec3 extent;
};

class Shapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(Shapes, ClosedOutwardFacingAndSized) {
  const ShapeCase& c = GetParam();
  te::MeshData m = te::buildMesh(c.shape, c.size, 48);
  ASSERT_FALSE(m.indices.empty());
  EXPECT_EQ(m.indices.size() % 3, 0u);
  // This must come before signedVolume, which looks up vertices by index without a bounds check;
  // the ASSERT ends the test on a bad index.
  for (uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size());
  for (const auto& v : m.vertices) ASSERT_NEAR(glm::length(v.normal), 1.f, 1e-4f);
  // The 3 percent leaves room for flat facets standing in for curved faces. It cannot hide a
  // reversed mesh: the 2 by 1 by 3 box would give -6, where 6 give or take 0.18 is wanted.
  EXPECT_NEAR(signedVolume(m), c.volume, c.volume * 0.03f) << "faces must wind counter-clockwise from outside";
  te::Vec3 ext = m.boundsMax - m.boundsMin;
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(ext[k], c.extent[k], 1e-3f) << c.shape << " axis " << k;
  // Normals point away from the centre on every shape here.
  for (const auto& v : m.vertices)
    if (glm::length(v.position) > 1e-3f) {
      // The small negative slack admits a normal at right angles to its position, give or take
      // rounding. Vertices at the centre are left out because they have no outward direction.
      ASSERT_GT(glm::dot(v.normal, v.position), -1e-4f);
    }
}

// The extent culling takes for a shape holds all of its geometry, however
// lopsided the size it is given, and is no larger than it needs to be.
TEST(Render, CullingExtentHoldsTheWholeShape) {
  const char* shapes[] = {"box", "plane", "sphere", "capsule", "cylinder"};
  // Apart from the cube, each size is long on a different axis, so an extent that mixes up axes or
  // takes a radius from the wrong one shows.
  const te::Vec3 sizes[] = {{1, 1, 1}, {2, 0.2f, 0.3f}, {0.2f, 3, 0.5f}, {0.4f, 0.1f, 5}};
  for (const char* shape : shapes)
    for (te::Vec3 size : sizes) {
      SCOPED_TRACE(std::string(shape) + " " + std::to_string(size.x) + "," + std::to_string(size.y) + "," +
                   std::to_string(size.z));
      te::MeshData m = te::buildMesh(shape, size, 48);
      te::Vec3 half = te::meshHalfExtent(shape, size);
      // Reach is the largest distance from the origin along each axis, the same measure as a half
      // extent centred there.
      te::Vec3 reach(0.f);
      for (const auto& v : m.vertices) reach = glm::max(reach, glm::abs(v.position));
      for (int k = 0; k < 3; ++k) {
        // Too small an extent would let culling drop a shape whose edge is still in view.
        EXPECT_LE(reach[k], half[k] + 1e-4f) << "axis " << k;
        // Two percent allows for vertices that miss a curve's extreme point. Where the geometry is
        // flat, with a reach of 0, the half extent may be no more than about 0.0001, whatever size
        // was asked for.
        EXPECT_GE(reach[k], half[k] * 0.98f - 1e-4f) << "axis " << k;
      }
    }
  EXPECT_EQ(te::meshHalfExtent("nothing", te::Vec3(1)), te::Vec3(0.f));
}

INSTANTIATE_TEST_SUITE_P(
    Render, Shapes,
    ::testing::Values(ShapeCase{"box", {2, 1, 3}, 6.f, {2, 1, 3}},
                      ShapeCase{"sphere", {2, 2, 2}, 4.f / 3.f * kPi, {2, 2, 2}},
                      ShapeCase{"capsule", {0.6f, 1.8f, 0.6f}, kPi * 0.09f * 1.2f + 4.f / 3.f * kPi * 0.027f, {0.6f, 1.8f, 0.6f}},
                      ShapeCase{"cylinder", {1, 2, 1}, kPi * 0.25f * 2.f, {1, 2, 1}}),
    [](const auto& info) { return std::string(info.param.shape); });

TEST(Render, PlaneFacesUpAndUnknownShapesAreEmpty) {
  te::MeshData p = te::buildMesh("plane", {4, 0, 2});
  ASSERT_FALSE(p.indices.empty());
  // Six indices are the two triangles of one cell.
  ASSERT_EQ(p.indices.size() % 6, 0u);
  for (size_t i = 0; i + 2 < p.indices.size(); i += 3) {
    te::Vec3 a = p.vertices[p.indices[i]].position, b = p.vertices[p.indices[i + 1]].position,
             c = p.vertices[p.indices[i + 2]].position;
    // With y up, a positive y in the cross product means the triangle winds counter-clockwise seen
    // from above.
    EXPECT_GT(glm::cross(b - a, c - a).y, 0.f);
  }
  // Large floors are split into cells, so lights shaded per vertex reach their middle.
  te::MeshData floor = te::buildMesh("box", {40, 1, 6});
  // Only vertices of the top face count, measured across the floor from its middle. With corners
  // alone the nearest would be about 20.2 away, the hypotenuse of 20 and 3.
  float nearestToMiddle = 1e9f;
  for (const auto& v : floor.vertices)
    if (v.normal.y > 0.5f) nearestToMiddle = std::min(nearestToMiddle, std::hypot(v.position.x, v.position.z));
  EXPECT_LT(nearestToMiddle, 1.5f);
  EXPECT_NEAR(p.boundsMax.x - p.boundsMin.x, 4.f, 1e-5f);
  EXPECT_TRUE(te::buildMesh("torus", {1, 1, 1}).vertices.empty());
}

// A leg: hip joint at the origin, knee 1 below, ankle 1 below that.
te::RigPose leg(float kneeDegrees) {
  te::RigPose pose;
  // The half turn makes a child's step of +1 in y go down. A straight leg has its knee at (0, -1,
  // 0) and its ankle at (0, -2, 0); at 90 degrees the ankle comes to (0, -1, 1).
  te::Mat4 hip = glm::rotate(te::Mat4(1.f), glm::radians(180.f), te::Vec3(0, 0, 1));  // +y points down
  te::Mat4 knee = hip * glm::translate(te::Mat4(1.f), te::Vec3(0, 1, 0)) *
                  glm::rotate(te::Mat4(1.f), glm::radians(kneeDegrees), te::Vec3(1, 0, 0));
  te::Mat4 ankle = knee * glm::translate(te::Mat4(1.f), te::Vec3(0, 1, 0));
  // The matrices are already multiplied through their parents, so the parents list does not mean
  // they are relative. Each bone names the joints it runs between, by index into this list.
  pose.joints = {hip, knee, ankle};
  pose.parents = {-1, 0, 1};
  pose.bones = {{0, 1, "capsule", 0.2f, 0, {1, 1, 1, 1}}, {1, 2, "capsule", 0.2f, 0, {1, 1, 1, 1}}};
  return pose;
}

TEST(Render, RigBlendWeightsBendTheKneeSmoothlyOnlyWhenAllowed) {
  std::vector<te::SkinnedVertex> rigid, smooth;
  std::vector<uint32_t> i1, i2;
  te::skinRig(leg(90), 1, rigid, i1);
  te::skinRig(leg(90), 2, smooth, i2);
  // The vertices are compared pair by pair below, so the number of weights must change neither
  // their count nor their order.
  ASSERT_EQ(rigid.size(), smooth.size());
  ASSERT_FALSE(rigid.empty());
  EXPECT_EQ(i1, i2);
  // Vertices in the middle of a bone stay put; some near the knee move.
  int moved = 0;
  float maxMove = 0;
  for (size_t k = 0; k < rigid.size(); ++k) {
    float d = te::distance(rigid[k].v.position, smooth[k].v.position);
    maxMove = std::max(maxMove, d);
    if (d > 1e-3f) ++moved;
    float y = rigid[k].v.position.y;
    if (y < -0.4f && y > -0.6f && std::abs(rigid[k].v.position.z) < 0.2f) {
      EXPECT_LT(d, 1e-4f) << "mid-thigh vertices follow one joint";
    }
  }
  EXPECT_GT(moved, 0);
  // Counting moves over 0.001 shows that blending acts at all; this asks for a bend well beyond
  // rounding.
  EXPECT_GT(maxMove, 0.02f);
  // A straight leg looks the same whatever the weights.
  te::skinRig(leg(0), 1, rigid, i1);
  // With no bend, hip and knee agree on where a vertex lies, so even four weights must give the
  // same place as one.
  te::skinRig(leg(0), 4, smooth, i2);
  for (size_t k = 0; k < rigid.size(); ++k) ASSERT_LT(te::distance(rigid[k].v.position, smooth[k].v.position), 1e-4f);
  // The thigh reaches from the hip down to the knee.
  float lowest = 10, highest = -10;
  // The first half is the first bone, the thigh, since both bones have the same shape and are
  // written in order. Vertices of the shin would bring the lowest point to about -2.
  for (size_t k = 0; k < rigid.size() / 2; ++k) {
    lowest = std::min(lowest, rigid[k].v.position.y);
    highest = std::max(highest, rigid[k].v.position.y);
  }
  EXPECT_NEAR(highest, 0.f, 1e-3f);
  EXPECT_NEAR(lowest, -1.f, 1e-3f);
}

TEST(Render, TaperedLimbsNarrowTowardsTheirFarEnd) {
  auto widthAt = [](const std::vector<te::SkinnedVertex>& v, float y) {  // the thigh runs from 0 down to -1
    // The widest distance from the bone's axis among vertices within 0.06 of the given height.
    float w = 0;
    for (const auto& s : v)
      if (std::abs(s.v.position.y - y) < 0.06f) w = std::max(w, std::hypot(s.v.position.x, s.v.position.z));
    return w;
  };
  std::vector<te::SkinnedVertex> even, tapered;
  std::vector<uint32_t> idx;
  te::RigPose pose = leg(0);
  // Without the shin, only the thigh's vertices can be measured.
  pose.bones.resize(1);
  te::skinRig(pose, 1, even, idx);
  pose.bones[0].taper = 0.5f;
  te::skinRig(pose, 1, tapered, idx);
  EXPECT_NEAR(widthAt(even, -0.2f), widthAt(even, -0.8f), 1e-3f);
  // A taper of 0.5 takes away half the width by the far end, evenly along the bone: 1 - 0.5 × 0.2
  // = 0.9 here, and 1 - 0.5 × 0.8 = 0.6 further down.
  EXPECT_NEAR(widthAt(tapered, -0.2f), widthAt(even, -0.2f) * 0.9f, 0.01f);
  EXPECT_NEAR(widthAt(tapered, -0.8f), widthAt(even, -0.8f) * 0.6f, 0.01f);
  // Boxes keep their size.
  pose.bones[0].shape = "box";
  // The taper of 0.5 is still set, so the equal widths show that a box ignores it.
  te::skinRig(pose, 1, tapered, idx);
  EXPECT_NEAR(widthAt(tapered, -0.8f), widthAt(tapered, -0.2f), 1e-3f);
}

te::JsonValue json(const char* text) {
  te::JsonValue v;
  te::JsonError e;
  // Malformed test text is reported here, apart from a refusal by the settings; the test still
  // goes on.
  EXPECT_TRUE(te::parseJson(text, v, e)) << e.message;
  return v;
}

TEST(Render, SceneSettingsSetTheLookAndRefuseBadValues) {
  te::RenderSettings r;
  std::string error;
  ASSERT_TRUE(te::SceneLook::parse(
      json(R"({"gravity": [0, -9.81, 0], "fog": true, "fogColor": "#ff8000", "fogDensity": 0.07, "ambient": [0.1, 0.2, 0.3], "vignette": false})"),
      r, error))
      << error;
  EXPECT_FLOAT_EQ(r.fogDensity, 0.07f);
  EXPECT_FLOAT_EQ(r.fogColor.r, 1.f);
  EXPECT_NEAR(r.fogColor.g, 128.f / 255.f, 1e-6f);
  EXPECT_FLOAT_EQ(r.ambient.b, 0.3f);
  EXPECT_FALSE(r.vignette);
  // No settings at all: the defaults.
  ASSERT_TRUE(te::SceneLook::parse(te::JsonValue{}, r, error));
  // The settings held 0.07 from the parse above, so parsing starts from the defaults and not from
  // what it is handed.
  EXPECT_FLOAT_EQ(r.fogDensity, te::RenderSettings{}.fogDensity);
  for (const char* bad : {R"({"fogDensity": -1})", R"({"fogDensity": "thick"})", R"({"fogColor": [1, 0]})",
                          R"({"ambient": "#12345"})", R"({"fog": 1})", R"({"vignetteStrength": 2})"}) {
    te::RenderSettings keep;
    // None of the refused texts holds this value, so a partly applied block would show.
    keep.fogDensity = 0.5f;
    error.clear();
    EXPECT_FALSE(te::SceneLook::parse(json(bad), keep, error)) << bad;
    EXPECT_FALSE(error.empty());
    EXPECT_FLOAT_EQ(keep.fogDensity, 0.5f) << "a refused block changes nothing";
  }
}

TEST(Render, SkySettingsTakeNightDefaultsAndRefuseBadValues) {
  te::RenderSettings r;
  std::string error;
  ASSERT_TRUE(te::SceneLook::parse(json(R"({})"), r, error));
  EXPECT_FALSE(r.sky.enabled) << "no sky block: the camera's background";
  ASSERT_TRUE(te::SceneLook::parse(json(R"({"sky": {}})"), r, error)) << error;
  EXPECT_TRUE(r.sky.enabled);
  EXPECT_EQ(r.sky.skyline.size(), 3u) << "three rows of blocks by default";
  ASSERT_TRUE(te::SceneLook::parse(json(R"({"sky": true})"), r, error)) << error;
  EXPECT_EQ(r.sky.skyline.size(), 3u);
  ASSERT_TRUE(te::SceneLook::parse(
      json(R"({"sky": {"top": "#000010", "moonDirection": [0, 2, 0], "stars": 0, "skyline": [{"z": 80, "height": 12}]}})"),
      r, error))
      << error;
  EXPECT_NEAR(r.sky.moonDirection.y, 1.f, 1e-6f) << "normalised";
  EXPECT_FLOAT_EQ(r.sky.stars, 0.f);
  ASSERT_EQ(r.sky.skyline.size(), 1u);
  EXPECT_FLOAT_EQ(r.sky.skyline[0].z, 80.f);
  EXPECT_FLOAT_EQ(r.sky.skyline[0].width, te::SkylineLayer{}.width) << "unnamed keys keep their defaults";
  ASSERT_TRUE(te::SceneLook::parse(json(R"({"sky": {"horizonFromCamera": true}})"), r, error)) << error;
  EXPECT_TRUE(r.sky.horizonFromCamera);
  ASSERT_TRUE(te::SceneLook::parse(json(R"({"sky": {"skyline": []}})"), r, error));
  EXPECT_TRUE(r.sky.skyline.empty()) << "an empty list: no skyline";
  // Besides wrong types and misspelt keys, these hold a direction of zero length, which cannot be
  // normalised, a share of stars above 1, a layer without width and a skyline of five layers.
  for (const char* bad : {R"({"sky": 3})", R"({"sky": {"moonDirection": [0, 0, 0]}})", R"({"sky": {"stars": 2}})",
                          R"({"sky": {"mooon": 1}})", R"({"sky": {"skyline": {}}})",
                          R"({"sky": {"skyline": [{"width": 0}]}})", R"({"sky": {"skyline": [{"heigth": 3}]}})",
                          R"({"sky": {"skyline": [{}, {}, {}, {}, {}]}})", R"({"sky": {"top": [1, 2]}})",
                          R"({"sky": {"horizonFromCamera": 1}})"}) {
    error.clear();
    te::RenderSettings keep;
    EXPECT_FALSE(te::SceneLook::parse(json(bad), keep, error)) << bad;
    EXPECT_NE(error.find("\""), std::string::npos) << "names the key: " << error;
  }
  // A misspelt key is told every key the block takes, those read apart included.
  te::RenderSettings keep;
  ASSERT_FALSE(te::SceneLook::parse(json(R"({"sky": {"mooon": 1}})"), keep, error));
  for (const char* key : {"moonSize", "skyline", "horizonFromCamera"})
    EXPECT_NE(error.find(key), std::string::npos) << key << " in: " << error;
}

TEST(Render, SceneWithBadFogIsRefusedAndGameCodeReachesTheLook) {
  auto w = testutil::makeWorld();
  // The look must be in the world before a scene loads, as it is what reads the settings block.
  w->addSystem(std::make_unique<te::SceneLook>());
  std::string error;
  te::SceneSource bad{"bad", "<bad>", R"({"settings": {"fogDensity": "x"}, "objects": []})", 0};
  EXPECT_FALSE(w->loadSceneNow(bad, error));
  EXPECT_NE(error.find("settings"), std::string::npos) << error;
  testutil::loadText(*w, R"({"settings": {"fogDensity": 0.01}, "objects": [
    {"name": "Cam", "components": [{"type": "Camera", "depth": 1}]},
    {"name": "Cam2", "components": [{"type": "Camera", "depth": 3}]},
    {"name": "Cam3", "active": false, "components": [{"type": "Camera", "depth": 9}]}]})");
  te::Camera* cam = w->find("Cam")->get<te::Camera>();
  ASSERT_NE(te::renderSettingsOf(*cam), nullptr);
  EXPECT_FLOAT_EQ(te::renderSettingsOf(*cam)->fogDensity, 0.01f);
  // The pointer leads to the look's own settings, not to a copy, so the write is seen through the
  // system on the next line.
  te::renderSettingsOf(*cam)->fogDensity = 0.07f;  // as the night zone does
  EXPECT_FLOAT_EQ(w->system<te::SceneLook>()->settings.fogDensity, 0.07f);
  // Cam3 has the greatest depth, 9, but is inactive, so 3 wins over 1; once Cam2 is off too, Cam
  // is what remains.
  EXPECT_EQ(te::activeCamera(*w), w->find("Cam2")->get<te::Camera>()) << "highest depth among live cameras";
  w->find("Cam2")->setActive(false);
  EXPECT_EQ(te::activeCamera(*w), cam);
}

TEST(Render, SceneDataRefusesBadLightsAndCameras) {
  auto w = testutil::makeWorld();
  for (const char* bad :
       {R"({"objects": [{"name": "L", "components": [{"type": "Light", "kind": "spot"}]}]})",
        R"({"objects": [{"name": "L", "components": [{"type": "Light", "shadows": 2}]}]})",
        R"({"objects": [{"name": "M", "components": [{"type": "Mesh", "texture": "marble"}]}]})",
        R"({"objects": [{"name": "C", "components": [{"type": "Camera", "nearPlane": 5, "farPlane": 1}]}]})"}) {
    // One world serves all the texts in turn. The camera's planes are each a plausible number and
    // are wrong only together, the near one lying beyond the far one.
    testutil::expectFieldRefused(*w, bad);
  }
}

}  // namespace
