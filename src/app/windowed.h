#pragma once
#include "app/options.h"

namespace tressidor {
// Opens the window, the GL renderer, audio and the SDL input devices, and
// runs the game with a real clock. Returns the exit status.
int runWindowed(const Options& options);
}  // namespace tressidor
