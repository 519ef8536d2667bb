/*
 * Owns the GL objects the render passes draw with, and makes, caches and frees them. The programs
 * of every frame and the vertex layouts are set up ahead; scene variants, meshes and text textures
 * are made on first request and then found again by a string key. The sized targets are rebuilt
 * together when a size, the sample count or the destination changes. Within a frame, drawing goes
 * to sceneTarget(), and resolveScene() then brings the picture to output(). All of it, the
 * destructor included, needs the GL context to be current.
 */
#include "engine/render/render_context.h"

#include <algorithm>
#include <cstdio>

#include "engine/render/gl_shaders.h"
#include "engine/render/mesh_data.h"
#include "engine/render/patterns.h"
#include "engine/render/shaders_fx.h"
#include "engine/render/shaders_sky.h"
#include "engine/render/shaders_ui.h"

namespace te {

// Turns the quality settings into what the renderer does: no per-pixel lights means the low tier,
// with a smaller scene, no glows and one shadow tap. Antialiasing is chosen apart from that, so
// the low tier can still multisample.
RenderTier tierOf(const QualitySettings& q, int maxSamples) {
  RenderTier t;
  t.low = q.pixelLightCount <= 0;
  if (t.low) {
    t.scale = 0.6f;
    t.glows = false;
    t.shadowTaps = 1;
  }
  // Samples per pixel: 1 is one sample, so no multisampling.
  if (q.antiAliasing >= 2) t.samples = std::min(q.antiAliasing, std::max(maxSamples, 0));
  if (t.samples < 2) t.samples = 0;
  return t;
}

// GL ignores the name 0 in these deletes, so objects that were never made or were already released
// need no test.
GlRenderer::Impl::~Impl() {
  if (lastFrame) glDeleteSync(lastFrame);
  batches.release();
  for (auto& [k, m] : meshes) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  for (auto& [k, p] : patterns) glDeleteTextures(1, &p.tex);
  for (auto& [k, t] : texts) glDeleteTextures(1, &t.tex);
  destroyTargets();
  glDeleteFramebuffers(1, &shadowFbo);
  glDeleteTextures(1, &shadowTex);
  // The counts passed to the deletes below must match these arrays, so a new vertex array or
  // buffer means changing both.
  GLuint vaos[] = {emptyVao, uiVao, rigVao, glowVao, particleVao, skylineVao};
  glDeleteVertexArrays(6, vaos);
  GLuint bufs[] = {uiVbo, rigVbo, rigIbo, glowVbo, particleVbo, quadVbo, skylineVbo};
  glDeleteBuffers(7, bufs);
  for (auto& [k, p] : scenePrograms) glDeleteProgram(p.p.id);
  for (GLuint p : {shadow.id, glow.id, particles.id, ui.id, upscale.id}) glDeleteProgram(p);
  for (GLuint p : {sky.id, skyDome.id, skyline.id}) glDeleteProgram(p);
}

namespace {

// The programs every frame uses are built with the renderer; the others
// (a stage's, not the intro's) one a frame behind the first frames, or when
// first needed, so that a launch compiles only what its first frame draws.
struct LaterProgram {
  // A pointer to member, so one static table serves any Impl: `this->*slot` picks that renderer's
  // own program.
  GlProgram GlRenderer::Impl::*slot;
  const char* vs;
  const char* fs;
  const char* defines;
  const char* tail;
};

// Built on the first call, so the `c_str()` pointers are taken then and not during static
// start-up, when a string of another source file might not exist yet. The order of the rows is the
// order warmOneProgram builds them in.
const std::vector<LaterProgram>& laterPrograms() {
  using Impl = GlRenderer::Impl;
  static const std::vector<LaterProgram> all = {
      {&Impl::skyline, shaders::kSkylineVs, shaders::kSkylineFs.c_str(), "", shaders::kFinishFs},
      {&Impl::skyDome, shaders::kSkyVs, shaders::kSkyFs.c_str(), "#define DOME 1\n", ""},
      {&Impl::shadow, shaders::kShadowVs, shaders::kShadowFs, "", ""},
      {&Impl::glow, shaders::kGlowVs, shaders::kGlowFs, "", ""},
      {&Impl::particles, shaders::kParticleVs, shaders::kParticleFs, "", ""},
  };
  return all;
}

}  // namespace

// Stops at the first program that fails, with the reason in `error`. The sky's shader is built
// here with DOME 0; the table above builds the same source with DOME 1.
bool GlRenderer::Impl::buildPrograms(std::string& error) {
  if (!sky.build(shaders::kSkyVs, shaders::kSkyFs.c_str(), error, "#define DOME 0\n", shaders::kFinishFs)) return false;
  if (!upscale.build(shaders::kUpscaleVs, shaders::kUpscaleFs, error)) return false;
  return ui.build(shaders::kUiVs, shaders::kUiFs, error);
}

// Tells whether `p` can be drawn with, building it first if it is a later program not yet tried. A
// failure is remembered in `failedPrograms`, so the compile and its message come once and not
// every frame.
bool GlRenderer::Impl::ready(GlProgram& p) {
  if (p.id) return true;
  for (const LaterProgram& l : laterPrograms()) {
    // Programs are told apart by address, so `p` must be this renderer's own member and not a
    // copy.
    if (&(this->*l.slot) != &p) continue;
    if (failedPrograms.count(&p)) return false;
    std::string error;
    if (!p.build(l.vs, l.fs, error, l.defines, l.tail)) {
      failedPrograms.insert(&p);
      std::fprintf(stderr, "tressidor: a program does not build here; what it draws is left out: %s\n", error.c_str());
      return false;
    }
    return true;
  }
  // Not in the table: a program of buildPrograms that has not been built, which this method does
  // not attempt.
  return false;
}

// Tries at most one build a call, so the compile time is spread over frames. Programs already
// built or known to fail are passed over; once none is left, a call does nothing.
void GlRenderer::Impl::warmOneProgram() {
  for (const LaterProgram& l : laterPrograms()) {
    GlProgram& p = this->*l.slot;
    if (!p.id && !failedPrograms.count(&p)) {
      ready(p);
      return;
    }
  }
}

void GlRenderer::Impl::makePatterns() {
  for (const char* kind : {"earth", "concrete", "planks"}) {
    const int n = 256;
    std::vector<uint8_t> px = makePattern(kind, n);
    Pattern p;
    // The level this texture gets in mode 1, before anisotropyOf limits it.
    p.ownAnisotropy = std::string(kind) == "planks" ? 4.f : 8.f;
    glGenTextures(1, &p.tex);
    glBindTexture(GL_TEXTURE_2D, p.tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, n, n, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    patterns[kind] = p;
  }
}

// Records each vertex layout in its own vertex array. The array must be bound first, and the
// buffer bound before its glVertexAttribPointer call, because that call stores the buffer bound at
// that moment. Only the UI's corners are filled here.
void GlRenderer::Impl::makeBuffers() {
  // Has no attributes, but a core profile draws nothing without a vertex array bound; resolveScene
  // uses it.
  glGenVertexArrays(1, &emptyVao);
  // The unit square's corners in strip order, four pairs for UiDrawer's four-vertex draws.
  const float corners[] = {0, 0, 1, 0, 0, 1, 1, 1};
  glGenVertexArrays(1, &uiVao);
  glBindVertexArray(uiVao);
  glGenBuffers(1, &uiVbo);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);

  glGenVertexArrays(1, &rigVao);
  glBindVertexArray(rigVao);
  glGenBuffers(1, &rigVbo);
  glGenBuffers(1, &rigIbo);
  glBindBuffer(GL_ARRAY_BUFFER, rigVbo);
  // The index buffer's binding is kept in `rigVao` itself, so it must happen while that array is
  // bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, rigIbo);
  const GLsizei stride = sizeof(SkinnedVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(SkinnedVertex, v.position));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(SkinnedVertex, v.normal));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(SkinnedVertex, v.uv));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(SkinnedVertex, color));

  // Glows: position, uv, colour and kind per vertex.
  glGenVertexArrays(1, &glowVao);
  glBindVertexArray(glowVao);
  glGenBuffers(1, &glowVbo);
  glBindBuffer(GL_ARRAY_BUFFER, glowVbo);
  // Nine floats, 36 bytes: position at byte 0, uv at 12, and the last four at 20.
  const GLsizei gs = 9 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, gs, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, gs, (void*)(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, gs, (void*)(5 * sizeof(float)));

  // Skyline: position and (layer, roof) per vertex.
  glGenVertexArrays(1, &skylineVao);
  glBindVertexArray(skylineVao);
  glGenBuffers(1, &skylineVbo);
  glBindBuffer(GL_ARRAY_BUFFER, skylineVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float), (void*)(3 * sizeof(float)));

  // Particles: one instance per particle, the quad's corner from the vertex id.
  glGenVertexArrays(1, &particleVao);
  glBindVertexArray(particleVao);
  glGenBuffers(1, &particleVbo);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
  // Twelve floats, 48 bytes, read as three vec4s at bytes 0, 16 and 32.
  const GLsizei ps = 12 * sizeof(float);
  for (GLuint a = 0; a < 3; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, ps, (void*)(size_t(a) * 4 * sizeof(float)));
    // Steps the attribute once per instance and not per vertex, so all corners of a quad read the
    // same particle.
    glVertexAttribDivisor(a, 1);
  }
  glBindVertexArray(0);
}

