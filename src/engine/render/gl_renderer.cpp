#include "engine/render/gl_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <unordered_map>

#include "engine/core/application.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/gl_shaders.h"
#include "engine/render/mesh_data.h"
#include "engine/render/parts.h"
#include "engine/render/rig_pose.h"
#include "engine/render/rig_skin.h"
#include "engine/render/text.h"
#include "engine/ui/ui.h"

namespace te {

namespace {

constexpr int kShadowSize = 1024;
constexpr int kMaxShadowMaps = 2;
constexpr int kMaxDirLights = 4;
constexpr int kMaxPixelLights = 8;
constexpr int kMaxVertexLights = 4;
constexpr float kShadowDistance = 45.f;

float toLinear(float c) { return std::pow(std::max(c, 0.f), 2.2f); }
Vec3 linear(Vec4 c) { return Vec3(toLinear(c.r), toLinear(c.g), toLinear(c.b)); }

GLuint compile(GLenum type, const char* src, std::string& error) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string("shader: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// `defines` go after the #version line of both stages; `fsTail` (shared
// functions) after the fragment stage's source.
GLuint program(const char* vs, const char* fs, std::string& error, const std::string& defines = "",
               const char* fsTail = "") {
  auto withDefines = [&](const char* src) {
    std::string s = src;
    size_t eol = s.find('\n');
    return s.substr(0, eol + 1) + defines + s.substr(eol + 1);
  };
  std::string vss = withDefines(vs), fss = withDefines(fs) + fsTail;
  GLuint v = compile(GL_VERTEX_SHADER, vss.c_str(), error);
  if (!v) return 0;
  GLuint f = compile(GL_FRAGMENT_SHADER, fss.c_str(), error);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error = std::string("program: ") + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
  Vec3 lo{0.f}, hi{0.f};
};

// Uniform locations looked up once per program.
class Uniforms {
 public:
  void bind(GLuint p) { prog_ = p; }
  GLint operator()(const char* name) {
    auto it = cache_.find(name);
    if (it != cache_.end()) return it->second;
    GLint l = glGetUniformLocation(prog_, name);
    cache_.emplace(name, l);
    return l;
  }

 private:
  GLuint prog_ = 0;
  std::unordered_map<std::string, GLint> cache_;
};

struct Pattern {
  GLuint tex = 0;
  float ownAnisotropy = 8;  // what the texture asks for when filtering is per texture
};

// Value noise for the surface patterns.
float hash2(int x, int y, int seed) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return float(h ^ (h >> 16)) / 4294967295.f;
}
float noise(float x, float y, int period, int seed) {
  int xi = int(std::floor(x)), yi = int(std::floor(y));
  float fx = x - float(xi), fy = y - float(yi);
  auto w = [&](int a, int b) { return hash2(((a % period) + period) % period, ((b % period) + period) % period, seed); };
  float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  float a = w(xi, yi) + (w(xi + 1, yi) - w(xi, yi)) * sx;
  float b = w(xi, yi + 1) + (w(xi + 1, yi + 1) - w(xi, yi + 1)) * sx;
  return a + (b - a) * sy;
}

std::vector<uint8_t> makePattern(const std::string& kind, int n) {
  std::vector<uint8_t> px(size_t(n) * size_t(n) * 4);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float u = float(x) / float(n), v = float(y) / float(n);
      float g = 0;
      if (kind == "earth") {
        float f = 0, amp = 0.5f;
        for (int o = 0; o < 5; ++o) {
          int period = 8 << o;
          f += amp * noise(u * float(period), v * float(period), period, 11 + o);
          amp *= 0.5f;
        }
        float pebbles = noise(u * 64.f, v * 64.f, 64, 3) > 0.78f ? 0.12f : 0.f;
        g = 0.45f + 0.35f * f + pebbles;
      } else if (kind == "concrete") {
        float f = 0.6f * noise(u * 32.f, v * 32.f, 32, 5) + 0.4f * noise(u * 128.f, v * 128.f, 128, 6);
        float seam = (x % (n / 2) < 2 || y % (n / 2) < 2) ? -0.18f : 0.f;
        g = 0.55f + 0.25f * f + seam;
      } else {  // planks
        int plank = y / (n / 4);
        float grain = noise(u * 4.f, v * 64.f + float(plank) * 7.f, 64, 8 + plank);
        float gap = (y % (n / 4)) < 2 ? -0.3f : 0.f;
        g = 0.5f + 0.3f * grain + 0.06f * float(plank % 2) + gap;
      }
      g = std::clamp(g, 0.f, 1.f);
      // Designed as display values; stored linear (sampling an sRGB texture costs more in software).
      float r = g, gg = std::min(1.f, g * (kind == "planks" ? 0.92f : 0.98f));
      float b = g * (kind == "earth" ? 0.9f : kind == "planks" ? 0.8f : 1.f);
      uint8_t* p = &px[(size_t(y) * size_t(n) + size_t(x)) * 4];
      p[0] = uint8_t(toLinear(r) * 255.f + 0.5f);
      p[1] = uint8_t(toLinear(gg) * 255.f + 0.5f);
      p[2] = uint8_t(toLinear(b) * 255.f + 0.5f);
      p[3] = 255;
    }
  return px;
}

// One variant of the scene program; `frame` is the last frame whose
// frame-wide uniforms it holds.
struct SceneProgram {
  GLuint prog = 0;
  Uniforms u;
  uint64_t frame = 0;
};

struct TextTexture {
  GLuint tex = 0;
  int w = 0, h = 0;
  uint64_t used = 0;
};

}  // namespace

