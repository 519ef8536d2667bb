// The scene passes: opaque meshes near to far (hidden fragments fail the
// depth test early), the rigs, and later the see-through meshes far to near.
// Each draw gets the program variant for its lights, pattern and windows.
#include <algorithm>
#include <string>

#include "engine/core/object.h"
#include "engine/render/passes.h"

namespace te {

namespace {

// Estimates how bright a point light is on a bounding sphere, measured from the sphere's nearest
// point, so d is 0 when the light sits inside it. A light with range 10 and strength 2 that is 5
// away gives x = 0.75 and a score of 2 * 0.5625 / 6, about 0.19.
float pointScore(const PointLightInfo& l, Vec3 centre, float radius) {
  float d = std::max(0.f, distance(l.pos, centre) - radius);
  // Also catches a range of zero before it becomes a divisor below.
  if (d >= l.range) return 0;
  float x = 1 - (d * d) / (l.range * l.range);
  return l.strength * x * x / (1 + 0.2f * d * d);
}

constexpr float kFarPatternDistance = 16.f;

// Builds the name of an array element for a uniform lookup: at("uDirColor", 1) gives
// "uDirColor[1]".
std::string at(const char* name, size_t i) { return std::string(name) + "[" + std::to_string(i) + "]"; }

// Both scene passes split the items by this one test, so an item lands in exactly one of them.
bool opaque(const DrawItem* d) { return d->mesh->color.a >= 0.999f; }

// Draws meshes and rigs with the scene programs.
class SceneDrawer {
 public:
  // What a draw needs: its program variant and its lights, ranked.
  struct Choice {
    SceneVariant v;
    int np = 0, nv = 0;
    const PointLightInfo* lights[kMaxPixelLights + kMaxVertexLights] = {};
    bool operator==(const Choice& o) const {
      if (!(v == o.v) || np != o.np || nv != o.nv) return false;
      for (int k = 0; k < np + nv; ++k)
        if (lights[k] != o.lights[k]) return false;
      return true;
    }
  };

  SceneDrawer(GlRenderer::Impl& m, const FrameView& f) : m_(m), f_(f) {}

  // Pattern probes for a draw of `it`: none without a pattern.
  int tapsOf(const DrawItem& it, const Pattern* pat) const {
    int taps = 0;
    if (pat) taps = m_.softwareGl ? int(m_.anisotropyOf(*pat, f_.aniso)) : 1;
    // Probing the pattern along the footprint pays on near surfaces seen
    // at a slant; far ones are small on the screen.
    if (taps > 1 && distance(it.centre, f_.camPos) - it.radius > kFarPatternDistance) taps = 1;
    return taps;
  }

  const Pattern* patternOf(const std::string& name) const {
    auto pat = m_.patterns.find(name);
    return pat == m_.patterns.end() ? nullptr : &pat->second;
  }

