// Milliseconds per rendered frame at 1280x720 on whatever GL the machine has
// (Mesa llvmpipe in CI; LP_NUM_THREADS=2 for a phone-like two-core figure).
// Each iteration draws one frame and waits for the GPU to finish it.
//
// renderSandbox: the moon's shadows off and soft; with "moving" a shadow
// caster moves every frame, as in play, so the shadow map is drawn again each
// frame. quality: 0 "Low", 1 "beautiful" (the settings menu's two levels),
// 2 the engine's default settings. place: the camera moved along the lane to
// three busy spots of the scene (TRESSIDOR_BENCH_SCENE, default the sandbox).
// renderParticles: the same frame with 0 or 5000 live particles.
// renderStage1: see below.
#include <benchmark/benchmark.h>
#include "engine/render/gl_api.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "app/session.h"
#include "bench_support.h"
#include "engine/core/input_state.h"
#include "engine/core/object.h"
#include "engine/render/particles.h"
#include "engine/render/parts.h"
#include "game/ui/ajustes.h"

namespace {

void applyQuality(te::QualitySettings& q, int level) {
  if (level == 0) q = {0, 0, 0, 1};       // "Low"
  else if (level == 1) q = {1, 1, 1, 2};  // "beautiful"
}

struct Scene {
  te::GlWindow window;
  std::optional<bench::ScratchDir> data;
  std::unique_ptr<tressidor::Session> session;
  te::GlRenderer* renderer = nullptr;