struct GlRenderer::Impl {
  int width = 1280, height = 720;
  // Scene program variants by their defines, built when first needed.
  std::map<std::string, SceneProgram> scenePrograms;
  GLuint shadowProg = 0, skyProg = 0, uiProg = 0;
  Uniforms shu, sku, uu;
  // Software rasterizers (llvmpipe) take a slow path for the sampler's own
  // anisotropic filtering; there the shader probes the pattern itself.
  bool softwareGl = false;
  int patternTaps = 1;
  std::map<std::string, GpuMesh> meshes;
  std::map<std::string, Pattern> patterns;
  GLuint emptyVao = 0, uiVao = 0, uiVbo = 0;
  GLuint rigVao = 0, rigVbo = 0, rigIbo = 0;
  // Framebuffers: multisampled scene (when antialiasing), final image. The
  // scene pass writes finished display colours, so no separate post pass.
  int samples = -1;
  GLuint msFbo = 0, msColor = 0, msDepth = 0;
  GLuint finalFbo = 0, finalTex = 0, finalDepth = 0;
  int fbW = 0, fbH = 0;
  GLuint shadowFbo = 0;
  GLuint shadowTex = 0;  // one layer per shadow map
  // What the shadow maps were last drawn from: when nothing moved, they stand.
  struct ShadowKey {
    uint64_t transformWrites = 0;
    uint64_t content = 0;
    std::vector<Mat4> matrices;
    bool operator==(const ShadowKey&) const = default;
  };
  ShadowKey shadowKey;
  bool shadowValid = false;
  float maxAnisotropy = 1;
  float anisotropy = -1;
  int maxSamples = 0;
  TextRenderer text;
  bool textOk = false;
  std::map<std::string, TextTexture> texts;
  uint64_t frame = 0;
  RenderStats stats;
  std::vector<SkinnedVertex> rigVerts;
  std::vector<uint32_t> rigIdx;

  ~Impl() {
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
    GLuint vaos[] = {emptyVao, uiVao, rigVao};
    glDeleteVertexArrays(3, vaos);
    GLuint bufs[] = {uiVbo, rigVbo, rigIbo};
    glDeleteBuffers(3, bufs);
    for (auto& [k, p] : scenePrograms) glDeleteProgram(p.prog);
    for (GLuint p : {shadowProg, skyProg, uiProg}) glDeleteProgram(p);
  }

  void destroyTargets() {
    glDeleteFramebuffers(1, &msFbo);
    glDeleteRenderbuffers(1, &msColor);
    glDeleteRenderbuffers(1, &msDepth);
    glDeleteFramebuffers(1, &finalFbo);
    glDeleteTextures(1, &finalTex);
    glDeleteRenderbuffers(1, &finalDepth);
    msFbo = msColor = msDepth = finalFbo = finalTex = finalDepth = 0;
  }

  void ensureTargets(int wantSamples) {
    if (fbW == width && fbH == height && samples == wantSamples && finalFbo) return;
    destroyTargets();
    fbW = width;
    fbH = height;
    samples = wantSamples;
    if (samples > 0) {
      glGenFramebuffers(1, &msFbo);
      glGenRenderbuffers(1, &msColor);
      glBindRenderbuffer(GL_RENDERBUFFER, msColor);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
      glGenRenderbuffers(1, &msDepth);
      glBindRenderbuffer(GL_RENDERBUFFER, msDepth);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
      glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth);
    }
    glGenFramebuffers(1, &finalFbo);
    glGenTextures(1, &finalTex);
    glBindTexture(GL_TEXTURE_2D, finalTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenRenderbuffers(1, &finalDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, finalDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, finalFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, finalTex, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, finalDepth);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  const GpuMesh& mesh(const std::string& shape, Vec3 size) {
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
  float anisotropyOf(const Pattern& p, int mode) const {
    if (mode <= 0) return 1.f;
    if (softwareGl) return mode == 1 ? std::min(p.ownAnisotropy, 2.f) : 4.f;
    return std::clamp(mode == 1 ? p.ownAnisotropy : maxAnisotropy, 1.f, maxAnisotropy);
  }

  void applyAnisotropy(int mode) {
    for (auto& [name, p] : patterns) {
      float a = anisotropyOf(p, mode);
      glBindTexture(GL_TEXTURE_2D, p.tex);
      if (maxAnisotropy > 1) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, softwareGl ? 1.f : a);
    }
  }

  SceneProgram* sceneProgram(int shadows, int dirs, int pixel, int vertex, int taps, int windows) {
    char key[256];
    std::snprintf(key, sizeof key,
                  "#define SHADOWS %d\n#define DIR_LIGHTS %d\n#define PIXEL_LIGHTS %d\n#define VERTEX_LIGHTS %d\n"
                  "#define PATTERN_TAPS %d\n#define WINDOWS %d\n#define WINDOW_GLOW %d\n",
                  shadows, dirs, pixel, vertex, taps, windows > 0 ? 1 : 0, windows > 1 ? 1 : 0);
    auto it = scenePrograms.find(key);
    if (it != scenePrograms.end()) return it->second.prog ? &it->second : nullptr;
    std::string error;
    SceneProgram sp;
    sp.prog = program(shaders::kSceneVs, shaders::kSceneFs, error, key, shaders::kFinishFs);
    if (!sp.prog) std::fprintf(stderr, "tressidor: scene program: %s\n", error.c_str());
    sp.u.bind(sp.prog);
    auto& slot = scenePrograms.emplace(key, std::move(sp)).first->second;
    return slot.prog ? &slot : nullptr;
  }

  GLuint textTexture(const std::string& s, int px, int& w, int& h) {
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
    it->second.used = frame;
    w = it->second.w;
    h = it->second.h;
    return it->second.tex;
  }

  void evictTexts() {
    for (auto it = texts.begin(); it != texts.end();) {
      if (frame - it->second.used > 300) {
        glDeleteTextures(1, &it->second.tex);
        it = texts.erase(it);
      } else {
        ++it;
      }
    }
  }

  void uiQuad(Vec2 lo, Vec2 hi, Vec4 color, int mode, GLuint tex = 0) {
    glUniform4f(uu("uRect"), lo.x, lo.y, hi.x, hi.y);
    glUniform4f(uu("uColor"), color.r, color.g, color.b, color.a);
    glUniform1i(uu("uMode"), mode);
    glUniform2f(uu("uPx"), hi.x - lo.x, hi.y - lo.y);
    if (mode == 2) {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, tex);
    }
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  }

