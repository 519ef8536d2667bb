// The sky, drawn where the scene left the far plane: the scene's sky
// settings, or the camera's background colour when the scene has no sky.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/render/passes.h"

namespace te {

void skyPass(GlRenderer::Impl& m, const FrameView& f) {
  const SkySettings& sky = f.look.sky;
  // Far layers first, so nearer ones cover them.
  std::vector<SkylineLayer> layers = sky.enabled ? sky.skyline : std::vector<SkylineLayer>{};
  std::sort(layers.begin(), layers.end(), [](const SkylineLayer& a, const SkylineLayer& b) { return a.z > b.z; });
  layers.resize(std::min<size_t>(layers.size(), 4));
  GlProgram* prog = m.skyProgram(int(layers.size()));
  if (!prog) return;
  GlProgram& p = *prog;
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glUseProgram(p.id);
  Uniforms& u = p.u;
  Vec3 bg = linear(f.background);
  glUniform3fv(u("uBackground"), 1, &bg[0]);
  glUniform1i(u("uSky"), sky.enabled ? 1 : 0);
  if (sky.enabled) {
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
    Vec3 window = linear(Vec4(1.f, 0.78f, 0.5f, 1.f)) * 0.8f;
    glUniform3fv(u("uWindowLight"), 1, &window[0]);
    Vec3 veil = f.look.fog ? linear(f.look.fogColor) : horizon;
    glUniform3fv(u("uVeil"), 1, &veil[0]);
    for (size_t i = 0; i < layers.size(); ++i) {
      std::string k = "[" + std::to_string(i) + "]";
      const SkylineLayer& l = layers[i];
      Vec3 c = linear(l.color);
      glUniform4f(u(("uLayer" + k).c_str()), l.z, l.height, l.variation, l.width);
      glUniform4f(u(("uLayerColor" + k).c_str()), c.r, c.g, c.b, l.lights);
      glUniform1f(u(("uLayerHaze" + k).c_str()), l.haze);
    }
  }
  setFinishUniforms(u, m, f);
  glBindVertexArray(m.emptyVao);
  glDisable(GL_CULL_FACE);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glEnable(GL_CULL_FACE);
  glDepthFunc(GL_LESS);
}

}  // namespace te