  // `level`: the saved graphics choice, which a scene's settings menu applies
  // every frame. False with the benchmark skipped when the scene cannot be drawn.
  bool open(benchmark::State& state, int w, int h, int level) {
    if (!bench::openWindow(state, window, w, h)) return false;
    data.emplace("tressidor-bench");
    bench::storeProgress(data->path(), 0, level == 0 ? 0 : 1);
    tressidor::Options o;
    o.headless = true;
    const char* scene = std::getenv("TRESSIDOR_BENCH_SCENE");
    o.scene = scene && *scene ? scene : "Sandbox";
    o.width = w;
    o.height = h;
    o.dataDir = data->str();
    session = bench::startSession(state, o);
    if (!session) return false;
    // The bench sets the quality itself: the settings component would apply
    // the stored level every frame.
    if (te::Object* menus = session->world().find("StageUi/PauseMenu"))
      if (te::Component* c = menus->getByTypeName("Ajustes")) c->setEnabled(false);
    renderer = bench::addRenderer(state, session->world(), w, h);
    return renderer != nullptr;
  }
  ~Scene() { session.reset(); }
  te::World& world() { return session->world(); }
  te::Object* camera() {
    te::Camera* c = te::activeCamera(world());
    return c ? &c->object() : nullptr;
  }
  te::Object* shadowCaster() {
    for (auto& o : world().objects())
      if (const te::Mesh* mesh = o->get<te::Mesh>(); mesh && mesh->castShadows && mesh->shape == "box") return o.get();
    return nullptr;
  }
};

// Frames drawn by `draw` timed pass by pass: the median of each pass as counters.
void passCounters(benchmark::State& state, te::GlRenderer& r, const std::function<void()>& draw) {
  r.setProfiling(true);
  std::vector<std::vector<float>> ms(te::RenderStats::kPasses);
  for (int i = 0; i < 15; ++i) {
    draw();
    for (int p = 0; p < te::RenderStats::kPasses; ++p) ms[size_t(p)].push_back(r.stats().passMs[p]);
  }
  r.setProfiling(false);
  auto median = [&](te::RenderStats::Pass p) {
    auto v = ms[size_t(p)];
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return double(v[v.size() / 2]);
  };
  state.counters["shadow"] = median(te::RenderStats::Shadows);
  state.counters["opaque"] = median(te::RenderStats::Opaque);
  state.counters["sky"] = median(te::RenderStats::Sky);
  state.counters["fx"] = median(te::RenderStats::Particles) + median(te::RenderStats::Glows);
  state.counters["resolve"] = median(te::RenderStats::Resolve);
  state.counters["ui"] = median(te::RenderStats::Ui);
}

void renderSandbox(benchmark::State& state) {
  Scene s;
  if (!s.open(state, 1280, 720, int(state.range(1)))) return;
  te::World& world = s.world();
  bool soft = state.range(0) != 0;
  for (auto& o : world.objects())
    for (te::Light* l : o->getAll<te::Light>()) l->setShadowMode(soft ? te::ShadowMode::Soft : te::ShadowMode::None);
  applyQuality(world.app().quality, int(state.range(1)));
  te::Object* mover = s.shadowCaster();
  const bool moving = state.range(2) != 0;
  if (te::Object* cam = s.camera()) {
    static const float kPlaces[] = {0.f, 55.f, 110.f};
    cam->setPosition(cam->position() + te::Vec3(kPlaces[state.range(3) % 3], 0, 0));
  }
  s.session->step(1.f / 60);  // warm caches, build meshes
  s.renderer->render(world);
  glFinish();
  int frame = 0;
  for (auto _ : state) {
    if (moving && mover) mover->setPosition(mover->position() + te::Vec3(++frame % 2 ? 0.001f : -0.001f, 0, 0));
    s.renderer->render(world);
    glFinish();
  }
  passCounters(state, *s.renderer, [&] {
    if (moving && mover) mover->setPosition(mover->position() + te::Vec3(++frame % 2 ? 0.001f : -0.001f, 0, 0));
    s.renderer->render(world);
  });
  const te::RenderStats& st = s.renderer->stats();
  state.counters["cores"] = double(std::thread::hardware_concurrency());
  state.counters["redrawn"] = st.shadowMapsDrawn;
  state.counters["sceneW"] = st.sceneWidth;
  state.counters["pixelLights"] = st.pixelLights;
  state.counters["glows"] = st.glows;
  state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}

void renderParticles(benchmark::State& state) {
  Scene s;
  if (!s.open(state, 1280, 720, 1)) return;
  te::World& world = s.world();
  applyQuality(world.app().quality, 1);
  const int count = int(state.range(0));
  if (count > 0) {
    // A wide drizzle of small streaks in front of the camera, all alive at once.
    te::Object& o = world.create("Chuva");
    te::Object* cam = s.camera();
    o.setPosition((cam ? cam->position() : te::Vec3(0.f)) + te::Vec3(0, 2, 10));
    te::Particles& p = o.add<te::Particles>();
    p.maxParticles = count;
    p.rate = 0;
    p.burst = count;
    p.lifetime = 1000;
    p.area = te::Vec3(24, 12, 6);
    p.speed = 0.01f;
    p.sizeStart = p.sizeEnd = std::getenv("TINY") ? 0.002f : 0.05f;
    p.stretch = std::getenv("TINY") ? 0 : 20;
    p.blend = "alpha";
    p.colorStart = p.colorEnd = te::Vec4(0.7f, 0.75f, 0.85f, 0.4f);
  }
  s.session->step(1.f / 60);
  s.session->step(1.f / 60);
  s.renderer->render(world);
  glFinish();
  for (auto _ : state) {
    s.renderer->render(world);
    glFinish();
  }
  state.counters["particles"] = s.renderer->stats().particles;
  s.renderer->setProfiling(true);
  s.renderer->render(world);
  s.renderer->setProfiling(false);
  state.counters["gather"] = s.renderer->stats().passMs[te::RenderStats::Gather];
  state.counters["pass"] = s.renderer->stats().passMs[te::RenderStats::Particles];
  state.counters["cores"] = double(std::thread::hardware_concurrency());
}

// Stage 1 at a checkpoint (0 the dusk street, 4 the warehouse, 21 the
// culvert under the street, 9 the garages, 22 the depot's yard, 23 its back
// yard, 24 the heights' hoist and scaffold, 25 the roofs and the van's yard)
// with the player running right, at the quality
// the settings menu applies from the saved choice, with the moon's shadows
// off (the menu's start) or on: the game steps between the timed renders.
void renderStage1(benchmark::State& state) {
  te::GlWindow window;
  if (!bench::openWindow(state, window, 1280, 720)) return;
  bench::ScratchDir dir("tressidor-bench-render1");
  bench::storeProgress(dir.path(), int(state.range(1)), int(state.range(0)));
  {
    tressidor::Options o;
    o.headless = true;
    o.scene = "1";
    o.dataDir = dir.str();
    auto session = bench::startSession(state, o);
    if (!session) return;
    te::World& world = session->world();
    te::GlRenderer renderer;  // not a system of the world: only the render is timed
    std::string error;
    if (!renderer.init(error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    renderer.setViewport(1280, 720);
    // Shadows as the settings menu starts (off), or switched on in it.
    if (state.range(2) != 0)
      for (te::Component* c : world.ofType<tressidor::Ajustes>()) static_cast<tressidor::Ajustes*>(c)->ligado = false;
    world.input().held[int(te::Key::D)] = true;
    for (int i = 0; i < 30; ++i) session->step(1.f / 60);
    // Warm up: the first frames compile shaders and build meshes, which would
    // otherwise make the first timed iteration take a second or more.
    for (int i = 0; i < 10; ++i) {
      session->step(1.f / 60);
      renderer.render(world);
      glFinish();
    }
    int frame = 0;
    for (auto _ : state) {
      state.PauseTiming();
      // Back to the checkpoint now and then, so the frames stay at the place.
      if (++frame % 240 == 0) world.find("Player")->setPosition(world.find("Player")->position() - te::Vec3(8, 0, 0));
      session->step(1.f / 60);
      state.ResumeTiming();
      renderer.render(world);
      glFinish();
    }
    passCounters(state, renderer, [&] {
      session->step(1.f / 60);
      renderer.render(world);
    });
    const te::RenderStats& st = renderer.stats();
    state.counters["cores"] = double(std::thread::hardware_concurrency());
    state.counters["sceneW"] = st.sceneWidth;
    state.counters["meshes"] = st.meshes;
    state.counters["draws"] = st.meshDraws;
    state.counters["shadowMaps"] = st.shadowMaps;
  }
}

}  // namespace

BENCHMARK(renderStage1)
    ->ArgNames({"quality", "checkpoint", "shadows"})
    ->ArgsProduct({{0, 1}, {0, 4, 21, 9, 22, 23, 24, 25}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);

BENCHMARK(renderSandbox)
    ->ArgNames({"shadows", "quality", "moving", "place"})
    ->Args({0, 2, 0, 0})
    ->Args({1, 2, 1, 0})
    ->Args({1, 0, 1, 0})
    ->Args({1, 0, 1, 1})
    ->Args({1, 0, 1, 2})
    ->Args({1, 1, 1, 0})
    ->Args({1, 1, 1, 1})
    ->Args({1, 1, 1, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);

BENCHMARK(renderParticles)->Arg(0)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

BENCHMARK_MAIN();
