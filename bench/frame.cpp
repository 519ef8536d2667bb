// The whole frame as a windowed run has it, under whatever GL and audio the
// machine offers (SDL's offscreen video and dummy audio when there is no
// display or sound): the game's frame (input, physics, components, clips,
// audio hand-over), the render and its present and swap, with a fixed frame
// time of 1/60 s, for 600 frames of the scene (TRESSIDOR_BENCH_SCENE,
// default the sandbox; "1" for stage 1) at the "Low" (0) and "beautiful"
// (1) quality, with the player running right from the start. Run
// with LP_NUM_THREADS=2 for the two-core figure.
#include <benchmark/benchmark.h>
#include "engine/render/gl_api.h"

#include <chrono>
#include <cstdlib>

#include "app/session.h"
#include "bench_support.h"
#include "engine/core/input_state.h"

namespace {

void wholeFrame(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  te::GlWindow window;
  if (!bench::openWindow(state, window, 1280, 720)) return;
  bench::ScratchDir data("tressidor-frame");
  // Past the title menu, at the start, at this quality (for scenes with a settings menu).
  bench::storeProgress(data.path(), 0, int(state.range(0)));
  {
    tressidor::Options o;
    const char* scene = std::getenv("TRESSIDOR_BENCH_SCENE");
    o.scene = scene && *scene ? scene : "Sandbox";
    o.dataDir = data.str();
    o.windowed = true;
    o.dt = 1.0 / 60.0;
    o.dtGiven = true;
    o.quality = state.range(0) == 0 ? te::QualitySettings{0, 0, 0, 1} : te::QualitySettings{1, 1, 1, 2};
    auto session = bench::startSession(state, o);
    if (!session) return;
    te::GlRenderer* r = bench::addRenderer(state, session->world(), 1280, 720);
    if (!r) return;
    te::GlRenderer& renderer = *r;
    renderer.setOutputToWindow(state.range(1) != 0);
    session->world().input().held[int(te::Key::D)] = true;  // the player runs right
    using Clock = std::chrono::steady_clock;
    double stepMs = 0, presentMs = 0, swapMs = 0;
    for (auto _ : state) {
      auto t0 = Clock::now();
      session->step(float(o.dt));
      auto t1 = Clock::now();
      renderer.present();
      auto t2 = Clock::now();
      window.swap();
      // A display takes the frame only once it is drawn; the offscreen driver's swap does not wait.
      glFinish();
      auto t3 = Clock::now();
      stepMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
      presentMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
      swapMs += std::chrono::duration<double, std::milli>(t3 - t2).count();
    }
    glFinish();
    // Where the frame goes (the GPU's work shows where the CPU waits for it).
    double n = double(state.iterations());
    state.counters["step"] = stepMs / n;
    state.counters["present"] = presentMs / n;
    state.counters["swap"] = swapMs / n;
    state.counters["meshes"] = renderer.stats().meshes;
    state.counters["draws"] = renderer.stats().meshDraws;
    state.counters["sceneW"] = renderer.stats().sceneWidth;
  }
}

}  // namespace

// window: 1 the frame finished straight in the window (as windowed runs do), 0 kept and copied by present().
BENCHMARK(wholeFrame)
    ->ArgNames({"quality", "window"})
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
