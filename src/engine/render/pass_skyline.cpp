// The skyline: the scene sky's layers of distant blocks, made on the CPU as
// quads for the stretch of each layer the camera sees and drawn at the
// layer's depth, nearest layer first, so each pixel is shaded once.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/render/passes.h"

namespace te {

namespace {

struct SkylineVertex {
  Vec3 pos;
  Vec2 info;  // layer, roof height
};

float cellHash(int cell, int salt) {
  uint32_t h = uint32_t(cell) * 2654435761u ^ uint32_t(salt) * 2246822519u;
  h ^= h >> 15;
  h *= 2246822519u;
  h ^= h >> 13;
  return float(h & 0xffffff) / float(0xffffff);
}

void quad(std::vector<SkylineVertex>& v, float x0, float x1, float y0, float y1, float z, float layer, float roof) {
  SkylineVertex a{{x0, y0, z}, {layer, roof}}, b{{x1, y0, z}, {layer, roof}}, c{{x1, y1, z}, {layer, roof}},
      d{{x0, y1, z}, {layer, roof}};
  for (const SkylineVertex& q : {a, b, c, a, c, d}) v.push_back(q);
}

// The blocks of one layer: a body per cell of `width`, some stepped back at
// the top, some with a mast; they reach down well below the view.
void buildSkyline(const SkylineLayer& l, int index, float camX, float camY, float halfWidth, float base,
                  std::vector<SkylineVertex>& out) {
  const float w = std::max(l.width, 0.1f);
  const int first = int(std::floor((camX - halfWidth) / w)) - 1, last = int(std::floor((camX + halfWidth) / w)) + 1;
  const float bottom = std::min(base, camY) - halfWidth;
  const float layer = float(index);
  for (int cell = first; cell <= last && cell - first < 2000; ++cell) {
    float r = cellHash(cell, index * 7 + 1), r2 = cellHash(cell, index * 7 + 2);
    float top = base + l.height * (1.f + l.variation * (2.f * r - 1.f));
    float x0 = (float(cell) + 0.035f) * w, x1 = (float(cell) + 0.965f) * w;
    if (r2 > 0.55f) {
      // Stepped back: the middle rises higher than the sides.
      float side = top - l.height * 0.12f;
      float m0 = (float(cell) + 0.2f) * w, m1 = (float(cell) + 0.8f) * w;
      quad(out, x0, m0, bottom, side, l.z, layer, side);
      quad(out, m0, m1, bottom, top, l.z, layer, top);
      quad(out, m1, x1, bottom, side, l.z, layer, side);
    } else {
      quad(out, x0, x1, bottom, top, l.z, layer, top);
    }
    if (r2 > 0.8f) {
      float mx = (float(cell) + 0.5f + 0.2f * (r - 0.5f)) * w, mw = 0.012f * w;
      quad(out, mx - mw, mx + mw, top - 0.1f, top + l.height * 0.18f, l.z, layer, top - 1e4f);
    }
  }
}

}  // namespace

void skylinePass(GlRenderer::Impl& m, const FrameView& f) {
  const SkySettings& sky = f.look.sky;
  if (!sky.enabled || sky.skyline.empty() || !f.hasCamera) return;
  // Nearest first, at most four; layers behind the camera are not seen.
  std::vector<SkylineLayer> layers;
  for (const SkylineLayer& l : sky.skyline)
    if (l.z - f.camPos.z > f.nearP * 2) layers.push_back(l);
  std::sort(layers.begin(), layers.end(), [](const SkylineLayer& a, const SkylineLayer& b) { return a.z < b.z; });
  layers.resize(std::min<size_t>(layers.size(), 4));
  if (layers.empty() || !m.ready(m.skyline)) return;
  // How wide the view is at a depth, with room for a camera turned a little.
  const float spread = std::tan(glm::radians(f.fov * 0.5f)) * f.aspect * 1.3f + std::abs(f.camForward.x) * 2.f;
  std::vector<SkylineVertex> v;
  for (size_t i = 0; i < layers.size(); ++i) {
    float depth = layers[i].z - f.camPos.z;
    buildSkyline(layers[i], int(i), f.camPos.x, f.camPos.y, depth * spread, sky.base, v);
  }
  GlProgram& p = m.skyline;
  glUseProgram(p.id);
  Uniforms& u = p.u;
  glUniformMatrix4fv(u("uViewProj"), 1, GL_FALSE, &f.viewProj[0][0]);
  glUniform3fv(u("uCamPos"), 1, &f.camPos[0]);
  Vec3 top = linear(sky.top), horizon = linear(sky.horizon);
  glUniform3fv(u("uTop"), 1, &top[0]);
  glUniform3fv(u("uHorizon"), 1, &horizon[0]);
  glUniform1f(u("uHaze"), sky.haze);
  glUniform1f(u("uBase"), sky.base);
  Vec3 window = linear(Vec4(1.f, 0.78f, 0.5f, 1.f)) * 0.8f;
  glUniform3fv(u("uWindowLight"), 1, &window[0]);
  Vec3 veil = linear(f.look.fog ? f.look.fogColor : sky.horizon);
  glUniform3fv(u("uVeil"), 1, &veil[0]);
  for (size_t i = 0; i < layers.size(); ++i) {
    std::string k = "[" + std::to_string(i) + "]";
    const SkylineLayer& l = layers[i];
    Vec3 c = linear(l.color);
    glUniform4f(u(("uLayerColor" + k).c_str()), c.r, c.g, c.b, l.lights);
    glUniform1f(u(("uLayerHaze" + k).c_str()), l.haze);
    // Windows of a fixed apparent size whatever the layer's distance.
    glUniform1f(u(("uLayerCell" + k).c_str()), (l.z - f.camPos.z) * 0.012f);
  }
  setFinishUniforms(u, m, f);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(m.skylineVao);
  glBindBuffer(GL_ARRAY_BUFFER, m.skylineVbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(SkylineVertex)), v.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(v.size()));
  glEnable(GL_CULL_FACE);
  m.stats.skylineBlocks = int(v.size() / 6);
}

}  // namespace te
