#pragma once
// One frame as the passes see it: what is live in the world (meshes,
// lights, rigs, glows, particle emitters), the camera and the scene's look,
// gathered once at the start of the frame.
#include <vector>

#include "engine/core/math.h"
#include "engine/render/parts.h"
#include "engine/render/render_context.h"
#include "engine/render/rig_pose.h"

namespace te {

class World;
class Particles;

struct DrawItem {
  const Mesh* mesh;
  Mat4 model;
  Vec3 centre;
  float radius;
  float bound;          // a sphere round centre holding all of the mesh
  bool inView = true;   // some of it may be inside the camera's view
  int batch = -1;       // drawn from this merged batch (StaticBatches), as its member
  int member = -1;
};

// The six planes of a view (perspective or orthographic), facing in, of unit normal.
struct ViewPlanes {
  Vec4 planes[6];
  explicit ViewPlanes(const Mat4& viewProj) {
    Mat4 t = glm::transpose(viewProj);
    Vec4 p[6] = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (int i = 0; i < 6; ++i) planes[i] = p[i] / glm::length(Vec3(p[i]));
  }
  // Whether the sphere lies wholly outside.
  bool outside(Vec3 p, float r) const {
    for (const Vec4& pl : planes)
      if (glm::dot(Vec3(pl), p) + pl.w < -r) return true;
    return false;
  }
};

struct PointLightInfo {
  Vec3 pos;
  Vec3 color;  // linear, times intensity
  float range;
  float strength;
  float halo, cone, coneAngle;
};

struct RigDraw {
  size_t first = 0, count = 0;
  Vec3 centre{0.f};
  const Silhouette* silhouette = nullptr;  // drawn again where scenery hides it
  const FogReadable* fogReadable = nullptr;  // less fog and a warm rim
};

struct ShadowInfo {
  Mat4 matrix;       // world to shadow-map coordinates
  Mat4 lightViewProj;
  float texel;
  Vec3 toLight;
  Vec3 centre;       // the sphere of the world the map covers
  float radius;
};

struct FrameView {
  RenderTier tier;
  RenderSettings look;
  int aniso = 0;
  int blendWeights = 4;
  int pixelBudget = 0;

  bool hasCamera = false;
  Vec4 background{0.f};
  Mat4 view{1.f}, proj{1.f}, viewProj{1.f};
  Vec3 camPos{0.f, 0.f, -10.f}, camRight{1.f, 0.f, 0.f}, camUp{0.f, 1.f, 0.f}, camForward{0.f, 0.f, 1.f};
  float nearP = 0.1f, farP = 200.f, fov = 50.f, aspect = 16.f / 9.f;

  std::vector<DrawItem> items;
  std::vector<const Light*> dirLights;  // those with shadows first
  std::vector<PointLightInfo> points;   // in view
  std::vector<PointLightInfo> glows;    // lights with a halo or a cone, in view
  std::vector<RigPose> rigs;
  std::vector<const Silhouette*> rigSilhouettes;  // one per rig pose, or null
  std::vector<const FogReadable*> rigFogReadable;  // one per rig pose, or null
  std::vector<RigDraw> rigDraws;
  std::vector<const Particles*> emitters;
  std::vector<ShadowInfo> shadows;
};

// Gathers the frame; skins the rigs and uploads them (once for all passes).
void gatherFrame(World& w, GlRenderer::Impl& m, FrameView& f);

}  // namespace te
