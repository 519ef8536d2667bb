// Shadow maps: one orthographic depth map per shadow-casting directional
// light, fitted round the near part of the view and drawn again only when
// a transform, a caster or a pose changed.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/passes.h"

namespace te {

namespace {

// Walks the directional lights in order and stops at the first that is not Soft, so shadow `k`
// belongs to directional light `k`. Lights after that one get no map, even soft ones.
void placeShadowMaps(FrameView& f) {
  if (!f.hasCamera) return;
  for (size_t i = 0; i < f.dirLights.size() && int(f.shadows.size()) < kMaxShadowMaps; ++i) {
    const Light* l = f.dirLights[i];
    if (l->shadowMode() != ShadowMode::Soft) break;
    Vec3 dir = glm::normalize(l->object().forward());
    // A sphere round the near part of the view, so the map stays steady as the camera turns.
    Mat4 inv = glm::inverse(glm::perspective(glm::radians(f.fov), f.aspect, f.nearP, std::min(f.farP, kShadowDistance)) *
                            f.view);
    Vec3 corners[8];
    Vec3 centre(0.f);
    for (int k = 0; k < 8; ++k) {
      // The bits of `k` pick the signs of a clip-space corner: `k` = 5 gives (1, -1, 1). Dividing
      // by `w` undoes the perspective.
      Vec4 c = inv * Vec4(k & 1 ? 1 : -1, k & 2 ? 1 : -1, k & 4 ? 1 : -1, 1);
      corners[k] = Vec3(c) / c.w;
      centre += corners[k] / 8.f;
    }
    float radius = 0;
    for (Vec3 c : corners) radius = std::max(radius, distance(c, centre));
    // The radius depends on the projection, not on where the camera looks; rounding up (23.4
    // becomes 24) hides float noise that would otherwise change the texel size from frame to
    // frame.
    radius = std::ceil(radius);
    // `lookAt` breaks down when the view direction and up are parallel, so a light within about 18
    // degrees of vertical takes X as up.
    Vec3 up = std::abs(dir.y) > 0.95f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    Mat4 lview = glm::lookAt(Vec3(0.f), dir, up);
    // Snap the centre to whole texels in light space.
    float texel = 2 * radius / float(kShadowSize);
    Vec3 lc = Vec3(lview * Vec4(centre, 1));
    // With a texel of 0.05, 1.23 becomes 1.20: smaller camera moves leave the texel grid where it
    // was, and shadow edges do not crawl.
    lc.x = std::floor(lc.x / texel) * texel;
    lc.y = std::floor(lc.y / texel) * texel;
    // The near plane sits 60 units further toward the light than the sphere needs, so casters
    // outside the sphere still throw shadows into it.
    Mat4 lproj = glm::ortho(lc.x - radius, lc.x + radius, lc.y - radius, lc.y + radius, -lc.z - radius - 60.f,
                            -lc.z + radius);
    Mat4 lvp = lproj * lview;
    // Takes clip space to texture space: -1 becomes 0 and 1 becomes 1. Lookups use the biased
    // matrix, drawing the plain one.
    Mat4 bias(0.5f);
    bias[3] = Vec4(0.5f, 0.5f, 0.5f, 1.f);
    f.shadows.push_back({bias * lvp, lvp, texel, -dir, centre, radius});
  }
}

// The limit is lower than for `opaque` in the scene pass: a mesh with alpha 0.7 is blended there,
// yet casts a full shadow.
bool castsShadow(const DrawItem& it) { return it.mesh->castShadows && it.mesh->color.a >= 0.5f; }

// The casters within reach of each map (what lies wholly outside a map's box
// leaves no depth in it), map by map.
std::vector<std::vector<const DrawItem*>> castersOf(const FrameView& f) {
  std::vector<std::vector<const DrawItem*>> out(f.shadows.size());
  for (size_t k = 0; k < f.shadows.size(); ++k) {
    ViewPlanes box(f.shadows[k].lightViewProj);
    for (const DrawItem& it : f.items)
      if (castsShadow(it) && !box.outside(it.centre, it.bound)) out[k].push_back(&it);
  }
  return out;
}

// What the maps would be drawn from: the same key means the same maps.
GlRenderer::Impl::ShadowKey keyOf(const FrameView& f, const std::vector<std::vector<const DrawItem*>>& casters,
                                  uint64_t transformWrites) {
  GlRenderer::Impl::ShadowKey key;
  key.transformWrites = transformWrites;
  for (const ShadowInfo& s : f.shadows) key.matrices.push_back(s.lightViewProj);
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t k = 0; k < n; ++k) h = (h ^ b[k]) * 1099511628211ull;
  };
  for (const auto& list : casters) {
    size_t n = list.size();
    // The length goes in first, so a caster that moves from the end of one map's list to the start
    // of the next changes the hash.
    mix(&n, sizeof n);
    for (const DrawItem* it : list) {
      const Mesh* mp = it->mesh;
      mix(&mp, sizeof mp);
      mix(&it->mesh->size, sizeof it->mesh->size);
      mix(&it->model, sizeof it->model);
    }
  }
  for (const RigPose& pose : f.rigs) mix(pose.joints.data(), pose.joints.size() * sizeof(Mat4));
  mix(&f.blendWeights, sizeof f.blendWeights);
  key.content = h;
  return key;
}

}  // namespace

