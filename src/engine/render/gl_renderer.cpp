/*
 * Runs the renderer from start to read-back. init() must succeed before the first frame, since it
 * reads the capabilities and builds the programs, buffers and patterns the passes draw with. Each
 * render() gathers one FrameView, hands it through the scene passes in a fixed order, resolves the
 * scene and then draws the UI from the world itself. The result lands in the renderer's own image,
 * which present() copies to the window, or in the window directly.
 */
#include "engine/render/gl_renderer.h"

#include "engine/render/gl_api.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine/core/world.h"
#include "engine/render/passes.h"
#include "engine/render/render_context.h"

namespace te {

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is a complete type: unique_ptr cannot delete it from the header, which
// only declares it.
GlRenderer::~GlRenderer() = default;

bool GlRenderer::init(std::string& error) {
  Impl& m = *impl_;
  readGlCaps();
  const GlCaps& caps = glCaps();
  // Versions are packed as major * 10 + minor, so 3.3 compares as 33; a desktop 3.2 context gives
  // 32 and is refused.
  if (caps.version < (caps.es ? 30 : 33)) {
    error = std::string(caps.es ? "OpenGL ES 3.0" : "OpenGL 3.3") + " is needed; the context offers " +
            std::to_string(caps.version / 10) + "." + std::to_string(caps.version % 10);
    return false;
  }
  const std::string& rname = caps.renderer;
  m.softwareGl = rname.find("llvmpipe") != std::string::npos || rname.find("softpipe") != std::string::npos ||
                 rname.find("SwiftShader") != std::string::npos;
  if (!m.buildPrograms(error)) return false;
  glGetIntegerv(GL_MAX_SAMPLES, &m.maxSamples);
  if (caps.anisotropic) glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &m.maxAnisotropy);
  m.makeBuffers();
  m.makePatterns();
  std::string why;
  m.textOk = m.text.open(findFontFile(), why);
  // A missing font is not a failure: init goes on and textAvailable() reports it.
  if (!m.textOk) std::fprintf(stderr, "tressidor: %s; texts are not drawn\n", why.c_str());
  GLenum e = glGetError();
  if (e != GL_NO_ERROR) {
    error = "OpenGL error " + std::to_string(e) + " while preparing the renderer";
    return false;
  }
  return true;
}

void GlRenderer::setViewport(int w, int h) {
  // A minimised window can report a size of 0; at least 1 keeps the targets and the divisions by
  // size valid.
  impl_->width = std::max(1, w);
  impl_->height = std::max(1, h);
}
int GlRenderer::width() const { return impl_->width; }
int GlRenderer::height() const { return impl_->height; }
bool GlRenderer::textAvailable() const { return impl_->textOk; }
const RenderStats& GlRenderer::stats() const { return impl_->stats; }
void GlRenderer::setProfiling(bool on) { impl_->profiling = on; }
void GlRenderer::setOutputToWindow(bool on) { impl_->toWindow = on; }

GlRenderer::GpuCounts GlRenderer::gpuCounts() const {
  const Impl& m = *impl_;
  GpuCounts c;
  c.meshes = int(m.meshes.size());
  c.textLabels = int(m.texts.size());
  // Each comparison adds 1 when the texture exists and 0 when it does not.
  c.textures = int(m.patterns.size() + m.texts.size()) + (m.shadowTex != 0) + (m.finalTex != 0) +
               (m.sceneTex != 0) + (m.domeTex != 0);
  c.targetBytes = m.targetBytes + m.shadowBytes;
  // Counts two buffers for each mesh.
  c.buffers = 2 * c.meshes + m.batches.buffers() + (m.uiVbo != 0) + (m.rigVbo != 0) + (m.rigIbo != 0) +
              (m.glowVbo != 0) +
              (m.particleVbo != 0) + (m.quadVbo != 0) + (m.skylineVbo != 0);
  return c;
}

// The frame, pass by pass.
void GlRenderer::render(World& w) {
  Impl& m = *impl_;
  ++m.frame;
  m.stats = RenderStats{};
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  // Closes the timing of a pass when profiling.
  auto timed = [&](RenderStats::Pass p) {
    if (!m.profiling) return;
    // OpenGL calls return before the GPU has done the work, so without this wait the time would
    // fall on a later pass.
    glFinish();
    auto now = Clock::now();
    m.stats.passMs[p] = std::chrono::duration<float, std::milli>(now - last).count();
    last = now;
  };
  FrameView f;
  gatherFrame(w, m, f);

  // The scene may be drawn smaller than the output: a width of 1280 at scale 0.75 gives 960.
  int sw = std::max(1, int(std::lround(float(m.width) * f.tier.scale)));
  int sh = std::max(1, int(std::lround(float(m.height) * f.tier.scale)));
  m.ensureTargets(sw, sh, f.tier.samples);
  if (float(f.aniso) != m.anisotropy) {
    m.applyAnisotropy(f.aniso);
    m.anisotropy = float(f.aniso);
  }
  if (auto e = m.patterns.find("earth"); e != m.patterns.end()) m.stats.anisotropy = m.anisotropyOf(e->second, f.aniso);
  m.stats.samples = m.samples;
  m.stats.sceneWidth = m.sceneW;
  m.stats.sceneHeight = m.sceneH;
  m.stats.low = f.tier.low;

  timed(RenderStats::Gather);

  // Shadow maps come before the opaque pass because the scene shader samples them.
  shadowPass(m, f, w.transformWrites());
  timed(RenderStats::Shadows);
  skyDomePass(m, f);
  beginScenePass(m, f);
  opaquePass(m, f);
  timed(RenderStats::Opaque);
  skylinePass(m, f);
  skyPass(m, f);
  timed(RenderStats::Sky);
  transparentPass(m, f);
  timed(RenderStats::Transparent);
  particlePass(m, f);
  timed(RenderStats::Particles);
  glowPass(m, f);
  timed(RenderStats::Glows);
  glBindVertexArray(0);
  glFrontFace(GL_CCW);
  m.resolveScene();
  timed(RenderStats::Resolve);
  uiPass(m, w);
  timed(RenderStats::Ui);

  // At 60 frames a second this comes round every two seconds.
  if (m.frame % 120 == 0) m.evictTexts();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  m.paceFrames();
  m.warmOneProgram();
}

void GlRenderer::objectsDestroyed(World&, const std::vector<Object*>& doomed) { impl_->batches.forget(doomed); }

void GlRenderer::present() {
  Impl& m = *impl_;
  if (!m.finalFbo) return;  // none when the frame is finished in the window
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m.finalFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, m.width, m.height, 0, 0, m.width, m.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool GlRenderer::readPixels(std::vector<uint8_t>& rgba, int& w, int& h) {
  Impl& m = *impl_;
  // Before the first targets exist there is no frame, and the caller's size and pixels stay
  // untouched.
  if (!m.targetsMade) return false;
  w = m.fbW;
  h = m.fbH;
  std::vector<uint8_t> up(size_t(w) * size_t(h) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m.output());
  if (m.toWindow) glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, up.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  rgba.resize(up.size());
  size_t row = size_t(w) * 4;
  // OpenGL's first row is the bottom one, so rows are copied in reverse: with h = 3, output row 0
  // comes from row 2 and row 2 from row 0.
  for (int y = 0; y < h; ++y) std::copy_n(&up[size_t(h - 1 - y) * row], row, &rgba[size_t(y) * row]);
  return glGetError() == GL_NO_ERROR;
}

}  // namespace te
