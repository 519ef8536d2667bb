// Particles: every live particle of every emitter in one instanced draw,
// far to near. Premultiplied blending lets additive (fire, sparks) and
// see-through (dust, steam) particles share the draw.
#include <algorithm>

#include "engine/core/object.h"
#include "engine/render/particles.h"
#include "engine/render/passes.h"

namespace te {

namespace {

struct ParticleInstance {
  Vec4 centre;   // xyz, size
  Vec4 color;    // linear rgb, alpha
  Vec4 stretch;  // world streak, additive flag
};

}  // namespace

void particlePass(GlRenderer::Impl& m, const FrameView& f) {
  if (f.emitters.empty()) return;
  std::vector<ParticleInstance> inst;
  std::vector<float> depth;
  for (const Particles* e : f.emitters) {
    const Object& o = e->object();
    const bool local = !e->worldSpace;
    const Mat4 model = local ? o.worldMatrix() : Mat4(1.f);
    const float add = e->additive() ? 1.f : 0.f;
    for (const Particles::Particle& p : e->particles()) {
      Vec3 pos = local ? Vec3(model * Vec4(p.position, 1.f)) : p.position;
      Vec3 vel = local ? Vec3(model * Vec4(p.velocity, 0.f)) : p.velocity;
      Vec4 c = e->colorAt(p);
      if (c.a <= 0.002f) continue;
      Vec3 lc = linear(c);
      inst.push_back({Vec4(pos, e->sizeAt(p)), Vec4(lc, c.a), Vec4(vel * e->stretch, add)});
      depth.push_back(glm::dot(pos - f.camPos, f.camForward));
    }
  }
  if (inst.empty()) return;
  std::vector<uint32_t> order(inst.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return depth[a] > depth[b]; });
  std::vector<ParticleInstance> sorted;
  sorted.reserve(inst.size());
  for (uint32_t i : order) sorted.push_back(inst[i]);

  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glUseProgram(m.particles.id);
  Uniforms& u = m.particles.u;
  Vec3 fogc = linear(f.look.fogColor);
  glUniformMatrix4fv(u("uViewProj"), 1, GL_FALSE, &f.viewProj[0][0]);
  glUniform3fv(u("uCamPos"), 1, &f.camPos[0]);
  glUniform3fv(u("uCamRight"), 1, &f.camRight[0]);
  glUniform3fv(u("uCamUp"), 1, &f.camUp[0]);
  glUniform3fv(u("uFogColor"), 1, &fogc[0]);
  glUniform1f(u("uFogDensity"), f.look.fog ? f.look.fogDensity * 1.44269504f : 0.f);
  glBindVertexArray(m.particleVao);
  glBindBuffer(GL_ARRAY_BUFFER, m.particleVbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sorted.size() * sizeof(ParticleInstance)), sorted.data(), GL_STREAM_DRAW);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(sorted.size()));
  m.stats.particles = int(sorted.size());
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace te
