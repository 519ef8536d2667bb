// Milliseconds per rendered frame of the sandbox at 1280x720 with the moon's
// shadows off and soft, on whatever GL the machine has (Mesa llvmpipe in CI).
// Each iteration draws one frame and waits for the GPU to finish it. With
// "moving" a shadow caster moves every frame, as in play, so the shadow map
// is drawn again each frame; without it the map is kept from frame to frame.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/session.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/gl_window.h"
#include "engine/core/object.h"
#include "engine/render/parts.h"

namespace {

void renderSandbox(benchmark::State& state) {
  const char* d = std::getenv("DISPLAY");
  if (!d || !*d) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  const int w = 1280, h = 720;
  te::GlWindow window;
  std::string error;
  if (!window.open("bench", w, h, true, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto data = std::filesystem::temp_directory_path() / ("tressidor-bench-" + std::to_string(getpid()));
  {
    tressidor::Options o;
    o.headless = true;
    o.scene = "Sandbox";
    o.width = w;
    o.height = h;
    o.dataDir = data.string();
    tressidor::Session session(o);
    int status = 0;
    if (!session.start(error, status)) {
      state.SkipWithError(error.c_str());
      return;
    }
    te::World& world = session.world();
    auto& renderer = world.addSystem(std::make_unique<te::GlRenderer>());
    if (!renderer.init(error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    renderer.setViewport(w, h);
    bool soft = state.range(0) != 0;
    for (auto& o : world.objects())
      for (te::Light* l : o->getAll<te::Light>()) l->setShadowMode(soft ? te::ShadowMode::Soft : te::ShadowMode::None);
    world.app().quality.antiAliasing = int(state.range(1));
    te::Object* mover = nullptr;
    for (auto& o : world.objects())
      if (const te::Mesh* mesh = o->get<te::Mesh>(); !mover && mesh && mesh->castShadows && mesh->shape == "box")
        mover = o.get();
    const bool moving = state.range(2) != 0;
    session.step(1.f / 60);  // warm caches, build meshes
    glFinish();
    int frame = 0;
    for (auto _ : state) {
      if (moving && mover) mover->setPosition(mover->position() + te::Vec3(++frame % 2 ? 0.001f : -0.001f, 0, 0));
      renderer.render(world);
      glFinish();
    }
    state.counters["cores"] = double(std::thread::hardware_concurrency());
    state.counters["shadowMaps"] = renderer.stats().shadowMaps;
    state.counters["redrawn"] = renderer.stats().shadowMapsDrawn;
    state.counters["msaa"] = renderer.stats().samples;
    state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  }
  std::error_code ec;
  std::filesystem::remove_all(data, ec);
}

}  // namespace

BENCHMARK(renderSandbox)
    ->ArgNames({"shadows", "aa", "moving"})
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({1, 0, 1})
    ->Args({1, 2, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

BENCHMARK_MAIN();
