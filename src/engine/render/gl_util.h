#pragma once
// Small OpenGL helpers shared by the renderer's passes: colour space,
// program building and cached uniform locations.
#include "engine/render/gl_api.h"

#include <string>
#include <unordered_map>

#include "engine/core/math.h"

namespace te {

float toLinear(float c);
Vec3 linear(Vec4 c);

// Builds a program. `defines` go after the #version line of both stages;
// `fsTail` (shared functions) after the fragment stage's source. 0 with the
// reason in `error` when it does not compile or link.
GLuint buildProgram(const char* vs, const char* fs, std::string& error, const std::string& defines = "",
                    const char* fsTail = "");

// Uniform locations looked up once per program.
class Uniforms {
 public:
  void bind(GLuint p) {
    prog_ = p;
    cache_.clear();
  }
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

// A program with its uniforms.
struct GlProgram {
  GLuint id = 0;
  Uniforms u;
  bool build(const char* vs, const char* fs, std::string& error, const std::string& defines = "",
             const char* fsTail = "") {
    id = buildProgram(vs, fs, error, defines, fsTail);
    u.bind(id);
    return id != 0;
  }
};

}  // namespace te
