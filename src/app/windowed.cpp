#include "app/windowed.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/first_quality.h"
#include "app/session.h"
#include "engine/input/sdl_input.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/gl_window.h"
#include "engine/scene/json.h"
#include "game/progress/keys.h"

namespace tressidor {

namespace {

bool haveDisplay() {
  for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* v = std::getenv(var);
    if (v && *v) return true;
  }
  return false;
}

int displayRate(SDL_Window* w) {
  SDL_DisplayMode mode;
  int index = SDL_GetWindowDisplayIndex(w);
  if (index >= 0 && SDL_GetCurrentDisplayMode(index, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  return 60;
}

}  // namespace

int runWindowed(const Options& options, WindowOverlay* overlay) {
  if (!haveDisplay()) {
    std::fprintf(stderr,
                 "tressidor: no display to open a window on; run with --headless, or set "
                 "SDL_VIDEODRIVER=offscreen\n");
    return 1;
  }
  // The window is made first and closed last: the renderer's GL objects
  // go with the session's world, while the context still exists.
  te::GlWindow window;
  std::string error;
  if (!window.open("Tressidor", options.width, options.height, false, error)) {
    std::fprintf(stderr, "tressidor: %s; run with --headless to play without a window\n", error.c_str());
    return 1;
  }
  Session session(options);
  int status = 0;
  if (!session.start(error, status)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return status;
  }
  te::World& world = session.world();

  auto& renderer = world.addSystem(std::make_unique<te::GlRenderer>());
  if (!renderer.init(error)) {
    std::fprintf(stderr, "tressidor: %s\n", error.c_str());
    return 1;
  }
  // Frames go straight to the window unless one is to be read back after the last swap.
  renderer.setOutputToWindow(options.screenshot.empty());
  // The session has added the audio system with a real device (windowed runs).

  if (overlay && !overlay->open(window.window(), window.context(), error)) {
    std::fprintf(stderr, "tressidor: the overlay cannot open (%s); playing without it\n", error.c_str());
    overlay = nullptr;
  }

  te::SdlInput input;
  input.openControllers();
  te::ScriptedInput* script = session.script();
  session.useInput(script ? static_cast<te::InputBackend*>(script) : &input);

  const bool canFullScreen = !options.windowed && window.driver() != "offscreen";
  bool vsync = false;
  int lastTarget = -2;
  using Clock = std::chrono::steady_clock;
  Clock::time_point last = Clock::now();
  Clock::time_point nextFrame = last;
  bool firstFrame = true;
  // A first launch (nothing stored) played by a person picks its graphics quality.
  FirstLaunchQuality firstQuality(!options.quality && !script && !options.dtGiven && options.frames < 0 && options.seconds < 0 &&
                                  options.screenshot.empty() &&
                                  !session.prefs().has(keys::kHighGraphics));

  while (!session.shouldStop()) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (overlay && overlay->handle(e)) continue;
      input.handle(e);
      if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) input.handle(SDL_Event{SDL_QUIT});
    }
    if (input.quitRequested()) break;

    // The game asks for the full screen; --windowed, or a display that is no
    // screen at all (the offscreen driver), keeps the window's own size.
    window.setFullScreen(world.app().fullScreen && canFullScreen);
    int dw, dh, ww, wh;
    window.drawableSize(dw, dh);
    window.windowSize(ww, wh);
    if (dw > 0 && dh > 0) {
      renderer.setViewport(dw, dh);
      input.setScreen(dw, dh, ww, wh);
      if (script) {
        script->screenWidth = float(dw);
        script->screenHeight = float(dh);
      }
    }

    int target = world.app().targetFrameRate;
    if (target != lastTarget) {
      // The display's own pace when the game sets none; otherwise the game's.
      vsync = window.setVsync(target <= 0);
      lastTarget = target;
    }

    Clock::time_point now = Clock::now();
    // A given --dt makes a windowed run as reproducible as a headless one.
    float dt = options.dtGiven ? float(options.dt)
               : firstFrame    ? 0.f
                               : std::chrono::duration<float>(now - last).count();
    firstFrame = false;
    last = now;
    if (overlay) overlay->beforeFrame(world, renderer);
    Clock::time_point stepStart = Clock::now();
    session.step(dt);
    renderer.present();
    if (overlay) overlay->draw(world, renderer, std::chrono::duration<float, std::milli>(Clock::now() - stepStart).count());
    window.swap();
    firstQuality.frame(world, std::chrono::duration<float>(Clock::now() - now).count());

    // Frame limiter: vertical sync alone cannot be trusted (offscreen, Xvfb).
    int rate = target > 0 ? target : displayRate(window.window());
    auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
    nextFrame += period;
    Clock::time_point after = Clock::now();
    if (nextFrame < after - period) nextFrame = after;  // fell behind: do not race to catch up
    if (nextFrame > after) std::this_thread::sleep_until(nextFrame);
  }
  (void)vsync;
  if (overlay) overlay->close();

  // The trace and the recording first: a failed write there ends the run
  // before its last frame, and no picture is taken of that.
  if (!session.finish(error)) {
    std::fprintf(stderr, "tressidor: %s\n", error.c_str());
    return 2;
  }
  if (!options.screenshot.empty()) {
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    if (!renderer.readPixels(pixels, w, h) || !te::writePng(options.screenshot, w, h, pixels, error)) {
      if (error.empty()) error = options.screenshot + ": the frame could not be read";
      std::fprintf(stderr, "tressidor: %s\n", te::oneLine(error).c_str());
      return 2;
    }
  }
  return 0;
}

}  // namespace tressidor
