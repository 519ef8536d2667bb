#pragma once
#include <memory>
#include <string>

#include "app/options.h"

union SDL_Event;
struct SDL_Window;

namespace te {
class World;
class GlRenderer;
}  // namespace te

namespace tressidor {

// Something the desktop window draws over the game (the level designer's
// overlay): it sees each window event before the game does, and draws
// after the game's frame, before the swap.
class WindowOverlay {
 public:
  virtual ~WindowOverlay() = default;
  // With the window's GL context current; false with the reason when it cannot serve.
  virtual bool open(SDL_Window* window, void* glContext, std::string& error) = 0;
  // True when the event was the overlay's own: the game does not see it.
  virtual bool handle(const SDL_Event& e) = 0;
  // Before the game's frame, and after it (the frame took `frameMs`).
  virtual void beforeFrame(te::World& w, te::GlRenderer& r) = 0;
  virtual void draw(te::World& w, te::GlRenderer& r, float frameMs) = 0;
  virtual void close() = 0;
};

// The level designer's overlay of the desktop program, made by the overlay
// library (src/overlay/), which only that program links.
std::unique_ptr<WindowOverlay> desktopOverlay();

// Opens the window, the GL renderer, audio and the SDL input devices, and
// runs the game with a real clock. Returns the exit status. `overlay`, when
// given, draws over the game.
int runWindowed(const Options& options, WindowOverlay* overlay = nullptr);
}  // namespace tressidor
