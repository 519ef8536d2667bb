// Glows: a halo round each lamp that asks for one and the soft cone of
// light under it, as camera-facing quads added onto the scene in one draw.
// Left out at the low quality.
#include <cmath>

#include "engine/render/passes.h"

namespace te {

namespace {

struct GlowVertex {
  Vec3 pos;
  Vec2 uv;
  Vec4 color;  // linear rgb, kind
};

void quad(std::vector<GlowVertex>& out, const GlowVertex (&c)[4]) {
  for (int i : {0, 1, 2, 0, 2, 3}) out.push_back(c[i]);
}

}  // namespace

void glowPass(GlRenderer::Impl& m, const FrameView& f) {
  if (!f.tier.glows || f.glows.empty()) return;
  std::vector<GlowVertex> v;
  for (const PointLightInfo& l : f.glows) {
    Vec3 toCam = f.camPos - l.pos;
    float dist = glm::length(toCam);
    if (dist < 1e-3f) continue;
    Vec3 back = toCam / dist;
    // Both face the camera about the vertical, so a lamp's cone stays upright.
    Vec3 side = glm::cross(Vec3(0, 1, 0), back);
    side = glm::length(side) > 1e-4f ? glm::normalize(side) : f.camRight;
    if (l.halo > 0) {
      // Drawn a little towards the eye, so the lamp's own post does not cut it.
      float r = l.halo * 0.5f;
      Vec3 c = l.pos + back * std::min(r, dist * 0.5f);
      Vec3 up = glm::normalize(glm::cross(back, side));
      Vec4 col(l.color * 0.35f, 0.f);
      quad(v, {{c - side * r - up * r, {-1, -1}, col},
               {c + side * r - up * r, {1, -1}, col},
               {c + side * r + up * r, {1, 1}, col},
               {c - side * r + up * r, {-1, 1}, col}});
    }
    if (l.cone > 0) {
      float spread = std::tan(glm::radians(l.coneAngle)) * l.cone;
      Vec3 tip = l.pos, base = l.pos - Vec3(0, l.cone, 0);
      Vec4 col(l.color * 0.35f, 1.f);
      // uv.x across (as a share of the cone's width at that height times the
      // distance down), uv.y down the cone: the fragment divides them.
      quad(v, {{tip - side * 0.02f, {-0.02f / spread, 0.f}, col},
               {tip + side * 0.02f, {0.02f / spread, 0.f}, col},
               {base + side * spread, {1.f, 1.f}, col},
               {base - side * spread, {-1.f, 1.f}, col}});
    }
  }
  if (v.empty() || !m.ready(m.glow)) return;
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glUseProgram(m.glow.id);
  Uniforms& u = m.glow.u;
  glUniformMatrix4fv(u("uViewProj"), 1, GL_FALSE, &f.viewProj[0][0]);
  glUniform3fv(u("uCamPos"), 1, &f.camPos[0]);
  glUniform1f(u("uFogDensity"), f.look.fog ? f.look.fogDensity * 1.44269504f : 0.f);
  glBindVertexArray(m.glowVao);
  glBindBuffer(GL_ARRAY_BUFFER, m.glowVbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(GlowVertex)), v.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(v.size()));
  m.stats.glows = int(f.glows.size());
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace te
