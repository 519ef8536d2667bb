#include <SDL2/SDL.h>

#include "engine/render/gl_context.h"

namespace te {

// WebGL 2, which SDL's Emscripten driver makes as OpenGL ES 3.0.
void requestGlContext() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
}

const char* glContextName() { return "a WebGL 2 context"; }

}  // namespace te
