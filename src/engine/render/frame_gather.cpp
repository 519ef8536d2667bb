// The first step of a frame: what is live in the world, from where it is seen.
#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/frame_view.h"
#include "engine/render/mesh_data.h"
#include "engine/render/particles.h"

namespace te {

namespace {

void gatherObjects(World& w, FrameView& f) {
  for (auto& o : w.objects()) {
    if (!o->activeInHierarchy()) continue;
    bool posed = false;
    for (auto& c : o->components()) {
      // A rig whose animation was switched off holds its last pose (a dead
      // player lies where he fell): it is drawn as long as its object is active.
      if (!c->live() && !c->started()) continue;
      if (auto* rig = dynamic_cast<const PosedRig*>(c.get())) {
        RigPose pose;
        if (rig->currentPose(pose) && !pose.bones.empty()) {
          f.rigs.push_back(std::move(pose));
          const Silhouette* sil = o->getInParents<Silhouette>();
          const FogReadable* fog = o->getInParents<FogReadable>();
          f.rigSilhouettes.push_back(sil && sil->enabled() ? sil : nullptr);
          f.rigFogReadable.push_back(fog && fog->enabled() ? fog : nullptr);
          posed = true;
        }
      }
    }
    for (auto& c : o->components()) {
      if (!c->live()) continue;
      if (auto* mesh = dynamic_cast<const Mesh*>(c.get())) {
        if (posed) continue;
        DrawItem it;
        it.mesh = mesh;
        it.model = o->worldMatrix();
        it.centre = o->position();
        Vec3 s = o->lossyScale();
        it.radius = 0.5f * glm::length(mesh->size * glm::abs(s));
        it.bound = glm::length(meshHalfExtent(mesh->shape, mesh->size) * glm::abs(s));
        f.items.push_back(it);
      } else if (auto* light = dynamic_cast<const Light*>(c.get())) {
        if (light->intensity <= 0) continue;
        if (light->isPoint()) {
          Vec3 col = linear(light->color) * light->intensity;
          f.points.push_back({o->position(), col, light->range, col.r * 0.3f + col.g * 0.5f + col.b * 0.2f,
                              light->halo, light->cone, light->coneAngle});
        } else if (int(f.dirLights.size()) < kMaxDirLights) {
          f.dirLights.push_back(light);
        }
      } else if (auto* p = dynamic_cast<const Particles*>(c.get())) {
        if (!p->particles().empty()) f.emitters.push_back(p);
      }
    }
  }
}

// Every rig skinned once and uploaded once for all passes (writing a buffer
// a queued draw still reads makes a software rasterizer wait).
void skinRigs(GlRenderer::Impl& m, FrameView& f) {
  if (f.rigs.empty()) return;
  m.rigVerts.clear();
  m.rigIdx.clear();
  std::vector<SkinnedVertex> verts;
  std::vector<uint32_t> idx;
  for (size_t r = 0; r < f.rigs.size(); ++r) {
    const RigPose& pose = f.rigs[r];
    skinRig(pose, f.blendWeights, verts, idx);
    if (verts.empty()) continue;
    RigDraw d;
    d.first = m.rigIdx.size();
    d.count = idx.size();
    d.centre = pose.joints.empty() ? Vec3(0.f) : Vec3(pose.joints[0][3]);
    d.silhouette = r < f.rigSilhouettes.size() ? f.rigSilhouettes[r] : nullptr;
    d.fogReadable = r < f.rigFogReadable.size() ? f.rigFogReadable[r] : nullptr;
    uint32_t base = uint32_t(m.rigVerts.size());
    for (auto& v : verts) v.color = Vec4(linear(v.color), v.color.a);
    m.rigVerts.insert(m.rigVerts.end(), verts.begin(), verts.end());
    for (uint32_t i : idx) m.rigIdx.push_back(base + i);
    f.rigDraws.push_back(d);
  }
  glBindVertexArray(m.rigVao);
  glBindBuffer(GL_ARRAY_BUFFER, m.rigVbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.rigVerts.size() * sizeof(SkinnedVertex)), m.rigVerts.data(),
               GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.rigIdx.size() * sizeof(uint32_t)), m.rigIdx.data(),
               GL_STREAM_DRAW);
  glBindVertexArray(0);
}

