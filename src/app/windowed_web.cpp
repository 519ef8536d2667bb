// The game in a browser tab: the same session and frame as the desktop's
// window loop (windowed.cpp), driven by the browser's animation frames
// instead of a loop of our own. The page (web/page.js) sizes the canvas's box
// to the window; this file gives the canvas its pixels.
#include <SDL2/SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "app/session.h"
#include "app/windowed.h"
#include "engine/input/sdl_input.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/gl_window.h"

namespace tressidor {

namespace {

// Pixels per CSS pixel at most: a phone's 3x screen costs too much to fill.
constexpr double kMaxPixelRatio = 2.0;
const char* const kCanvas = "#canvas";

struct WebGame {
  te::GlWindow window;
  std::unique_ptr<Session> session;
  te::GlRenderer* renderer = nullptr;
  te::SdlInput input;
  te::ScriptedInput* script = nullptr;
  Options options;
  double last = 0;
  bool firstFrame = true;
  std::string traceLine;
};

WebGame* game = nullptr;

// The canvas's own pixels follow its box on the page and the screen's density.
void fitCanvas(WebGame& g) {
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
  if (cssW < 1 || cssH < 1) return;
  double ratio = std::min(std::max(emscripten_get_device_pixel_ratio(), 1.0), kMaxPixelRatio);
  int pw = std::max(1, int(std::lround(cssW * ratio))), ph = std::max(1, int(std::lround(cssH * ratio)));
  int cw = 0, ch = 0;
  emscripten_get_canvas_element_size(kCanvas, &cw, &ch);
  if (cw != pw || ch != ph) emscripten_set_canvas_element_size(kCanvas, pw, ph);
  int ww = 0, wh = 0;
  g.window.windowSize(ww, wh);
  if (ww < 1 || wh < 1) ww = int(std::lround(cssW)), wh = int(std::lround(cssH));
  g.renderer->setViewport(pw, ph);
  g.input.setScreen(pw, ph, ww, wh);
  if (g.script) {
    g.script->screenWidth = float(pw);
    g.script->screenHeight = float(ph);
  }
}

// A hidden tab is a window that lost the focus: the stage pauses, as on the
// desktop. The browser stops the animation frames until the tab comes back,
// and the event waits in SDL's queue for that first frame.
EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  if (e->hidden) {
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&lost);
  } else if (game) {
    // The hidden time is no game time.
    game->firstFrame = true;
  }
  return EM_FALSE;
}

void frame() {
  WebGame& g = *game;
  Session& session = *g.session;
  SDL_Event e;
  while (SDL_PollEvent(&e)) g.input.handle(e);
  fitCanvas(g);
  double now = emscripten_get_now() / 1000.0;
  float dt = g.options.dtGiven ? float(g.options.dt) : g.firstFrame ? 0.f : float(now - g.last);
  g.firstFrame = false;
  g.last = now;
  session.step(dt);
  g.renderer->present();
  if (session.shouldStop() || g.input.quitRequested()) {
    // A browser tab has no quitting: the last frame stays on the canvas.
    emscripten_cancel_main_loop();
    EM_ASM({ if (Module.onGameStopped) Module.onGameStopped(); });
  }
}

}  // namespace

// The web build has no level designer's overlay.
int runWindowed(const Options& options, WindowOverlay*) {
  game = new WebGame;  // lives as long as the page
  WebGame& g = *game;
  g.options = options;
  std::string error;
  if (!g.window.open("Tressidor", options.width, options.height, false, error)) {
    std::fprintf(stderr, "tressidor: %s\n", error.c_str());
    return 1;
  }
  g.session = std::make_unique<Session>(options);
  int status = 0;
  if (!g.session->start(error, status)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return status;
  }
  te::World& world = g.session->world();
  g.renderer = &world.addSystem(std::make_unique<te::GlRenderer>());
  if (!g.renderer->init(error)) {
    std::fprintf(stderr, "tressidor: %s\n", error.c_str());
    return 1;
  }
  g.renderer->setOutputToWindow(true);
  g.input.openControllers();
  g.script = g.session->script();
  g.session->useInput(g.script ? static_cast<te::InputBackend*>(g.script) : &g.input);
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibility);
  fitCanvas(g);
  EM_ASM({ if (Module.onGameStarted) Module.onGameStarted(); });
  // Never returns: main's stack is kept and the browser calls frame().
  emscripten_set_main_loop(frame, 0, 1);
  return 0;
}

}  // namespace tressidor

// Hooks the page calls (web/page.js), and the browser tests through it.
extern "C" {

// A tap made while the page was still loading: the title menu takes it as
// its start, instead of it being lost.
EMSCRIPTEN_KEEPALIVE void tressidor_request_start() {
  if (tressidor::game && tressidor::game->session) tressidor::game->session->platform().requestStart();
}

// The state of the last frame, as a trace line (JSON): scene, player, pause.
EMSCRIPTEN_KEEPALIVE const char* tressidor_state() {
  using tressidor::game;
  if (!game || !game->session) return "{}";
  game->traceLine = game->session->stateLine();
  return game->traceLine.c_str();
}

}  // extern "C"
