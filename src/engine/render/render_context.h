#pragma once
// What the renderer keeps from frame to frame: programs, meshes on the GPU,
// patterns, render targets, the shadow maps and the UI's text textures. The
// passes (passes.h) draw with it.
#include "engine/render/gl_api.h"
#include "engine/render/gl_caps.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/gl_util.h"
#include "engine/render/rig_skin.h"
#include "engine/render/static_batches.h"
#include "engine/render/text.h"

namespace te {

class Mesh;

constexpr int kShadowSize = 1024;
constexpr int kMaxShadowMaps = 2;
constexpr int kMaxDirLights = 4;
constexpr int kMaxPixelLights = 8;
constexpr int kMaxVertexLights = 4;
constexpr float kShadowDistance = 45.f;

// What a quality level buys. "Low" (no per-pixel lights) draws the scene at
// a lower internal resolution and leaves out the glows and the shadow
// filter; the higher levels draw everything at the window's resolution.
struct RenderTier {
  bool low = false;
  float scale = 1.f;      // internal resolution of the scene, a share of the window's
  bool glows = true;      // halos, light cones, the glow round lit windows
  int shadowTaps = 4;     // filtered shadow lookups per pixel
  int samples = 0;        // multisampling samples
};
RenderTier tierOf(const QualitySettings& q, int maxSamples);

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
  Vec3 lo{0.f}, hi{0.f};
};

struct Pattern {
  GLuint tex = 0;
  float ownAnisotropy = 8;  // what the texture asks for when filtering is per texture
};

// The locations of the uniforms a scene program takes per draw, looked up
// once (by name per draw costs a string hash each, hundreds of times a frame).
struct DrawUniforms {
  GLint model = -1, normalMat = -1, color = -1, emissive = -1, highlight = -1, fill = -1, rimScale = -1;
  GLint patternScale = -1, halfSize = -1, windowCell = -1, windowPane = -1, windowLit = -1, windowColor = -1,
        windowSeed = -1;
  GLint pPos[kMaxPixelLights], pColor[kMaxPixelLights], pInvRange2[kMaxPixelLights];
  GLint vPos[kMaxVertexLights], vColor[kMaxVertexLights], vInvRange2[kMaxVertexLights];
  void lookUp(Uniforms& u);
};

// One variant of the scene program; `frame` is the last frame whose
// frame-wide uniforms it holds.
struct SceneProgram {
  GlProgram p;
  DrawUniforms d;
  uint64_t frame = 0;
};

struct SceneVariant {
  int shadows = 0, dirs = 0, pixel = 0, vertex = 0;
  int taps = 0;          // pattern probes (0: no pattern)
  int windows = 0;       // 0 none, 1 window grid, 2 with its glow
  int shadowTaps = 4;
  bool operator==(const SceneVariant&) const = default;
};

struct TextTexture {
  GLuint tex = 0;
  int w = 0, h = 0;
  uint64_t used = 0;
};

struct GlRenderer::Impl {
  int width = 1280, height = 720;  // the window's image
  uint64_t frame = 0;
  RenderStats stats;
  bool profiling = false;
  bool toWindow = false;  // the frame is finished in the window's framebuffer

  // Programs. The scene program comes in variants by their defines, built when first needed.
  std::map<std::string, SceneProgram> scenePrograms;
  GlProgram shadow, glow, particles, ui, upscale;
  GlProgram sky, skyDome, skyline;
  // The sky's dome as last drawn, and what it was drawn from.
  GLuint domeFbo = 0, domeTex = 0;
  GLenum domeFormat = 0;  // GL_RGBA16F, or GL_RGBA8 where float targets cannot be drawn
  std::vector<float> domeKey;
  // Software rasterizers (llvmpipe) take a slow path for the sampler's own
  // anisotropic filtering; there the shader probes the pattern itself.
  bool softwareGl = false;

  std::map<std::string, GpuMesh> meshes;
  StaticBatches batches;  // still scenery, merged
  std::map<std::string, Pattern> patterns;
  float maxAnisotropy = 1;
  float anisotropy = -1;
  GLuint emptyVao = 0, uiVao = 0, uiVbo = 0;
  GLuint rigVao = 0, rigVbo = 0, rigIbo = 0;
  std::vector<SkinnedVertex> rigVerts;
  std::vector<uint32_t> rigIdx;
  GLuint glowVao = 0, glowVbo = 0;
  GLuint particleVao = 0, particleVbo = 0, quadVbo = 0;
  GLuint skylineVao = 0, skylineVbo = 0;

  // Targets. The scene is drawn into `sceneFbo` at the internal resolution
  // (multisampled into `msFbo` first when antialiasing), then brought to the
  // window's size in `finalFbo`, where the UI goes on top. At full size
  // without multisampling the scene is drawn into `finalFbo` directly. When
  // the frame is finished in the window's framebuffer (`toWindow`), that
  // framebuffer stands in for `finalFbo`, which is then not made at all.
  int maxSamples = 0;
  int samples = -1;
  int sceneW = 0, sceneH = 0;
  GLuint msFbo = 0, msColor = 0, msDepth = 0;
  GLuint sceneFbo = 0, sceneTex = 0, sceneDepth = 0;
  GLuint finalFbo = 0, finalTex = 0, finalDepth = 0;
  int fbW = 0, fbH = 0;
  bool targetsMade = false;
  bool targetsToWindow = false;  // `toWindow` when the targets were made
  // Bytes of GPU memory the targets and shadow maps hold now.
  size_t targetBytes = 0, shadowBytes = 0;
  // The shadow maps exist only while some light casts a shadow.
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

  // The fence of the frame before: a frame waits for it, so the driver never
  // queues more than one frame of commands ahead of the GPU (with nothing
  // waiting on it, as offscreen, a software driver would queue without end).
  GLsync lastFrame = nullptr;
  void paceFrames();

  TextRenderer text;
  bool textOk = false;
  std::map<std::string, TextTexture> texts;

  ~Impl();
  // Builds the programs every frame needs (the others wait: see ready()).
  bool buildPrograms(std::string& error);
  // Builds `p` if it is not built yet; false when it cannot be built here
  // (said once on stderr), and then its pass draws nothing.
  bool ready(GlProgram& p);
  // Builds the next program not built yet, if any (once a frame).
  void warmOneProgram();
  std::set<const GlProgram*> failedPrograms;
  void makePatterns();
  void makeBuffers();
  // Makes the shadow maps when `wanted` and they are missing (their content
  // then to be drawn), frees them when not.
  void ensureShadowMaps(bool wanted);
  // (Re)makes the targets for this frame's size and samples.
  void ensureTargets(int sceneWidth, int sceneHeight, int wantSamples);
  void destroyTargets();
  // Where the frame is finished: the renderer's image or the window's framebuffer.
  GLuint output() const { return toWindow ? 0 : finalFbo; }
  // Where the scene pass draws.
  GLuint sceneTarget() const;
  // Brings the scene to the final image (resolve, scale).
  void resolveScene();

  const GpuMesh& mesh(const std::string& shape, Vec3 size);
  SceneProgram* sceneProgram(const SceneVariant& v);
  float anisotropyOf(const Pattern& p, int mode) const;
  void applyAnisotropy(int mode);
  GLuint textTexture(const std::string& s, int px, int& w, int& h);
  void evictTexts();
};

}  // namespace te
