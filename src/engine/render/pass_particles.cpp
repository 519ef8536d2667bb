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
  if (f.emitters.empty() || !m.ready(m.particles)) return;
  std::vector<ParticleInstance> inst;
  std::vector<std::pair<float, uint32_t>> order;  // depth, instance
  bool anySeeThrough = false;
  for (const Particles* e : f.emitters) {
    const Object& o = e->object();
    const bool local = !e->worldSpace;
    const Mat4 model = local ? o.worldMatrix() : Mat4(1.f);
    const float add = e->additive() ? 1.f : 0.f;
    anySeeThrough = anySeeThrough || add == 0.f;
    // Colours blend over life in linear light: the two ends converted once per emitter.
    const Vec4 c0(linear(e->colorStart), e->colorStart.a), c1(linear(e->colorEnd), e->colorEnd.a);
    for (const Particles::Particle& p : e->particles()) {
      Vec3 pos = local ? Vec3(model * Vec4(p.position, 1.f)) : p.position;
      Vec3 vel = local ? Vec3(model * Vec4(p.velocity, 0.f)) : p.velocity;
      float t = std::clamp(p.age / p.life, 0.f, 1.f);
      Vec4 c = c0 + (c1 - c0) * t;
      c.a = e->colorAt(p).a;
      if (c.a <= 0.002f) continue;
      order.push_back({glm::dot(pos - f.camPos, f.camForward), uint32_t(inst.size())});
      inst.push_back({Vec4(pos, e->sizeAt(p)), c, Vec4(vel * e->stretch, add)});
    }
  }
  if (inst.empty()) return;
  // Far to near, for the see-through ones; light adds in any order.
  std::vector<ParticleInstance> sorted;
  const std::vector<ParticleInstance>* upload = &inst;
  if (anySeeThrough) {
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    sorted.reserve(inst.size());
    for (const auto& [d, i] : order) sorted.push_back(inst[i]);
    upload = &sorted;
  }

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
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(upload->size() * sizeof(ParticleInstance)), upload->data(),
               GL_STREAM_DRAW);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(upload->size()));
  m.stats.particles = int(upload->size());
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace te