  void drawItem(const DrawItem& it) {
    auto pat = m_.patterns.find(it.mesh->texture);
    const int taps = tapsOf(it, pat == m_.patterns.end() ? nullptr : &pat->second);
    const int windows = it.mesh->hasWindows() && it.mesh->shape == "box" ? (f_.tier.glows ? 2 : 1) : 0;
    SceneProgram* sp = prepare(it.centre, it.radius, taps, windows);
    if (!sp) return;
    const DrawUniforms& u = sp->d;
    const Mesh& me = *it.mesh;
    const GpuMesh& g = m_.mesh(me.shape, me.size);
    glUniformMatrix4fv(u.model, 1, GL_FALSE, &it.model[0][0]);
    glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(it.model)));
    glUniformMatrix3fv(u.normalMat, 1, GL_FALSE, &nm[0][0]);
    Vec3 c = linear(me.color), e = linear(me.emissive), hl = Vec3(me.highlight);
    glUniform4f(u.color, c.r, c.g, c.b, me.color.a);
    glUniform3fv(u.emissive, 1, &e[0]);
    glUniform3fv(u.highlight, 1, &hl[0]);
    glUniform3f(u.fill, 0.f, 0.f, 0.f);
    glUniform1f(u.rimScale, 1.f);
    if (taps > 0) {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, pat->second.tex);
      glUniform1f(u.patternScale, me.textureScale);
    }
    if (windows > 0) {
      Vec3 wc = linear(me.windowColor);
      glUniform3f(u.halfSize, me.size.x * 0.5f, me.size.y * 0.5f, me.size.z * 0.5f);
      glUniform2f(u.windowCell, me.windows.x, me.windows.y);
      glUniform2f(u.windowPane, me.windowPane.x, me.windowPane.y);
      glUniform1f(u.windowLit, me.windowLit);
      glUniform3fv(u.windowColor, 1, &wc[0]);
      glUniform1f(u.windowSeed, float(me.windowSeed % 4096));
    }
    // Planes are seen from both sides.
    if (me.shape == "plane") glDisable(GL_CULL_FACE);
    glBindVertexArray(g.vao);
    // A mesh of its own has no colour per vertex: white. (After a draw that
    // took colours from an array, the current value is left undefined.)
    glVertexAttrib4f(3, 1.f, 1.f, 1.f, 1.f);
    glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
    if (me.shape == "plane") glEnable(GL_CULL_FACE);
    ++m_.stats.meshes;
    ++m_.stats.meshDraws;
  }

  // A run of a merged batch's members drawn as one: `first` to `last`, of
  // one program and the same lights.
  struct Run {
    float near = 0;  // its nearest member's nearest point, from the eye
    const StaticBatch* batch = nullptr;
    const DrawItem* item = nullptr;  // or a mesh on its own
    size_t first = 0, last = 0;
    Choice choice;
  };

  // The runs of a batch this frame: members next to each other in it, live
  // and in view, that take the same program and lights. A member not live
  // (switched off, moved) or out of view ends a run: geometry far outside
  // the view sends a whole draw through the clipper, whose rounding moves
  // where coplanar faces meet.
  void runsOf(const StaticBatch& b, std::vector<Run>& out) {
    const Pattern* pat = patternOf(b.texture);
    bool open = false;
    for (size_t k = 0; k < b.members.size(); ++k) {
      const DrawItem* it = b.live[k];
      if (!it) {
        open = false;
        continue;
      }
      if (!it->inView) {
        open = false;
        continue;
      }
      ++m_.stats.meshes;
      const float near = distance(it->centre, f_.camPos) - it->radius;
      Choice c = choose(it->centre, it->radius, tapsOf(*it, pat), 0);
      if (open && c == out.back().choice) {
        out.back().last = k;
        out.back().near = std::min(out.back().near, near);
        continue;
      }
      Run r;
      r.near = near;
      r.batch = &b;
      r.first = r.last = k;
      r.choice = c;
      out.push_back(r);
      open = true;
    }
  }

  void drawRun(const Run& r) {
    if (r.item) {
      drawItem(*r.item);
      return;
    }
    const StaticBatch& b = *r.batch;
    SceneProgram* sp = apply(r.choice);
    if (!sp) return;
    const DrawUniforms& u = sp->d;
    Mat4 id(1.f);
    glm::mat3 nid(1.f);
    Vec3 e = linear(b.emissive), hl = Vec3(b.highlight);
    glUniformMatrix4fv(u.model, 1, GL_FALSE, &id[0][0]);
    glUniformMatrix3fv(u.normalMat, 1, GL_FALSE, &nid[0][0]);
    glUniform4f(u.color, 1.f, 1.f, 1.f, 1.f);
    glUniform3fv(u.emissive, 1, &e[0]);
    glUniform3fv(u.highlight, 1, &hl[0]);
    glUniform3f(u.fill, 0.f, 0.f, 0.f);
    glUniform1f(u.rimScale, 1.f);
    if (r.choice.v.taps > 0) {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, patternOf(b.texture)->tex);
      glUniform1f(u.patternScale, b.textureScale);
    }
    if (b.twoSided) glDisable(GL_CULL_FACE);
    glBindVertexArray(b.vao);
    const BatchMember& a = b.members[r.first];
    const BatchMember& z = b.members[r.last];
    glDrawElements(GL_TRIANGLES, GLsizei(z.first + z.count - a.first), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(size_t(a.first) * sizeof(uint32_t)));
    if (b.twoSided) glEnable(GL_CULL_FACE);
    ++m_.stats.meshDraws;
  }

  // The opaque meshes near to far (hidden fragments fail the depth test
  // early): those on their own and the runs of merged scenery alike.
  void drawOpaque() {
    std::vector<Run> runs;
    for (const DrawItem& it : f_.items) {
      if (!it.inView || !opaque(&it) || it.batch >= 0) continue;
      Run r;
      r.near = distance(it.centre, f_.camPos) - it.radius;
      r.item = &it;
      runs.push_back(r);
    }
    for (StaticBatch& b : m_.batches.batches()) runsOf(b, runs);
    std::stable_sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.near < b.near; });
    for (const Run& r : runs) drawRun(r);
  }

  void drawRigs() {
    if (f_.rigDraws.empty()) return;
    Mat4 id(1.f);
    glm::mat3 nid(1.f);
    Vec3 zero(0.f);
    const Vec3 fill(f_.look.characterLight * 0.12f);
    for (const RigDraw& d : f_.rigDraws) {
      SceneProgram* sp = prepare(d.centre, 1.f, 0, 0);
      if (!sp) continue;
      const DrawUniforms& u = sp->d;
      glUniformMatrix4fv(u.model, 1, GL_FALSE, &id[0][0]);
      glUniformMatrix3fv(u.normalMat, 1, GL_FALSE, &nid[0][0]);
      glUniform4f(u.color, 1, 1, 1, 1);
      glUniform3fv(u.emissive, 1, &zero[0]);
      glUniform3fv(u.highlight, 1, &zero[0]);
      // Characters get a soft light from the eye and a stronger rim: they must read in the dark.
      glUniform3fv(u.fill, 1, &fill[0]);
      glUniform1f(u.rimScale, f_.look.characterRim);
      if (d.fogReadable) readableInFog(*sp, *d.fogReadable, true);
      glBindVertexArray(m_.rigVao);
      glDrawElements(GL_TRIANGLES, GLsizei(d.count), GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(d.first * sizeof(uint32_t)));
      if (d.fogReadable) readableInFog(*sp, *d.fogReadable, false);
      ++m_.stats.rigs;
    }
  }

  // A rig the fog must not swallow: less fog and a warm rim for its draw
  // (`on`), then the frame's own values again.
  void readableInFog(SceneProgram& sp, const FogReadable& r, bool on) {
    Uniforms& u = sp.p.u;
    const RenderSettings& look = f_.look;
    const float density = look.fog ? look.fogDensity * 1.44269504f : 0.f;
    glUniform1f(u("uFogDensity"), on ? density * std::clamp(1.f - r.keep, 0.f, 1.f) : density);
    Vec3 rim = on ? Vec3(linear(r.rim)) * (2.f * r.rim.a)
                  : (f_.dirLights.empty() ? linear(look.ambient) * 2.f
                                          : linear(f_.dirLights[0]->color) * f_.dirLights[0]->intensity);
    glUniform3fv(u("uRimColor"), 1, &rim[0]);
  }

  // The rigs that keep a silhouette, again, pulled `depth` toward the eye and
  // drawn only where the scene is nearer still: a pale edge-lit shape over
  // what hides them.
  void drawSilhouettes() {
    glm::mat3 nid(1.f);
    Vec3 zero(0.f);
    bool any = false;
    for (const RigDraw& d : f_.rigDraws) {
      if (!d.silhouette) continue;
      if (!any) {
        any = true;
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        glDepthFunc(GL_GREATER);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
      }
      SceneProgram* sp = prepare(d.centre, 1.f, 0, 0);
      if (!sp) continue;
      const DrawUniforms& u = sp->d;
      const Silhouette& s = *d.silhouette;
      Vec3 toEye = f_.camPos - d.centre;
      float len = glm::length(toEye);
      Mat4 model = glm::translate(Mat4(1.f), len > 1e-4f ? toEye * (s.depth / len) : Vec3(0.f));
      Vec3 hl = Vec3(linear(s.color));
      glUniformMatrix4fv(u.model, 1, GL_FALSE, &model[0][0]);
      glUniformMatrix3fv(u.normalMat, 1, GL_FALSE, &nid[0][0]);
      glUniform4f(u.color, 0, 0, 0, s.color.a);
      glUniform3fv(u.emissive, 1, &zero[0]);
      glUniform3fv(u.highlight, 1, &hl[0]);
      glUniform3fv(u.fill, 1, &zero[0]);
      glUniform1f(u.rimScale, f_.look.characterRim);
      glBindVertexArray(m_.rigVao);
      glDrawElements(GL_TRIANGLES, GLsizei(d.count), GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(d.first * sizeof(uint32_t)));
      ++m_.stats.rigs;
    }
    if (!any) return;
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }

 private:
  // Chooses the program for a draw (its light counts, pattern and windows).
  Choice choose(Vec3 centre, float radius, int taps, int windows) {
    ranked_.clear();
    for (const auto& p : f_.points)
      if (float s = pointScore(p, centre, radius); s > 0) ranked_.push_back({s, &p});
    std::stable_sort(ranked_.begin(), ranked_.end(), [](auto& a, auto& b) { return a.first > b.first; });
    Choice c;
    c.np = std::min(int(ranked_.size()), f_.pixelBudget);
    c.nv = std::min(int(ranked_.size()) - c.np, kMaxVertexLights);
    for (int k = 0; k < c.np + c.nv; ++k) c.lights[k] = ranked_[size_t(k)].second;
    // A draw wholly outside what the shadow maps cover needs no lookups.
    int shadows = int(f_.shadows.size());
    if (shadows > 0 && distance(centre, f_.shadows[0].centre) - radius > f_.shadows[0].radius) shadows = 0;
    // One variant shades every vertex light slot: the slots a draw leaves
    // empty add nothing (their colour is black), and the programs stay few.
    c.v = SceneVariant{shadows, int(f_.dirLights.size()), c.np, kMaxVertexLights, taps, windows, f_.tier.shadowTaps};
    m_.stats.pixelLights = std::max(m_.stats.pixelLights, c.np);
    m_.stats.vertexLights = std::max(m_.stats.vertexLights, c.nv);
    return c;
  }

  // Binds the program of `c` and sets its lights.
  SceneProgram* apply(const Choice& c) {
    SceneProgram* sp = m_.sceneProgram(c.v);
    if (!sp) return nullptr;
    if (sp != bound_) {
      glUseProgram(sp->p.id);
      bound_ = sp;
    }
    if (sp->frame != m_.frame) setFrame(*sp);
    const DrawUniforms& u = sp->d;
    for (int k = 0; k < c.np; ++k) {
      const PointLightInfo* p = c.lights[k];
      glUniform3fv(u.pPos[k], 1, &p->pos[0]);
      glUniform3fv(u.pColor[k], 1, &p->color[0]);
      glUniform1f(u.pInvRange2[k], 1.f / std::max(p->range * p->range, 1e-6f));
    }
    for (int k = 0; k < c.nv; ++k) {
      const PointLightInfo* p = c.lights[c.np + k];
      glUniform3fv(u.vPos[k], 1, &p->pos[0]);
      glUniform3fv(u.vColor[k], 1, &p->color[0]);
      glUniform1f(u.vInvRange2[k], 1.f / std::max(p->range * p->range, 1e-6f));
    }
    for (int k = c.nv; k < kMaxVertexLights; ++k) {
      glUniform3f(u.vPos[k], 0.f, 0.f, 0.f);
      glUniform3f(u.vColor[k], 0.f, 0.f, 0.f);
      glUniform1f(u.vInvRange2[k], 0.f);
    }
    return sp;
  }

  SceneProgram* prepare(Vec3 centre, float radius, int taps, int windows) {
    return apply(choose(centre, radius, taps, windows));
  }

  // The uniforms that hold for the whole frame, once per program and frame.
  void setFrame(SceneProgram& sp) {
    // The program must already be in use, as prepare ensures. shadowPass must have filled
    // f_.shadows by then.
    Uniforms& u = sp.p.u;
    const RenderSettings& look = f_.look;
    Vec3 amb = linear(look.ambient), fogc = linear(look.fogColor);
    Vec3 rimColor = f_.dirLights.empty() ? amb * 2.f : linear(f_.dirLights[0]->color) * f_.dirLights[0]->intensity;
    glUniformMatrix4fv(u("uViewProj"), 1, GL_FALSE, &f_.viewProj[0][0]);
    glUniform3fv(u("uCamPos"), 1, &f_.camPos[0]);
    glUniform3fv(u("uAmbient"), 1, &amb[0]);
    glUniform3fv(u("uFogColor"), 1, &fogc[0]);
    glUniform1f(u("uFogDensity"), look.fog ? look.fogDensity * 1.44269504f : 0.f);
    for (size_t i = 0; i < f_.dirLights.size(); ++i) {
      const Light* l = f_.dirLights[i];
      // The light shines along its object's forward axis; the shader gets the opposite direction.
      Vec3 toLight = -glm::normalize(l->object().forward());
      Vec3 c = linear(l->color) * l->intensity;
      glUniform3fv(u(at("uDirToLight", i).c_str()), 1, &toLight[0]);
      glUniform3fv(u(at("uDirColor", i).c_str()), 1, &c[0]);
    }
    glUniform3fv(u("uRimColor"), 1, &rimColor[0]);
    glUniform1f(u("uRim"), look.rimStrength);
    for (size_t k = 0; k < f_.shadows.size(); ++k) {
      glUniformMatrix4fv(u(at("uShadowMat", k).c_str()), 1, GL_FALSE, &f_.shadows[k].matrix[0][0]);
      glUniform1f(u(at("uShadowTexel", k).c_str()), f_.shadows[k].texel);
      glUniform3fv(u(at("uShadowToLight", k).c_str()), 1, &f_.shadows[k].toLight[0]);
    }
    glUniform1f(u("uShadowStep"), 0.9f / float(kShadowSize));
    // These units must match the binds: beginScenePass puts the shadow array on 1, drawItem the
    // pattern on 0.
    glUniform1i(u("uShadows"), 1);
    glUniform1i(u("uPattern"), 0);
    setFinishUniforms(u, m_, f_);
    // Later draws this frame skip this work, even those of the transparent pass's own drawer, so
    // the frame's values must not change between the passes.
    sp.frame = m_.frame;
  }

  GlRenderer::Impl& m_;
  const FrameView& f_;
  SceneProgram* bound_ = nullptr;
  std::vector<std::pair<float, const PointLightInfo*>> ranked_;
};

