// The UI on the final image, at the window's resolution: images and labels
// interleaved by layer.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/render/passes.h"
#include "engine/ui/ui.h"

namespace te {

namespace {

// Sets the uniforms of one rectangle and draws it as a four-vertex strip. It binds no program,
// blending or vertex array, so uiPass must have `m.ui`'s program and `uiVao` bound before the
// first call.
class UiDrawer {
 public:
  explicit UiDrawer(GlRenderer::Impl& m) : m_(m), u_(m.ui.u) {}

  void quad(Vec2 lo, Vec2 hi, Vec4 color, int mode, GLuint tex = 0) {
    glUniform4f(u_("uRect"), lo.x, lo.y, hi.x, hi.y);
    glUniform4f(u_("uColor"), color.r, color.g, color.b, color.a);
    glUniform1i(u_("uMode"), mode);
    glUniform2f(u_("uPx"), hi.x - lo.x, hi.y - lo.y);
    // Only mode 2 takes a texture; the image modes, 0 and 1 for round, leave the binding as it
    // was.
    if (mode == 2) {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, tex);
    }
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  }

  // Text centred (or aligned) at `at` with its middle line there.
  void text(const std::string& s, float px, Vec2 at, const std::string& align, Vec4 color) {
    if (!m_.textOk || s.empty() || px < 1) return;
    int w = 0, h = 0;
    GLuint tex = m_.textTexture(s, int(std::lround(px)), w, h);
    if (!tex) return;
    float x0 = align == "left" ? at.x : align == "right" ? at.x - float(w) : at.x - float(w) * 0.5f;
    // Whole pixels keep the texture's texels on the screen's pixels: a text 101 wide centred at
    // 200 would start at 149.5 and goes to 150.
    x0 = std::round(x0);
    float y0 = std::round(at.y - float(h) * 0.5f);
    quad(Vec2(x0, y0), Vec2(x0 + float(w), y0 + float(h)), color, 2, tex);
  }

 private:
  GlRenderer::Impl& m_;
  Uniforms& u_;
};

}  // namespace

void uiPass(GlRenderer::Impl& m, World& w) {
  UiDrawList ui = collectUi(w);
  // Counted before the early return, so a frame without UI reports zeros and not the last frame's
  // numbers.
  m.stats.uiImages = int(ui.images.size());
  m.stats.uiLabels = int(ui.labels.size());
  if (ui.images.empty() && ui.labels.empty()) return;
  float sw = float(m.width), sh = float(m.height);
  glBindFramebuffer(GL_FRAMEBUFFER, m.output());
  glViewport(0, 0, m.width, m.height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(m.ui.id);
  glUniform2f(m.ui.u("uScreen"), sw, sh);
  glUniform1i(m.ui.u("uTex"), 0);
  glBindVertexArray(m.uiVao);
  UiDrawer d(m);
  // The next label to draw. It only moves forward, so both lists must come in rising layer order.
  // With images on layers 0 and 2 and a label on 0, the label is drawn between them.
  size_t li = 0;
  // At equal layers labels go on top.
  auto labelsUpTo = [&](int layer) {
    for (; li < ui.labels.size() && ui.labels[li]->layer < layer; ++li) {
      const TextLabel* t = ui.labels[li];
      d.text(t->shown(), t->screenFontSize(sw, sh), t->screenPosition(sw, sh), t->align, t->color);
    }
  };
  for (const Image* img : ui.images) {
    labelsUpTo(img->layer);
    Vec2 lo, hi;
    img->rect(sw, sh, lo, hi);
    // A fully transparent image draws no box, but its glyph below still shows.
    if (img->color.a > 0) d.quad(lo, hi, img->color, img->shape == "round" ? 1 : 0);
    if (!img->glyph.empty()) {
      float px = std::min(hi.x - lo.x, hi.y - lo.y) * 0.45f;
      d.text(img->glyph, px, (lo + hi) * 0.5f, "center", img->glyphColor);
    }
  }
  // Draws the labels left over, such as those on the last image's own layer.
  labelsUpTo(INT32_MAX);
  glBindVertexArray(0);
  glDisable(GL_BLEND);
}

}  // namespace te