  // Text centred (or aligned) at `at` with its middle line there.
  void drawText(const std::string& s, float px, Vec2 at, const std::string& align, Vec4 color) {
    if (!textOk || s.empty() || px < 1) return;
    int w = 0, h = 0;
    GLuint tex = textTexture(s, int(std::lround(px)), w, h);
    if (!tex) return;
    float x0 = align == "left" ? at.x : align == "right" ? at.x - float(w) : at.x - float(w) * 0.5f;
    x0 = std::round(x0);
    float y0 = std::round(at.y - float(h) * 0.5f);
    uiQuad(Vec2(x0, y0), Vec2(x0 + float(w), y0 + float(h)), color, 2, tex);
  }

  void drawUi(World& w) {
    UiDrawList ui = collectUi(w);
    stats.uiImages = int(ui.images.size());
    stats.uiLabels = int(ui.labels.size());
    if (ui.images.empty() && ui.labels.empty()) return;
    float sw = float(width), sh = float(height);
    glBindFramebuffer(GL_FRAMEBUFFER, finalFbo);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(uiProg);
    glUniform2f(uu("uScreen"), sw, sh);
    glUniform1i(uu("uTex"), 0);
    glBindVertexArray(uiVao);
    // Images and labels interleave by layer; at equal layers labels go on top.
    size_t li = 0;
    auto labelsUpTo = [&](int layer) {
      for (; li < ui.labels.size() && ui.labels[li]->layer < layer; ++li) {
        const TextLabel* t = ui.labels[li];
        drawText(t->text, t->screenFontSize(sw, sh), t->screenPosition(sw, sh), t->align, t->color);
      }
    };
    for (const Image* img : ui.images) {
      labelsUpTo(img->layer);
      Vec2 lo, hi;
      img->rect(sw, sh, lo, hi);
      if (img->color.a > 0) uiQuad(lo, hi, img->color, img->shape == "round" ? 1 : 0);
      if (!img->glyph.empty()) {
        float px = std::min(hi.x - lo.x, hi.y - lo.y) * 0.45f;
        drawText(img->glyph, px, (lo + hi) * 0.5f, "center", img->glyphColor);
      }
    }
    labelsUpTo(INT32_MAX);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
  }
};

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
GlRenderer::~GlRenderer() = default;