Mat4 mirroredPerspective(float fov, float aspect, float nearP, float farP) {
  return glm::scale(Mat4(1.f), Vec3(-1.f, 1.f, 1.f)) * glm::perspective(glm::radians(fov), aspect, nearP, farP);
}

void placeCamera(World& w, FrameView& f) {
  Camera* cam = activeCamera(w);
  f.hasCamera = cam != nullptr;
  f.background = cam ? cam->background : f.look.fogColor;
  if (cam) {
    const Object& co = cam->object();
    f.camPos = co.position();
    f.camForward = co.forward();
    f.camUp = co.up();
    f.camRight = co.right();
    f.view = glm::lookAt(f.camPos, f.camPos + f.camForward, f.camUp);
    f.nearP = cam->nearPlane;
    f.farP = cam->farPlane;
    f.fov = cam->fieldOfView;
  }
  // A camera looks along its +z with +x to its right (the side view looks
  // along +z at the lane, with the lane's +x on the right of the screen). The
  // world is right-handed, so the image is mirrored in x, and the winding of
  // front faces flips with it (see the scene passes).
  f.proj = mirroredPerspective(f.fov, f.aspect, f.nearP, f.farP);
  f.viewProj = f.proj * f.view;
}

// Meshes wholly outside the view make no fragment there: the scene passes
// skip them (the shadow maps choose their casters themselves).
void cullMeshes(FrameView& f) {
  ViewPlanes view(f.viewProj);
  for (DrawItem& it : f.items) it.inView = !view.outside(it.centre, it.bound);
}

// Point lights whose reach lies wholly outside the view light nothing seen;
// glows are kept when their own size reaches into it.
void cullLights(FrameView& f) {
  ViewPlanes view(f.viewProj);
  auto outside = [&](Vec3 p, float r) { return view.outside(p, r); };
  for (const PointLightInfo& p : f.points)
    if ((p.halo > 0 || p.cone > 0) && !outside(p.pos, std::max(p.halo, p.cone))) f.glows.push_back(p);
  std::erase_if(f.points, [&](const PointLightInfo& p) { return outside(p.pos, p.range); });
}

}  // namespace

Mat4 cameraViewProjection(const Camera& c, float aspect) {
  const Object& co = c.object();
  Mat4 view = glm::lookAt(co.position(), co.position() + co.forward(), co.up());
  return mirroredPerspective(c.fieldOfView, aspect, c.nearPlane, c.farPlane) * view;
}

void gatherFrame(World& w, GlRenderer::Impl& m, FrameView& f) {
  const QualitySettings& q = w.app().quality;
  f.tier = tierOf(q, m.maxSamples);
  f.aniso = std::clamp(q.anisotropicFiltering, 0, 2);
  f.blendWeights = q.blendWeights;
  f.pixelBudget = std::clamp(q.pixelLightCount, 0, kMaxPixelLights);
  if (RenderSettings* s = renderSettingsOf(w)) f.look = *s;
  f.aspect = float(m.width) / float(m.height);
  gatherObjects(w, f);
  skinRigs(m, f);
  // Lights that cast shadows first: the programs shade the first SHADOWS lights with their maps.
  std::stable_partition(f.dirLights.begin(), f.dirLights.end(),
                        [](const Light* l) { return l->shadowMode() == ShadowMode::Soft; });
  placeCamera(w, f);
  if (f.look.sky.horizonFromCamera && f.hasCamera) f.look.sky.horizon = f.background;
  cullLights(f);
  cullMeshes(f);
  m.batches.match(w, f.items, m.frame);
}

}  // namespace te