// Makes the shadow maps when first wanted and frees them when not; a repeated call with the same
// wish changes nothing. Both changes clear `shadowValid`, as new maps hold no shadows yet.
void GlRenderer::Impl::ensureShadowMaps(bool wanted) {
  if (!wanted) {
    if (!shadowTex) return;
    glDeleteFramebuffers(1, &shadowFbo);
    glDeleteTextures(1, &shadowTex);
    shadowFbo = shadowTex = 0;
    shadowBytes = 0;
    shadowValid = false;
    return;
  }
  if (shadowTex) return;
  shadowValid = false;
  // Counts 4 bytes a texel for every layer of the array.
  shadowBytes = size_t(kShadowSize) * kShadowSize * kMaxShadowMaps * 4;
  glGenFramebuffers(1, &shadowFbo);
  glGenTextures(1, &shadowTex);
  const GLenum T = GL_TEXTURE_2D_ARRAY;
  glBindTexture(T, shadowTex);
  glTexImage3D(T, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, kMaxShadowMaps, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  // With the compare mode set below, linear filtering blends the results of the comparisons and
  // not the depths, which softens the edges.
  glTexParameteri(T, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(T, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (glCaps().borderClamp) {
    glTexParameteri(T, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(T, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    // Depth 1 is the farthest, so a lookup outside the map passes the comparison and counts as
    // lit.
    const float border[] = {1, 1, 1, 1};
    glTexParameterfv(T, GL_TEXTURE_BORDER_COLOR, border);
  } else {
    // The scene shader tests the map's bounds itself (SHADOW_BOUNDS).
    glTexParameteri(T, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(T, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  glTexParameteri(T, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  // A lookup passes when the point's depth is at most the stored one, so nothing nearer to the
  // light covers it.
  glTexParameteri(T, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
}

// Frees the targets that depend on size and zeroes their names, which sceneTarget and resolveScene
// test to choose a path. The shadow maps have a fixed size and stay.
void GlRenderer::Impl::destroyTargets() {
  glDeleteFramebuffers(1, &msFbo);
  glDeleteRenderbuffers(1, &msColor);
  glDeleteRenderbuffers(1, &msDepth);
  glDeleteFramebuffers(1, &sceneFbo);
  glDeleteTextures(1, &sceneTex);
  glDeleteRenderbuffers(1, &sceneDepth);
  glDeleteFramebuffers(1, &domeFbo);
  glDeleteTextures(1, &domeTex);
  domeFbo = domeTex = 0;
  // The texture the key spoke for is gone, so the key must not match again.
  domeKey.clear();
  glDeleteFramebuffers(1, &finalFbo);
  glDeleteTextures(1, &finalTex);
  glDeleteRenderbuffers(1, &finalDepth);
  msFbo = msColor = msDepth = sceneFbo = sceneTex = sceneDepth = finalFbo = finalTex = finalDepth = 0;
  targetsMade = false;
  targetBytes = 0;
}

namespace {

// Makes a multisampled frame buffer and leaves it bound. Colour and depth take the same sample
// count, without which the frame buffer would be incomplete.
void colourAndDepth(GLuint& fbo, GLuint& colour, GLuint& depth, int w, int h, int samples) {
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(1, &colour);
  glBindRenderbuffer(GL_RENDERBUFFER, colour);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
}

// An empty colour texture of w by h to draw into, left bound.
GLuint targetTexture(GLint format, GLenum type, int w, int h, GLint filter) {
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, format, w, h, 0, GL_RGBA, type, nullptr);
  // Only level 0 exists, so `filter` must be one without mipmaps, or the texture could not be
  // sampled.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  return tex;
}

GLuint depthBuffer(int w, int h) {
  GLuint depth = 0;
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  return depth;
}

// A frame buffer drawing into `colour`, and into `depth` unless it is 0.
GLuint framebufferOf(GLuint colour, GLuint depth) {
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
  if (depth) glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  return fbo;
}

}  // namespace

// Makes the targets for a scene of `sw` by `sh` and a window of `width` by `height`, or returns at
// once when the present ones already fit. Any difference rebuilds them all, so a change of sample
// count also replaces the dome.
void GlRenderer::Impl::ensureTargets(int sw, int sh, int wantSamples) {
  if (targetsMade && fbW == width && fbH == height && sceneW == sw && sceneH == sh && samples == wantSamples &&
      targetsToWindow == toWindow)
    return;
  // Also sets `targetBytes` back to 0, which the sums below start from.
  destroyTargets();
  targetsMade = true;
  targetsToWindow = toWindow;
  fbW = width;
  fbH = height;
  sceneW = sw;
  sceneH = sh;
  samples = wantSamples;
  const size_t scenePixels = size_t(sw) * size_t(sh), windowPixels = size_t(width) * size_t(height);
  // Colour and 24-bit depth take 4 bytes a sample each.
  if (samples > 0) {
    colourAndDepth(msFbo, msColor, msDepth, sw, sh, samples);
    // At 1280 by 720 with 4 samples this adds 921600 * 4 * 8 = 29491200 bytes.
    targetBytes += scenePixels * size_t(samples) * 8;
  }
  // At equal sizes `sceneFbo` stays 0, and the scene goes straight to the output, or resolves into
  // it.
  if (sw != width || sh != height) {
    targetBytes += scenePixels * 8;
    // A texture, so that bringing it to the window's size is one filtered draw.
    sceneTex = targetTexture(GL_RGBA8, GL_UNSIGNED_BYTE, sw, sh, GL_LINEAR);
    // Works on the texture targetTexture left bound. Clamping keeps the linear filter from mixing
    // in the opposite edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    sceneDepth = depthBuffer(sw, sh);
    sceneFbo = framebufferOf(sceneTex, sceneDepth);
  }
  // The sky's dome, in linear light (half floats: no banding in the dark gradient).
  // Where float targets cannot be drawn into (many phones), 8 bits a channel.
  domeFormat = glCaps().floatColorBuffers ? GL_RGBA16F : GL_RGBA8;
  domeTex = domeFormat == GL_RGBA16F ? targetTexture(GL_RGBA16F, GL_HALF_FLOAT, sw, sh, GL_NEAREST)
                                     : targetTexture(GL_RGBA8, GL_UNSIGNED_BYTE, sw, sh, GL_NEAREST);
  domeFbo = framebufferOf(domeTex, 0);
  // Four channels of 2 bytes as half floats, or of 1 byte otherwise; the dome has no depth buffer.
  targetBytes += scenePixels * (domeFormat == GL_RGBA16F ? 8 : 4);
  if (!toWindow) {
    finalTex = targetTexture(GL_RGBA8, GL_UNSIGNED_BYTE, width, height, GL_NEAREST);
    finalDepth = depthBuffer(width, height);
    finalFbo = framebufferOf(finalTex, finalDepth);
    targetBytes += windowPixels * 8;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// The first target that exists wins: multisampled, then scaled, then the output itself.
GLuint GlRenderer::Impl::sceneTarget() const { return msFbo ? msFbo : sceneFbo ? sceneFbo : output(); }

// Brings the scene to the output in up to two steps: samples are averaged into a single-sample
// target, then a scene of another size is drawn across the window. With neither target the scene
// is already there, and only the output gets bound.
void GlRenderer::Impl::resolveScene() {
  GLuint single = sceneFbo ? sceneFbo : output();
  if (msFbo) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, single);
    // Source and destination rectangles are equal because a multisampled blit may not scale.
    glBlitFramebuffer(0, 0, sceneW, sceneH, 0, 0, sceneW, sceneH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, output());
  if (sceneFbo) {
    // A filtered draw: far cheaper than a scaling blit under a software rasterizer.
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glUseProgram(upscale.id);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sceneTex);
    glUniform1i(upscale.u("uScene"), 0);
    glBindVertexArray(emptyVao);
    // Three vertices and no buffer: the vertex shader has to make the positions itself.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
  }
}

// Returns the mesh of this shape and size, building and uploading it on the first request. The key
// keeps four decimals, so widths of 1.00001 and 1.00002 share one mesh.
const GpuMesh& GlRenderer::Impl::mesh(const std::string& shape, Vec3 size) {
  char key[128];
  std::snprintf(key, sizeof key, "%s %.4f %.4f %.4f", shape.c_str(), double(size.x), double(size.y), double(size.z));
  auto it = meshes.find(key);
  if (it != meshes.end()) return it->second;
  MeshData d = buildMesh(shape, size, 32);
  GpuMesh g;
  g.count = GLsizei(d.indices.size());
  g.lo = d.boundsMin;
  g.hi = d.boundsMax;
  glGenVertexArrays(1, &g.vao);
  glBindVertexArray(g.vao);
  glGenBuffers(1, &g.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(d.vertices.size() * sizeof(MeshVertex)), d.vertices.data(),
               GL_STATIC_DRAW);
  glGenBuffers(1, &g.ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(d.indices.size() * sizeof(uint32_t)), d.indices.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, position));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, normal));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, uv));
  glBindVertexArray(0);
  return meshes.emplace(key, g).first->second;
}

// The anisotropy the pattern `p` gets in `mode`: 0 off; 1 each texture its
// own level; 2 forced to the most the hardware allows. Under a software
// rasterizer it is the number of probes the shader takes: 2, or 4 forced.
float GlRenderer::Impl::anisotropyOf(const Pattern& p, int mode) const {
  if (mode <= 0) return 1.f;
  // In mode 1 planks, with 4 of their own, get min(4, 2) = 2.
  if (softwareGl) return mode == 1 ? std::min(p.ownAnisotropy, 2.f) : 4.f;
  // Needs `maxAnisotropy` to be at least 1, as std::clamp has no defined result with its limits
  // reversed. In mode 1, earth's 8 becomes 4 on hardware that stops at 4.
  return std::clamp(mode == 1 ? p.ownAnisotropy : maxAnisotropy, 1.f, maxAnisotropy);
}

void GlRenderer::Impl::applyAnisotropy(int mode) {
  for (auto& [name, p] : patterns) {
    float a = anisotropyOf(p, mode);
    glBindTexture(GL_TEXTURE_2D, p.tex);
    // The parameter belongs to an extension, so it is set only where a level above 1 was found. A
    // software rasterizer keeps 1 here, as its shader takes the probes.
    if (maxAnisotropy > 1) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, softwareGl ? 1.f : a);
  }
}

// Returns the scene program compiled for this variant, or null if it does not build. Failures are
// stored as well, with id 0, so a broken variant is compiled and reported once.
SceneProgram* GlRenderer::Impl::sceneProgram(const SceneVariant& v) {
  char key[320];
  // The defines serve as the cache key too, so variants that yield the same text share a program:
  // shadow taps of 2, 3 and 4 all become 4. `windows` of 1 sets WINDOWS alone, and 2 adds
  // WINDOW_GLOW.
  std::snprintf(key, sizeof key,
                "#define SHADOWS %d\n#define SHADOW_TAPS %d\n#define DIR_LIGHTS %d\n#define PIXEL_LIGHTS %d\n"
                "#define VERTEX_LIGHTS %d\n#define PATTERN_TAPS %d\n#define WINDOWS %d\n#define WINDOW_GLOW %d\n",
                v.shadows, v.shadowTaps <= 1 ? 1 : 4, v.dirs, v.pixel, v.vertex, v.taps, v.windows > 0 ? 1 : 0,
                v.windows > 1 ? 1 : 0);
  auto it = scenePrograms.find(key);
  if (it != scenePrograms.end()) return it->second.p.id ? &it->second : nullptr;
  std::string error;
  SceneProgram sp;
  if (!sp.p.build(shaders::kSceneVs, shaders::kSceneFs, error, key, shaders::kFinishFs))
    std::fprintf(stderr, "tressidor: scene program: %s\n", error.c_str());
  auto& slot = scenePrograms.emplace(key, std::move(sp)).first->second;
  if (slot.p.id) slot.d.lookUp(slot.p.u);
  return slot.p.id ? &slot : nullptr;
}

// Looks the locations up once per program, so that a draw needs no search by name.
void DrawUniforms::lookUp(Uniforms& u) {
  model = u("uModel");
  normalMat = u("uNormalMat");
  color = u("uColor");
  emissive = u("uEmissive");
  highlight = u("uHighlight");
  fill = u("uFill");
  rimScale = u("uRimScale");
  patternScale = u("uPatternScale");
  halfSize = u("uHalfSize");
  windowCell = u("uWindowCell");
  windowPane = u("uWindowPane");
  windowLit = u("uWindowLit");
  windowColor = u("uWindowColor");
  windowSeed = u("uWindowSeed");
  // Builds the name of an array element: "uPPos" and 2 give "uPPos[2]".
  auto at = [](const char* name, int i) { return std::string(name) + "[" + std::to_string(i) + "]"; };
  for (int i = 0; i < kMaxPixelLights; ++i) {
    pPos[i] = u(at("uPPos", i).c_str());
    pColor[i] = u(at("uPColor", i).c_str());
    pInvRange2[i] = u(at("uPInvRange2", i).c_str());
  }
  for (int i = 0; i < kMaxVertexLights; ++i) {
    vPos[i] = u(at("uVPos", i).c_str());
    vColor[i] = u(at("uVColor", i).c_str());
    vInvRange2[i] = u(at("uVInvRange2", i).c_str());
  }
}

// Returns the texture of `s` at `px` pixels and its size, rendering it on the first request. On
// failure it returns 0, leaves `w` and `h` alone and stores nothing, so the next call tries again.
GLuint GlRenderer::Impl::textTexture(const std::string& s, int px, int& w, int& h) {
  // The separator keeps size and text apart: without it, size 1 with "23" and size 12 with "3"
  // would share a key.
  std::string key = std::to_string(px) + "\x01" + s;
  auto it = texts.find(key);
  if (it == texts.end()) {
    TextImage img;
    if (!text.render(s, px, img)) return 0;
    TextTexture t;
    glGenTextures(1, &t.tex);
    glBindTexture(GL_TEXTURE_2D, t.tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    t.w = img.width;
    t.h = img.height;
    it = texts.emplace(key, t).first;
  }
  // Stamped on every request, not just the first, so evictTexts spares texts still in use.
  it->second.used = frame;
  w = it->second.w;
  h = it->second.h;
  return it->second.tex;
}

// Sets a fence behind this frame's commands and waits for the one of the call before, so the CPU
// runs at most about one frame ahead of the GPU.
void GlRenderer::Impl::paceFrames() {
  // WebGL waits on no fence (its longest wait is none at all), and the
  // browser keeps its own frames in flight in check.
  if (glCaps().webgl) return;
  GLsync done = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  if (lastFrame) {
    // A second at most: a lost context must not hang the game.
    glClientWaitSync(lastFrame, GL_SYNC_FLUSH_COMMANDS_BIT, GLuint64(1'000'000'000));
    glDeleteSync(lastFrame);
  }
  lastFrame = done;
}

// Frees texts not requested for more than 300 frames: one last used in frame 100 survives frame
// 400 and goes in 401.
void GlRenderer::Impl::evictTexts() {
  for (auto it = texts.begin(); it != texts.end();) {
    if (frame - it->second.used > 300) {
      glDeleteTextures(1, &it->second.tex);
      // Erasing invalidates `it`, so the loop goes on from the iterator that erase returns.
      it = texts.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace te
