// The sky, drawn where the scene left the far plane: the scene's sky
// settings, or the camera's background colour when the scene has no sky.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/render/passes.h"

namespace te {

namespace {

// The uniforms of the sky's look, shared by the dome and the skyline.
void setSkyUniforms(Uniforms& u, const FrameView& f) {
  const SkySettings& sky = f.look.sky;
  Mat4 inv = glm::inverse(f.viewProj);
  glUniformMatrix4fv(u("uInvViewProj"), 1, GL_FALSE, &inv[0][0]);
  glUniform3fv(u("uCamPos"), 1, &f.camPos[0]);
  Vec3 top = linear(sky.top), horizon = linear(sky.horizon), moon = linear(sky.moonColor);
  glUniform3fv(u("uTop"), 1, &top[0]);
  glUniform3fv(u("uHorizon"), 1, &horizon[0]);
  glUniform1f(u("uHaze"), sky.haze);
  Vec3 md = glm::normalize(sky.moonDirection);
  glUniform3fv(u("uMoonDir"), 1, &md[0]);
  // The moon's place and size on the screen: its direction seen from the camera.
  Vec4 clip = f.viewProj * Vec4(f.camPos + md * 1000.f, 1.f);
  Vec2 ndc = std::abs(clip.w) > 1e-6f ? Vec2(clip) / clip.w : Vec2(0.f);
  float radius = std::tan(glm::radians(sky.moonSize * 0.5f)) / std::tan(glm::radians(f.fov * 0.5f));
  glUniform3f(u("uMoonScreen"), ndc.x * f.aspect, ndc.y, std::max(radius, 1e-4f));
  glUniform1f(u("uSkyAspect"), f.aspect);
  glUniform1f(u("uMoonGlow"), sky.moonGlow);
  glUniform3fv(u("uMoonColor"), 1, &moon[0]);
  glUniform1f(u("uStars"), sky.stars);
  glUniform1f(u("uBase"), sky.base);
}

// What the dome depends on: where the camera looks (not where it stands) and the sky's look.
std::vector<float> domeKeyOf(const FrameView& f, int w, int h) {
  const SkySettings& s = f.look.sky;
  Mat4 turn = f.proj * Mat4(glm::mat3(f.view));
  std::vector<float> k(&turn[0][0], &turn[0][0] + 16);
  for (float v : {s.top.r, s.top.g, s.top.b, s.horizon.r, s.horizon.g, s.horizon.b, s.haze, s.moonDirection.x,
                  s.moonDirection.y, s.moonDirection.z, s.moonSize, s.moonColor.r, s.moonColor.g, s.moonColor.b,
                  s.moonGlow, s.stars, float(w), float(h)})
    k.push_back(v);
  return k;
}

}  // namespace

void skyDomePass(GlRenderer::Impl& m, const FrameView& f) {
  if (!f.look.sky.enabled) return;
  std::vector<float> key = domeKeyOf(f, m.sceneW, m.sceneH);
  if (key == m.domeKey || !m.ready(m.skyDome)) return;
  m.domeKey = std::move(key);
  ++m.stats.domesDrawn;
  glBindFramebuffer(GL_FRAMEBUFFER, m.domeFbo);
  glViewport(0, 0, m.sceneW, m.sceneH);
  glDisable(GL_DEPTH_TEST);
  glUseProgram(m.skyDome.id);
  setSkyUniforms(m.skyDome.u, f);
  glBindVertexArray(m.emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glEnable(GL_DEPTH_TEST);
}

void skyPass(GlRenderer::Impl& m, const FrameView& f) {
  const SkySettings& sky = f.look.sky;
  GlProgram& p = m.sky;
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glUseProgram(p.id);
  Uniforms& u = p.u;
  Vec3 bg = linear(f.background);
  glUniform3fv(u("uBackground"), 1, &bg[0]);
  glUniform1i(u("uSky"), sky.enabled ? 1 : 0);
  if (sky.enabled) {
    setSkyUniforms(u, f);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, m.domeTex);
    glUniform1i(u("uDome"), 2);
    glUniform2f(u("uDomeInvSize"), 1.f / float(m.sceneW), 1.f / float(m.sceneH));
  }
  setFinishUniforms(u, m, f);
  glBindVertexArray(m.emptyVao);
  glDisable(GL_CULL_FACE);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glEnable(GL_CULL_FACE);
  glDepthFunc(GL_LESS);
}

}  // namespace te
