/*
 * Asks the current OpenGL context for its version, renderer name and extensions, and keeps the
 * answers in one record shared by the whole process. A read fills a local record, takes away what
 * is denied and then replaces the shared one whole. So a context must be current before the read,
 * and denials must be set before it too.
 */
#include "engine/render/gl_caps.h"

#include <cstdio>
#include <cstring>

#include "engine/render/gl_api.h"

namespace te {

GlCaps& glCaps() {
  static GlCaps caps;
  return caps;
}

GlCapsDenied& glCapsDenied() {
  static GlCapsDenied denied;
  return denied;
}

void readGlCaps() {
  GlCaps c;
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  std::string v = version ? version : "";
  // "4.5 (Core Profile) Mesa 22.3.6", "OpenGL ES 3.0 (WebGL 2.0 ...)"
  const char* esPrefix = "OpenGL ES ";
  c.es = v.rfind(esPrefix, 0) == 0;
  c.webgl = c.es && v.find("WebGL") != std::string::npos;
  int major = 0, minor = 0;
  // A leading "4.5" gives 45, and "OpenGL ES 3.0" gives 30 once the prefix is skipped. Text that
  // does not parse leaves 0, which fails the renderer's version check.
  std::sscanf(v.c_str() + (c.es ? std::strlen(esPrefix) : 0), "%d.%d", &major, &minor);
  c.version = major * 10 + minor;
  const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  c.renderer = r ? r : "";
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  bool colorFloat = false, colorHalfFloat = false;
  for (GLint i = 0; i < count; ++i) {
    const char* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
    if (!e) continue;
    std::string name = e;
    if (name == "GL_EXT_texture_filter_anisotropic" || name == "GL_ARB_texture_filter_anisotropic")
      c.anisotropic = true;
    if (name == "GL_EXT_color_buffer_float") colorFloat = true;
    if (name == "GL_EXT_color_buffer_half_float") colorHalfFloat = true;
  }
  // Desktop OpenGL 3.0 and later draws into float targets and clamps to a
  // border; OpenGL ES 3.0 does neither without extensions.
  c.floatColorBuffers = !c.es || colorFloat || colorHalfFloat;
  c.borderClamp = !c.es;
  // Denials come last and can only switch a capability off.
  if (glCapsDenied().borderClamp) c.borderClamp = false;
  if (glCapsDenied().floatColorBuffers) c.floatColorBuffers = false;
  glCaps() = c;
}

// GLSL ES has no default precision for floats in fragment shaders or for these shadow and array
// samplers, so without these lines such declarations do not compile.
std::string shaderHeader(const GlCaps& caps) {
  if (!caps.es) return "#version 330 core\n";
  return "#version 300 es\n"
         "precision highp float;\n"
         "precision highp int;\n"
         "precision highp sampler2DArray;\n"
         "precision highp sampler2DArrayShadow;\n"
         "precision highp sampler2DShadow;\n";
}

}  // namespace te
