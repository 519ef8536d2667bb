#pragma once
// An SDL window with the platform's OpenGL context (gl_context.h): 3.3 core
// on the desktop with any SDL video driver, the offscreen one included;
// WebGL 2 in the browser.
#include <string>

struct SDL_Window;

namespace te {

class GlWindow {
 public:
  GlWindow() = default;
  ~GlWindow();
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  // Opens a resizable window of `width` × `height` and makes its context
  // current. `samples` asks for a multisampled default framebuffer (0: none).
  bool open(const std::string& title, int width, int height, bool hidden, std::string& error);
  void close();
  bool isOpen() const { return window_ != nullptr; }
  SDL_Window* window() const { return window_; }
  void* context() const { return context_; }  // the SDL_GLContext
  void drawableSize(int& w, int& h) const;
  void windowSize(int& w, int& h) const;
  void setFullScreen(bool on);
  bool fullScreen() const { return fullScreen_; }
  // Waits for the display (when the driver can) and shows the frame.
  void swap();
  // Vertical sync: true when the driver accepted it.
  bool setVsync(bool on);
  std::string driver() const;

 private:
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool fullScreen_ = false;
  bool sdlVideo_ = false;
};

}  // namespace te