// The see-through meshes in view, far to near.
std::vector<const DrawItem*> seeThrough(const FrameView& f) {
  std::vector<const DrawItem*> out;
  for (const auto& it : f.items)
    if (it.inView && !opaque(&it)) out.push_back(&it);
  std::sort(out.begin(), out.end(), [&](const DrawItem* a, const DrawItem* b) {
    return distance(a->centre, f.camPos) > distance(b->centre, f.camPos);
  });
  return out;
}

}  // namespace

void setFinishUniforms(Uniforms& u, const GlRenderer::Impl& m, const FrameView& f) {
  glUniform1f(u("uVignette"), f.look.vignette ? f.look.vignetteStrength : 0.f);
  glUniform2f(u("uInvSize"), 1.f / float(m.sceneW), 1.f / float(m.sceneH));
  glUniform1f(u("uAspect"), f.aspect);
  // Scales the distance from the middle of the image so that a corner is at 1. At aspect 2 the
  // corner is 1.118 away and the factor is 0.894.
  glUniform1f(u("uVignetteNorm"), 1.f / glm::length(Vec2(0.5f * f.aspect, 0.5f)));
}

void beginScenePass(GlRenderer::Impl& m, const FrameView&) {
  GLuint target = m.sceneTarget();
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  const GLenum drawBuf = target == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0;
  glDrawBuffers(1, &drawBuf);
  glViewport(0, 0, m.sceneW, m.sceneH);
  glClearColor(0.f, 0.f, 0.f, 1.f);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // mirrored projection
  // OpenGL ES always rasterises multisampled targets as such; it has no switch.
  if (m.samples > 0 && !glCaps().es) glEnable(GL_MULTISAMPLE);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D_ARRAY, m.shadowTex);
  glVertexAttrib4f(3, 1, 1, 1, 1);
}

void opaquePass(GlRenderer::Impl& m, FrameView& f) {
  SceneDrawer d(m, f);
  d.drawOpaque();
  d.drawRigs();
}

void transparentPass(GlRenderer::Impl& m, FrameView& f) {
  std::vector<const DrawItem*> order = seeThrough(f);
  SceneDrawer d(m, f);
  if (!order.empty()) {
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    // Colour blends; the image stays opaque.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    for (const DrawItem* it : order) d.drawItem(*it);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }
  // Over the see-through scenery too: a character behind glass or a fence shows.
  d.drawSilhouettes();
}

}  // namespace te
