/*
 * Asks SDL for a 3.3 core context; SDL reads these attributes when the window and context are
 * created.
 */
#include "engine/render/gl_context.h"

#include <SDL2/SDL.h>

namespace te {

void requestGlContext() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
}

const char* glContextName() { return "an OpenGL 3.3 core context"; }

}  // namespace te
