#pragma once
// The OpenGL 3.3 core renderer: an engine system that draws the scene from
// the active camera, with directional and point lights, soft shadow maps,
// exponential fog, a rim light and a vignette, the sky, particles and glows,
// then the UI on top. It draws into its own framebuffers, so a frame can be
// read back (screenshots) with any window system, offscreen included. The
// frame's passes are listed in render(); each lives in its own pass_*.cpp.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/system.h"

namespace te {

struct RenderStats {
  int meshes = 0;          // meshes drawn in the main pass
  int meshDraws = 0;       // the draws they took (a run of merged scenery is one)
  int rigs = 0;
  int shadowMaps = 0;      // shadow maps in use this frame
  int shadowMapsDrawn = 0; // of them, drawn again this frame (the others had nothing move)
  int pixelLights = 0;     // point lights shaded per pixel (largest count on any mesh)
  int vertexLights = 0;    // point lights shaded per vertex (largest count on any mesh)
  int samples = 0;         // multisampling samples of the scene pass (0: none)
  float anisotropy = 1;    // anisotropy of the surface patterns
  int sceneWidth = 0, sceneHeight = 0;  // internal resolution of the scene
  bool low = false;        // drawn at the low quality
  int glows = 0;           // lamps with a halo or a cone drawn
  int particles = 0;       // particles drawn
  int skylineBlocks = 0;   // quads of the skyline drawn
  int domesDrawn = 0;      // the sky's dome drawn again this frame (it stands while the view turns not)
  int uiImages = 0, uiLabels = 0;
  // With profiling on: milliseconds of each pass, the GPU waited for after each.
  enum Pass { Gather, Shadows, Opaque, Sky, Transparent, Particles, Glows, Resolve, Ui, kPasses };
  float passMs[kPasses] = {};
};

class GlRenderer : public System {
 public:
  // Needs a current OpenGL 3.3 core context.
  GlRenderer();
  ~GlRenderer() override;
  // Compiles shaders, makes the patterns and opens the UI font. False with
  // the reason when the context cannot serve.
  bool init(std::string& error);

  // The size of the drawn image in pixels (the window's drawable).
  void setViewport(int width, int height);
  int width() const;
  int height() const;

  void render(World& w) override;
  bool draws() const override { return true; }
  void objectsDestroyed(World& w, const std::vector<Object*>& doomed) override;
  // Draws the finished frame straight into the window's framebuffer, which
  // saves a copy of every pixel; the frame can then be read back only until
  // the swap. Off (the default): the frame is kept in the renderer's own
  // image, and present() copies it to the window.
  void setOutputToWindow(bool on);
  // Copies the last frame to the default framebuffer (before a swap); nothing
  // when the frame was drawn there already.
  void present();
  // The last frame as RGBA, top row first.
  bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height);
  // The UI font could not be opened: texts and glyphs are not drawn.
  bool textAvailable() const;

  const RenderStats& stats() const;
  // Times every pass (waiting for the GPU after each, so it slows the frame).
  void setProfiling(bool on);

  // GL objects the renderer holds now (textures and buffers of every kind).
  struct GpuCounts {
    int textures = 0, buffers = 0, meshes = 0, textLabels = 0;
    size_t targetBytes = 0;  // what the render targets and shadow maps hold
  };
  GpuCounts gpuCounts() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Writes RGBA pixels (top row first) as a PNG file.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string& error);
// The same for 8-bit pixels of 3 (RGB) or 4 (RGBA) channels. The picture is
// encoded in memory and written whole (writeWholeFile): a failed write is
// reported in `error` and leaves no cut file.
bool writePng(const std::string& path, int width, int height, int channels, const uint8_t* pixels, std::string& error);

}  // namespace te
