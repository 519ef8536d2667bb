#include "app/windowed.h"

#include <cstdio>
#include <cstdlib>

namespace tressidor {

int runWindowed(const Options&) {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if ((!display || !*display) && (!wayland || !*wayland) && (!driver || !*driver)) {
    std::fprintf(stderr,
                 "tressidor: no display to open a window on; run with --headless, or set "
                 "SDL_VIDEODRIVER=offscreen\n");
    return 1;
  }
  std::fprintf(stderr, "tressidor: the window is not built yet; run with --headless\n");
  return 1;
}

}  // namespace tressidor
