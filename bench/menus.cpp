// The pause menu with its settings open over the sandbox, drawn offscreen at
// 1280x720: milliseconds per frame, and how many strings are rasterised per
// frame while the menus' labels are rewritten every frame (none once drawn).
// "rewrite" 0 leaves the labels alone after the first frames (the language
// component switched off), 1 rewrites them every frame as the game does.
#include <benchmark/benchmark.h>
#include "engine/render/gl_api.h"

#include "app/session.h"
#include "bench_support.h"
#include "engine/core/object.h"
#include "engine/render/text.h"
#include "engine/scene/registry.h"

namespace {

void MenusOpen(benchmark::State& state) {
  te::GlWindow window;
  if (!bench::openWindow(state, window, 1280, 720)) return;
  bench::ScratchDir data("tressidor-bench-menus");
  {
    tressidor::Options o;
    o.headless = true;
    o.scene = "Sandbox";
    o.dataDir = data.str();
    auto session = bench::startSession(state, o);
    if (!session) return;
    te::World& w = session->world();
    if (!bench::addRenderer(state, w, 1280, 720)) return;
    te::Object* menus = w.find("StageUi/PauseMenu");
    te::Component* pausa = menus ? menus->getByTypeName("Pausa") : nullptr;
    if (!pausa) {
      state.SkipWithError("no pause menu in the sandbox");
      return;
    }
    te::Registry::global().invoke(*pausa, "Pausa", "", nullptr);
    te::Registry::global().invoke(*pausa, "Configuracoes", "", nullptr);
    for (int i = 0; i < 5; ++i) session->step(1.f / 60);
    if (state.range(0) == 0) menus->getByTypeName("Traducao")->setEnabled(false);
    int64_t before = te::textsRasterised();
    for (auto _ : state) {
      session->step(1.f / 60);
      glFinish();
    }
    state.counters["rasterised_per_frame"] = double(te::textsRasterised() - before) / double(state.iterations());
    state.counters["frame_ms"] = benchmark::Counter(double(state.iterations()) * 1e-3,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  }
  window.close();
}
BENCHMARK(MenusOpen)->ArgName("rewrite")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
