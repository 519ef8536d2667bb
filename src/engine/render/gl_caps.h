#pragma once
// What the current OpenGL context can do, read from the context itself once
// it is current. The renderer asks these instead of knowing its platform.
#include <string>

namespace te {

struct GlCaps {
  bool es = false;                // OpenGL ES (WebGL 2): GLSL ES shaders, no GL_MULTISAMPLE switch
  bool webgl = false;             // a browser's WebGL: no waiting on the GPU (the page paces frames)
  int version = 0;                // major * 10 + minor
  bool borderClamp = true;        // GL_CLAMP_TO_BORDER with a border colour
  bool floatColorBuffers = true;  // half-float colour targets can be drawn into
  bool anisotropic = false;       // EXT_texture_filter_anisotropic
  std::string renderer;           // GL_RENDERER
};

// The capabilities of the context the renderer started on.
GlCaps& glCaps();
// Reads them from the current context (the renderer does when it starts),
// less what glCapsDenied() takes away.
void readGlCaps();

// Capabilities taken away from every context read after this is set, so that
// a desktop run draws as a device without them would (tests).
struct GlCapsDenied {
  bool borderClamp = false;
  bool floatColorBuffers = false;
};
GlCapsDenied& glCapsDenied();
// The first line of every shader: "#version 330 core" on the desktop, the
// GLSL ES header with default precisions on ES.
std::string shaderHeader(const GlCaps& caps);

}  // namespace te
