/*
 * Owns an SDL window, its GL context and one hold on SDL's video subsystem. open acquires them in
 * the order video, window, context, and close releases whichever of them exist in reverse. That
 * lets open call close both to start afresh and to back out of a failure.
 */
#include "engine/render/gl_window.h"

#include <SDL2/SDL.h>

#include "engine/render/gl_context.h"

namespace te {

GlWindow::~GlWindow() { close(); }

bool GlWindow::open(const std::string& title, int width, int height, bool hidden, std::string& error) {
  close();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot start SDL video: ") + SDL_GetError();
    return false;
  }
  sdlVideo_ = true;
  requestGlContext();
  // SDL uses these attributes when it creates the window and the context, so they must be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (hidden) flags |= SDL_WINDOW_HIDDEN;
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!window_) {
    // The message is read before close, whose own SDL calls may replace it.
    error = std::string("cannot open a window: ") + SDL_GetError();
    close();
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    error = std::string("cannot make ") + glContextName() + ": " + SDL_GetError();
    close();
    return false;
  }
  SDL_GL_MakeCurrent(window_, context_);
  return true;
}

// Each handle is cleared once released, so a second call does nothing.
void GlWindow::close() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  context_ = nullptr;
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (sdlVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  sdlVideo_ = false;
}

// Counts pixels, which can outnumber windowSize's units on a high-DPI display; 0 by 0 without a
// window.
void GlWindow::drawableSize(int& w, int& h) const {
  w = h = 0;
  if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
}

void GlWindow::windowSize(int& w, int& h) const {
  w = h = 0;
  if (window_) SDL_GetWindowSize(window_, &w, &h);
}

void GlWindow::setFullScreen(bool on) {
  if (!window_ || on == fullScreen_) return;
  // The flag follows only a switch SDL accepted, so a refused one can be tried again.
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullScreen_ = on;
}

void GlWindow::swap() {
  if (window_) SDL_GL_SwapWindow(window_);
}

bool GlWindow::setVsync(bool on) { return SDL_GL_SetSwapInterval(on ? 1 : 0) == 0; }

std::string GlWindow::driver() const {
  const char* d = SDL_GetCurrentVideoDriver();
  return d ? d : "";
}

}  // namespace te
