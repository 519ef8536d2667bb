/*
 * Converts colours to linear light and turns pairs of GLSL sources into linked programs.
 * buildProgram rewrites both sources, passes each to compile and links the results, so it needs a
 * current GL context. Whichever stage fails, the objects made so far are deleted and the caller
 * gets 0 with the driver's log in `error`.
 */
#include "engine/render/gl_util.h"

#include <algorithm>
#include <cmath>

#include "engine/render/gl_caps.h"

namespace te {

float toLinear(float c) { return std::pow(std::max(c, 0.f), 2.2f); }
Vec3 linear(Vec4 c) { return Vec3(toLinear(c.r), toLinear(c.g), toLinear(c.b)); }

namespace {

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

}  // namespace

GLuint buildProgram(const char* vs, const char* fs, std::string& error, const std::string& defines,
                    const char* fsTail) {
  // The sources are written for GLSL 3.30; their first line gives way to the
  // context's own header, followed by what the context lacks in hardware.
  const GlCaps& caps = glCaps();
  std::string header = shaderHeader(caps);
  if (!caps.borderClamp) header += "#define SHADOW_BOUNDS 1\n";
  auto withDefines = [&](const char* src) {
    std::string s = src;
    size_t eol = s.find('\n');
    // A source without a newline stays whole: npos + 1 wraps to 0.
    return header + defines + s.substr(eol + 1);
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
  // Attached shaders are only marked here and go when the program does.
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

}  // namespace te