// Placement runs each frame because the scene pass reads `f.shadows` even when the maps themselves
// are kept.
void shadowPass(GlRenderer::Impl& m, FrameView& f, uint64_t transformWrites) {
  placeShadowMaps(f);
  m.stats.shadowMaps = int(f.shadows.size());
  m.ensureShadowMaps(!f.shadows.empty());
  if (f.shadows.empty()) return;
  const auto casters = castersOf(f);
  GlRenderer::Impl::ShadowKey key = keyOf(f, casters, transformWrites);
  if (m.shadowValid && key == m.shadowKey) return;
  // Must come before the key is stored; otherwise maps never drawn would count as current.
  if (!m.ready(m.shadow)) return;
  m.shadowKey = std::move(key);
  m.shadowValid = true;
  m.stats.shadowMapsDrawn = int(f.shadows.size());
  glUseProgram(m.shadow.id);
  for (size_t idx = 0; idx < f.shadows.size(); ++idx) {
    const Mat4& lvp = f.shadows[idx].lightViewProj;
    glBindFramebuffer(GL_FRAMEBUFFER, m.shadowFbo);
    glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, m.shadowTex, 0, GLint(idx));
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glViewport(0, 0, kShadowSize, kShadowSize);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // `glClear` obeys the depth mask, so writes must be on before it.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes stored depths away from the light, more on slanted faces, so lit surfaces do not
    // shadow themselves.
    glPolygonOffset(1.5f, 3.f);
    // Merged scenery: runs of live casters within the box, next to each
    // other in their batch, each one draw.
    std::vector<std::vector<uint8_t>> within(m.batches.batches().size());
    for (const DrawItem* caster : casters[idx]) {
      const DrawItem& it = *caster;
      // Batched casters are only marked here and drawn in runs below; the others are drawn at
      // once.
      if (it.batch >= 0) {
        auto& marks = within[size_t(it.batch)];
        if (marks.empty()) marks.assign(m.batches.batches()[size_t(it.batch)].members.size(), 0);
        marks[size_t(it.member)] = 1;
        continue;
      }
      const GpuMesh& g = m.mesh(it.mesh->shape, it.mesh->size);
      Mat4 mvp = lvp * it.model;
      glUniformMatrix4fv(m.shadow.u("uLightMvp"), 1, GL_FALSE, &mvp[0][0]);
      glBindVertexArray(g.vao);
      glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
    }
    // Batch vertices are already in world space, so the light matrix serves alone.
    glUniformMatrix4fv(m.shadow.u("uLightMvp"), 1, GL_FALSE, &lvp[0][0]);
    for (size_t bi = 0; bi < within.size(); ++bi) {
      if (within[bi].empty()) continue;
      const StaticBatch& b = m.batches.batches()[bi];
      glBindVertexArray(b.vao);
      size_t first = 0, last = 0;
      bool open = false;
      auto flush = [&] {
        if (!open) return;
        open = false;
        const BatchMember& a = b.members[first];
        const BatchMember& z = b.members[last];
        // With 36 indices per member, a run of members 1 to 2 starts at index 36 and draws 72 + 36
        // - 36 = 72 indices.
        glDrawElements(GL_TRIANGLES, GLsizei(z.first + z.count - a.first), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(size_t(a.first) * sizeof(uint32_t)));
      };
      for (size_t k = 0; k < b.members.size(); ++k) {
        const DrawItem* it = b.live[k];
        // A gap must end the run, since one index range would draw the skipped member too: marks 1
        // 1 0 1 give two draws.
        if (!it || !castsShadow(*it) || !within[bi][k]) {
          flush();
          continue;
        }
        if (!open) first = k;
        last = k;
        open = true;
      }
      // A run that reaches the last member has no gap after it to close it.
      flush();
    }
    if (!f.rigDraws.empty()) {
      glBindVertexArray(m.rigVao);
      glUniformMatrix4fv(m.shadow.u("uLightMvp"), 1, GL_FALSE, &lvp[0][0]);
      glDrawElements(GL_TRIANGLES, GLsizei(m.rigIdx.size()), GL_UNSIGNED_INT, nullptr);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
  }
}

}  // namespace te