bool GlRenderer::init(std::string& error) {
  Impl& m = *impl_;
  if (epoxy_gl_version() < 33) {
    error = "OpenGL 3.3 is needed; the context offers " + std::to_string(epoxy_gl_version() / 10) + "." +
            std::to_string(epoxy_gl_version() % 10);
    return false;
  }
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  std::string rname = renderer ? renderer : "";
  m.softwareGl = rname.find("llvmpipe") != std::string::npos || rname.find("softpipe") != std::string::npos ||
                 rname.find("SwiftShader") != std::string::npos;
  // The richest variant proves the sources compile here; the others follow on demand.
  {
    std::string key = "#define SHADOWS 1\n#define DIR_LIGHTS 1\n#define PIXEL_LIGHTS 1\n#define VERTEX_LIGHTS 1\n"
                      "#define PATTERN_TAPS 2\n#define WINDOWS 1\n#define WINDOW_GLOW 1\n";
    GLuint p = program(shaders::kSceneVs, shaders::kSceneFs, error, key, shaders::kFinishFs);
    if (!p) return false;
    SceneProgram sp;
    sp.prog = p;
    sp.u.bind(p);
    m.scenePrograms.emplace(key, std::move(sp));
  }
  m.shadowProg = program(shaders::kShadowVs, shaders::kShadowFs, error);
  if (!m.shadowProg) return false;
  m.skyProg = program(shaders::kSkyVs, shaders::kSkyFs, error, "", shaders::kFinishFs);
  if (!m.skyProg) return false;
  m.uiProg = program(shaders::kUiVs, shaders::kUiFs, error);
  if (!m.uiProg) return false;
  m.shu.bind(m.shadowProg);
  m.sku.bind(m.skyProg);
  m.uu.bind(m.uiProg);

  glGetIntegerv(GL_MAX_SAMPLES, &m.maxSamples);
  if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
      epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic"))
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &m.maxAnisotropy);

  glGenVertexArrays(1, &m.emptyVao);
  const float corners[] = {0, 0, 1, 0, 0, 1, 1, 1};
  glGenVertexArrays(1, &m.uiVao);
  glBindVertexArray(m.uiVao);
  glGenBuffers(1, &m.uiVbo);
  glBindBuffer(GL_ARRAY_BUFFER, m.uiVbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);

  glGenVertexArrays(1, &m.rigVao);
  glBindVertexArray(m.rigVao);
  glGenBuffers(1, &m.rigVbo);
  glGenBuffers(1, &m.rigIbo);
  glBindBuffer(GL_ARRAY_BUFFER, m.rigVbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.rigIbo);
  const GLsizei stride = sizeof(SkinnedVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(SkinnedVertex, v.position));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(SkinnedVertex, v.normal));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(SkinnedVertex, v.uv));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(SkinnedVertex, color));
  glBindVertexArray(0);

  for (const char* kind : {"earth", "concrete", "planks"}) {
    const int n = 256;
    std::vector<uint8_t> px = makePattern(kind, n);
    Pattern p;
    p.ownAnisotropy = std::string(kind) == "planks" ? 4.f : 8.f;
    glGenTextures(1, &p.tex);
    glBindTexture(GL_TEXTURE_2D, p.tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, n, n, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    m.patterns[kind] = p;
  }

  glGenFramebuffers(1, &m.shadowFbo);
  glGenTextures(1, &m.shadowTex);
  {
    const GLenum T = GL_TEXTURE_2D_ARRAY;
    glBindTexture(T, m.shadowTex);
    glTexImage3D(T, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, kMaxShadowMaps, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                 nullptr);
    glTexParameteri(T, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(T, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(T, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(T, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    const float border[] = {1, 1, 1, 1};
    glTexParameterfv(T, GL_TEXTURE_BORDER_COLOR, border);
    glTexParameteri(T, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(T, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  }

  std::string why;
  m.textOk = m.text.open(findFontFile(), why);
  if (!m.textOk) std::fprintf(stderr, "tressidor: %s; texts are not drawn\n", why.c_str());
  GLenum e = glGetError();
  if (e != GL_NO_ERROR) {
    error = "OpenGL error " + std::to_string(e) + " while preparing the renderer";
    return false;
  }
  return true;
}

void GlRenderer::setViewport(int w, int h) {
  impl_->width = std::max(1, w);
  impl_->height = std::max(1, h);
}
int GlRenderer::width() const { return impl_->width; }
int GlRenderer::height() const { return impl_->height; }
bool GlRenderer::textAvailable() const { return impl_->textOk; }
const RenderStats& GlRenderer::stats() const { return impl_->stats; }

GlRenderer::GpuCounts GlRenderer::gpuCounts() const {
  const Impl& m = *impl_;
  GpuCounts c;
  c.meshes = int(m.meshes.size());
  c.textLabels = int(m.texts.size());
  c.textures = int(m.patterns.size() + m.texts.size()) + (m.shadowTex != 0) + (m.finalTex != 0);
  c.buffers = 2 * c.meshes + (m.uiVbo != 0) + (m.rigVbo != 0) + (m.rigIbo != 0);
  return c;
}

namespace {

struct DrawItem {
  const Mesh* mesh;
  Mat4 model;
  Vec3 centre;
  float radius;
};

struct PointLightInfo {
  Vec3 pos;
  Vec3 color;  // linear, times intensity
  float range;
  float strength;
};

float pointScore(const PointLightInfo& l, Vec3 centre, float radius) {
  float d = std::max(0.f, distance(l.pos, centre) - radius);
  if (d >= l.range) return 0;
  float x = 1 - (d * d) / (l.range * l.range);
  return l.strength * x * x / (1 + 0.2f * d * d);
}

}  // namespace

void GlRenderer::render(World& w) {
  Impl& m = *impl_;
  ++m.frame;
  m.stats = RenderStats{};
  const QualitySettings& q = w.app().quality;
  int wantSamples = q.antiAliasing <= 0 ? 0 : std::min(std::max(q.antiAliasing, 2), std::max(m.maxSamples, 0));
  if (wantSamples < 2) wantSamples = 0;
  m.ensureTargets(wantSamples);
  m.stats.samples = m.samples;
  int aniso = std::clamp(q.anisotropicFiltering, 0, 2);
  if (float(aniso) != m.anisotropy) {
    m.applyAnisotropy(aniso);
    m.anisotropy = float(aniso);
  }
  if (auto e = m.patterns.find("earth"); e != m.patterns.end()) m.stats.anisotropy = m.anisotropyOf(e->second, aniso);

  RenderSettings look;
  if (RenderSettings* s = renderSettingsOf(w)) look = *s;
  Camera* cam = activeCamera(w);
  Vec4 bg = cam ? cam->background : look.fogColor;
  float aspect = float(m.width) / float(m.height);

  // Gather what is live.
  std::vector<DrawItem> items;
  std::vector<const Light*> dirLights;
  std::vector<PointLightInfo> points;
  std::vector<RigPose> rigs;
  for (auto& o : w.objects()) {
    if (!o->activeInHierarchy()) continue;
    bool posed = false;
    for (auto& c : o->components()) {
      if (!c->live()) continue;
      if (auto* rig = dynamic_cast<const PosedRig*>(c.get())) {
        RigPose pose;
        if (rig->currentPose(pose) && !pose.bones.empty()) {
          rigs.push_back(std::move(pose));
          posed = true;
        }
      }
    }
    for (auto& c : o->components()) {
      if (!c->live()) continue;
      if (auto* mesh = dynamic_cast<const Mesh*>(c.get())) {
        if (posed) continue;
        DrawItem it;
        it.mesh = mesh;
        it.model = o->worldMatrix();
        it.centre = o->position();
        Vec3 s = o->lossyScale();
        it.radius = 0.5f * glm::length(mesh->size * glm::abs(s));
        items.push_back(it);
      } else if (auto* light = dynamic_cast<const Light*>(c.get())) {
        if (light->intensity <= 0) continue;
        if (light->isPoint()) {
          Vec3 col = linear(light->color) * light->intensity;
          points.push_back({o->position(), col, light->range, col.r * 0.3f + col.g * 0.5f + col.b * 0.2f});
        } else if (int(dirLights.size()) < kMaxDirLights) {
          dirLights.push_back(light);
        }
      }
    }
  }
  // Every rig skinned once and uploaded once for both passes (writing a
  // buffer a queued draw still reads makes a software rasterizer wait).
  struct RigDraw {
    size_t first = 0, count = 0;
    Vec3 centre{0.f};
  };
  std::vector<RigDraw> rigDraws;
  if (!rigs.empty()) {
    m.rigVerts.clear();
    m.rigIdx.clear();
    std::vector<SkinnedVertex> verts;
    std::vector<uint32_t> idx;
    for (const RigPose& pose : rigs) {
      skinRig(pose, q.blendWeights, verts, idx);
      if (verts.empty()) continue;
      RigDraw d;
      d.first = m.rigIdx.size();
      d.count = idx.size();
      d.centre = pose.joints.empty() ? Vec3(0.f) : Vec3(pose.joints[0][3]);
      uint32_t base = uint32_t(m.rigVerts.size());
      for (auto& v : verts) v.color = Vec4(linear(v.color), v.color.a);
      m.rigVerts.insert(m.rigVerts.end(), verts.begin(), verts.end());
      for (uint32_t i : idx) m.rigIdx.push_back(base + i);
      rigDraws.push_back(d);
    }
    glBindVertexArray(m.rigVao);
    glBindBuffer(GL_ARRAY_BUFFER, m.rigVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.rigVerts.size() * sizeof(SkinnedVertex)), m.rigVerts.data(),
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.rigIdx.size() * sizeof(uint32_t)), m.rigIdx.data(),
                 GL_STREAM_DRAW);
    glBindVertexArray(0);
  }
  // Lights that cast shadows first: the programs shade the first SHADOWS lights with their maps.
  if (cam)
    std::stable_partition(dirLights.begin(), dirLights.end(),
                          [](const Light* l) { return l->shadowMode() == ShadowMode::Soft; });

  Mat4 view(1.f), proj(1.f);
  Vec3 camPos(0.f, 0.f, -10.f);
  float nearP = 0.1f, farP = 200.f, fov = 50.f;
  if (cam) {
    const Object& co = cam->object();
    camPos = co.position();
    view = glm::lookAt(camPos, camPos + co.forward(), co.up());
    nearP = cam->nearPlane;
    farP = cam->farPlane;
    fov = cam->fieldOfView;
  }
  // A camera looks along its +z with +x to its right (the side view looks
  // along +z at the lane, with the lane's +x on the right of the screen). The
  // world is right-handed, so the image is mirrored in x, and the winding of
  // front faces flips with it (see the scene pass).
  proj = glm::scale(Mat4(1.f), Vec3(-1.f, 1.f, 1.f)) * glm::perspective(glm::radians(fov), aspect, nearP, farP);
  Mat4 viewProj = proj * view;

  // Point lights whose reach lies wholly outside the view light nothing seen.
  {
    Mat4 t = glm::transpose(viewProj);
    Vec4 planes[6] = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (Vec4& pl : planes) pl /= glm::length(Vec3(pl));
    std::erase_if(points, [&](const PointLightInfo& p) {
      for (const Vec4& pl : planes)
        if (glm::dot(Vec3(pl), p.pos) + pl.w < -p.range) return true;
      return false;
    });
  }

  // --- shadow maps ---
  struct ShadowInfo {
    Mat4 matrix;
    float texel;
    Vec3 toLight;
  };
  std::vector<ShadowInfo> shadows;
  std::vector<Mat4> lightMatrices;
  for (size_t i = 0; i < dirLights.size() && int(shadows.size()) < kMaxShadowMaps; ++i) {
    const Light* l = dirLights[i];
    if (l->shadowMode() != ShadowMode::Soft || !cam) break;
    Vec3 dir = glm::normalize(l->object().forward());
    // A sphere around the near part of the view, so the map stays steady as the camera turns.
    Mat4 inv = glm::inverse(glm::perspective(glm::radians(fov), aspect, nearP, std::min(farP, kShadowDistance)) * view);
    Vec3 corners[8];
    Vec3 centre(0.f);
    for (int k = 0; k < 8; ++k) {
      Vec4 c = inv * Vec4(k & 1 ? 1 : -1, k & 2 ? 1 : -1, k & 4 ? 1 : -1, 1);
      corners[k] = Vec3(c) / c.w;
      centre += corners[k] / 8.f;
    }
    float radius = 0;
    for (Vec3 c : corners) radius = std::max(radius, distance(c, centre));
    radius = std::ceil(radius);
    Vec3 up = std::abs(dir.y) > 0.95f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    Mat4 lview = glm::lookAt(Vec3(0.f), dir, up);
    // Snap the centre to whole texels in light space.
    float texel = 2 * radius / float(kShadowSize);
    Vec3 lc = Vec3(lview * Vec4(centre, 1));
    lc.x = std::floor(lc.x / texel) * texel;
    lc.y = std::floor(lc.y / texel) * texel;
    Mat4 lproj = glm::ortho(lc.x - radius, lc.x + radius, lc.y - radius, lc.y + radius, -lc.z - radius - 60.f,
                            -lc.z + radius);
    Mat4 lvp = lproj * lview;
    lightMatrices.push_back(lvp);
    Mat4 bias(0.5f);
    bias[3] = Vec4(0.5f, 0.5f, 0.5f, 1.f);
    shadows.push_back({bias * lvp, texel, -dir});
  }
  m.stats.shadowMaps = int(shadows.size());
  if (!shadows.empty()) {
    // The maps are drawn again only when a transform, a caster or a pose changed.
    Impl::ShadowKey key;
    key.transformWrites = w.transformWrites();
    key.matrices = lightMatrices;
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](const void* p, size_t n) {
      const auto* b = static_cast<const unsigned char*>(p);
      for (size_t k = 0; k < n; ++k) h = (h ^ b[k]) * 1099511628211ull;
    };
    for (const DrawItem& it : items) {
      if (!it.mesh->castShadows || it.mesh->color.a < 0.5f) continue;
      const Mesh* mp = it.mesh;
      mix(&mp, sizeof mp);
      mix(&it.mesh->size, sizeof it.mesh->size);
      mix(&it.model, sizeof it.model);
    }
    for (const RigPose& pose : rigs) mix(pose.joints.data(), pose.joints.size() * sizeof(Mat4));
    mix(&q.blendWeights, sizeof q.blendWeights);
    key.content = h;
    if (!m.shadowValid || !(key == m.shadowKey)) {
      m.shadowKey = std::move(key);
      m.shadowValid = true;
      m.stats.shadowMapsDrawn = int(shadows.size());
      for (size_t idx = 0; idx < lightMatrices.size(); ++idx) {
        const Mat4& lvp = lightMatrices[idx];
        glBindFramebuffer(GL_FRAMEBUFFER, m.shadowFbo);
        glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, m.shadowTex, 0, GLint(idx));
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        glViewport(0, 0, kShadowSize, kShadowSize);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 3.f);
        glUseProgram(m.shadowProg);
        for (const DrawItem& it : items) {
          if (!it.mesh->castShadows || it.mesh->color.a < 0.5f) continue;
          const GpuMesh& g = m.mesh(it.mesh->shape, it.mesh->size);
          Mat4 mvp = lvp * it.model;
          glUniformMatrix4fv(m.shu("uLightMvp"), 1, GL_FALSE, &mvp[0][0]);
          glBindVertexArray(g.vao);
          glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
        }
        if (!rigDraws.empty()) {
          glBindVertexArray(m.rigVao);
          glUniformMatrix4fv(m.shu("uLightMvp"), 1, GL_FALSE, &lvp[0][0]);
          glDrawElements(GL_TRIANGLES, GLsizei(m.rigIdx.size()), GL_UNSIGNED_INT, nullptr);
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
      }
    }
  }

  // --- scene ---
  GLuint target = m.samples > 0 ? m.msFbo : m.finalFbo;
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  GLenum drawBuf = GL_COLOR_ATTACHMENT0;
  glDrawBuffers(1, &drawBuf);
  glViewport(0, 0, m.width, m.height);
  glClearColor(0.f, 0.f, 0.f, 1.f);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // mirrored projection
  if (m.samples > 0) glEnable(GL_MULTISAMPLE);

  Vec3 amb = linear(look.ambient), fogc = linear(look.fogColor);
  Vec3 rimColor = dirLights.empty() ? amb * 2.f : linear(dirLights[0]->color) * dirLights[0]->intensity;
  const float vignette = look.vignette ? look.vignetteStrength : 0.f;
  const float vignetteNorm = 1.f / glm::length(Vec2(0.5f * aspect, 0.5f));
  auto setFinish = [&](Uniforms& u) {
    glUniform1f(u("uVignette"), vignette);
    glUniform2f(u("uInvSize"), 1.f / float(m.width), 1.f / float(m.height));
    glUniform1f(u("uAspect"), aspect);
    glUniform1f(u("uVignetteNorm"), vignetteNorm);
  };
  auto at = [](const char* name, size_t i) { return std::string(name) + "[" + std::to_string(i) + "]"; };
  // The uniforms that hold for the whole frame, once per program and frame.
  auto setFrame = [&](SceneProgram& sp) {
    Uniforms& u = sp.u;
    glUniformMatrix4fv(u("uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
    glUniform3fv(u("uCamPos"), 1, &camPos[0]);
    glUniform3fv(u("uAmbient"), 1, &amb[0]);
    glUniform3fv(u("uFogColor"), 1, &fogc[0]);
    glUniform1f(u("uFogDensity"), look.fog ? look.fogDensity * 1.44269504f : 0.f);
    for (size_t i = 0; i < dirLights.size(); ++i) {
      const Light* l = dirLights[i];
      Vec3 toLight = -glm::normalize(l->object().forward());
      Vec3 c = linear(l->color) * l->intensity;
      glUniform3fv(u(at("uDirToLight", i).c_str()), 1, &toLight[0]);
      glUniform3fv(u(at("uDirColor", i).c_str()), 1, &c[0]);
    }
    glUniform3fv(u("uRimColor"), 1, &rimColor[0]);
    glUniform1f(u("uRim"), look.rimStrength);
    for (size_t k = 0; k < shadows.size(); ++k) {
      glUniformMatrix4fv(u(at("uShadowMat", k).c_str()), 1, GL_FALSE, &shadows[k].matrix[0][0]);
      glUniform1f(u(at("uShadowTexel", k).c_str()), shadows[k].texel);
      glUniform3fv(u(at("uShadowToLight", k).c_str()), 1, &shadows[k].toLight[0]);
    }
    glUniform1f(u("uShadowStep"), 0.9f / float(kShadowSize));
    glUniform1i(u("uShadows"), 1);
    glUniform1i(u("uPattern"), 0);
    setFinish(u);
    sp.frame = m.frame;
  };
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D_ARRAY, m.shadowTex);

  const int pixelBudget = std::clamp(q.pixelLightCount, 0, kMaxPixelLights);
  const int nShadows = int(shadows.size()), nDirs = int(dirLights.size());
  SceneProgram* bound = nullptr;
  // Chooses the program for a draw (its light counts and pattern) and sets its lights.
  auto prepare = [&](Vec3 centre, float radius, int taps, int windows) -> SceneProgram* {
    std::vector<std::pair<float, const PointLightInfo*>> ranked;
    for (const auto& p : points)
      if (float s = pointScore(p, centre, radius); s > 0) ranked.push_back({s, &p});
    std::stable_sort(ranked.begin(), ranked.end(), [](auto& a, auto& b) { return a.first > b.first; });
    int np = std::min(int(ranked.size()), pixelBudget);
    int nv = std::min(int(ranked.size()) - np, kMaxVertexLights);
    SceneProgram* sp = m.sceneProgram(nShadows, nDirs, np, nv, taps, windows);
    if (!sp) return nullptr;
    if (sp != bound) {
      glUseProgram(sp->prog);
      bound = sp;
    }
    if (sp->frame != m.frame) setFrame(*sp);
    Uniforms& u = sp->u;
    for (int k = 0; k < np; ++k) {
      const PointLightInfo* p = ranked[size_t(k)].second;
      glUniform3fv(u(at("uPPos", size_t(k)).c_str()), 1, &p->pos[0]);
      glUniform3fv(u(at("uPColor", size_t(k)).c_str()), 1, &p->color[0]);
      glUniform1f(u(at("uPInvRange2", size_t(k)).c_str()), 1.f / std::max(p->range * p->range, 1e-6f));
    }
    for (int k = 0; k < nv; ++k) {
      const PointLightInfo* p = ranked[size_t(np + k)].second;
      glUniform3fv(u(at("uVPos", size_t(k)).c_str()), 1, &p->pos[0]);
      glUniform3fv(u(at("uVColor", size_t(k)).c_str()), 1, &p->color[0]);
      glUniform1f(u(at("uVInvRange2", size_t(k)).c_str()), 1.f / std::max(p->range * p->range, 1e-6f));
    }
    m.stats.pixelLights = std::max(m.stats.pixelLights, np);
    m.stats.vertexLights = std::max(m.stats.vertexLights, nv);
    return sp;
  };

  // Opaque meshes near to far (hidden fragments fail the depth test early),
  // then the rigs, the background where nothing was drawn, and the
  // see-through meshes from far to near.
  std::vector<const DrawItem*> order;
  for (const auto& it : items) order.push_back(&it);
  std::stable_partition(order.begin(), order.end(), [](const DrawItem* d) { return d->mesh->color.a >= 0.999f; });
  auto firstClear = std::find_if(order.begin(), order.end(), [](const DrawItem* d) { return d->mesh->color.a < 0.999f; });
  std::sort(order.begin(), firstClear, [&](const DrawItem* a, const DrawItem* b) {
    return distance(a->centre, camPos) - a->radius < distance(b->centre, camPos) - b->radius;
  });
  std::sort(firstClear, order.end(), [&](const DrawItem* a, const DrawItem* b) {
    return distance(a->centre, camPos) > distance(b->centre, camPos);
  });
  glVertexAttrib4f(3, 1, 1, 1, 1);
  auto drawItem = [&](const DrawItem* it) {
    auto pat = m.patterns.find(it->mesh->texture);
    int taps = 0;
    if (pat != m.patterns.end()) taps = m.softwareGl ? int(m.anisotropyOf(pat->second, aniso)) : 1;
    const int windows = it->mesh->hasWindows() && it->mesh->shape == "box" ? 2 : 0;
    SceneProgram* sp = prepare(it->centre, it->radius, taps, windows);
    if (!sp) return;
    Uniforms& u = sp->u;
    const GpuMesh& g = m.mesh(it->mesh->shape, it->mesh->size);
    glUniformMatrix4fv(u("uModel"), 1, GL_FALSE, &it->model[0][0]);
    glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(it->model)));
    glUniformMatrix3fv(u("uNormalMat"), 1, GL_FALSE, &nm[0][0]);
    Vec3 c = linear(it->mesh->color), e = linear(it->mesh->emissive);
    glUniform4f(u("uColor"), c.r, c.g, c.b, it->mesh->color.a);
    glUniform3fv(u("uEmissive"), 1, &e[0]);
    if (taps > 0) {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, pat->second.tex);
      glUniform1f(u("uPatternScale"), it->mesh->textureScale);
    }
    if (windows > 0) {
      const Mesh& me = *it->mesh;
      Vec3 wc = linear(me.windowColor);
      glUniform3f(u("uHalfSize"), me.size.x * 0.5f, me.size.y * 0.5f, me.size.z * 0.5f);
      glUniform2f(u("uWindowCell"), me.windows.x, me.windows.y);
      glUniform2f(u("uWindowPane"), me.windowPane.x, me.windowPane.y);
      glUniform1f(u("uWindowLit"), me.windowLit);
      glUniform3fv(u("uWindowColor"), 1, &wc[0]);
      glUniform1f(u("uWindowSeed"), float(me.windowSeed % 4096));
    }
    // Planes are seen from both sides.
    if (it->mesh->shape == "plane") glDisable(GL_CULL_FACE);
    glBindVertexArray(g.vao);
    glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
    if (it->mesh->shape == "plane") glEnable(GL_CULL_FACE);
    ++m.stats.meshes;
  };
  for (auto i = order.begin(); i != firstClear; ++i) drawItem(*i);
  if (!rigDraws.empty()) {
    Mat4 id(1.f);
    glm::mat3 nid(1.f);
    Vec3 zero(0.f);
    for (const RigDraw& d : rigDraws) {
      SceneProgram* sp = prepare(d.centre, 1.f, 0, 0);
      if (!sp) continue;
      Uniforms& u = sp->u;
      glUniformMatrix4fv(u("uModel"), 1, GL_FALSE, &id[0][0]);
      glUniformMatrix3fv(u("uNormalMat"), 1, GL_FALSE, &nid[0][0]);
      glUniform4f(u("uColor"), 1, 1, 1, 1);
      glUniform3fv(u("uEmissive"), 1, &zero[0]);
      glBindVertexArray(m.rigVao);
      glDrawElements(GL_TRIANGLES, GLsizei(d.count), GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(d.first * sizeof(uint32_t)));
      ++m.stats.rigs;
    }
  }
  // The background fills what is still at the far plane.
  {
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glUseProgram(m.skyProg);
    bound = nullptr;
    Vec3 bgl = linear(bg);
    glUniform3fv(m.sku("uBackground"), 1, &bgl[0]);
    setFinish(m.sku);
    glBindVertexArray(m.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthFunc(GL_LESS);
  }
  if (firstClear != order.end()) {
    glEnable(GL_BLEND);
    // Colour blends; the image stays opaque.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    for (auto i = firstClear; i != order.end(); ++i) drawItem(*i);
    glDisable(GL_BLEND);
  }
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);

  if (m.samples > 0) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m.msFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m.finalFbo);
    glBlitFramebuffer(0, 0, m.width, m.height, 0, 0, m.width, m.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  glFrontFace(GL_CCW);

  // --- UI ---
  m.drawUi(w);
  if (m.frame % 120 == 0) m.evictTexts();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlRenderer::present() {
  Impl& m = *impl_;
  if (!m.finalFbo) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m.finalFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, m.width, m.height, 0, 0, m.width, m.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool GlRenderer::readPixels(std::vector<uint8_t>& rgba, int& w, int& h) {
  Impl& m = *impl_;
  if (!m.finalFbo) return false;
  w = m.fbW;
  h = m.fbH;
  std::vector<uint8_t> up(size_t(w) * size_t(h) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m.finalFbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, up.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  rgba.resize(up.size());
  size_t row = size_t(w) * 4;
  for (int y = 0; y < h; ++y) std::copy_n(&up[size_t(h - 1 - y) * row], row, &rgba[size_t(y) * row]);
  return glGetError() == GL_NO_ERROR;
}

}  // namespace te
