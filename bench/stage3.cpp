// Stage 3's busiest place: the scrapyard on fire, its three blazes burning
// (flames, sparks and smoke), their lights, the guard walking off, the player
// running through. "Stage3YardFrame" is the headless frame (every component,
// physics, animation, particles); "Stage3YardRender" draws that moment at
// 1280x720 on whatever GL the machine has (Mesa llvmpipe in CI).
// "Stage3SectionFrame" and "Stage3SectionRender" do the same at the later
// sections' checkpoints, the player standing while their watches run: the
// canal (13: the elevator and the lock keeper), the pump house's yard (14),
// the quay (15: its watchman, the crane's cable behind), the boatyard (17:
// the shed's dozing dog; 19: the hoarding and its hoist) and the slipway
// (26: the gantry and the sluice gate; 27: the winch cart running).
#include <benchmark/benchmark.h>
#include "engine/render/gl_api.h"

#include <filesystem>
#include <memory>
#include <string>

#include "app/session.h"
#include "bench_support.h"
#include "engine/core/input_state.h"
#include "engine/core/object.h"
#include "game/player/jogador.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;

// Stage 3 launched headless at 1280x720 on `data`, past the title menu, at
// stored checkpoint `n` (0: none). Null with `error` when it cannot start.
std::unique_ptr<tressidor::Session> startStage3(const std::filesystem::path& data, int n, std::string& error) {
  bench::storeProgress(data, n);
  tressidor::Options o;
  o.headless = true;
  o.scene = "3";
  o.width = kWidth;
  o.height = kHeight;
  o.dataDir = data.string();
  auto session = std::make_unique<tressidor::Session>(o);
  int status = 0;
  if (!session->start(error, status)) return nullptr;
  return session;
}

// A stage-3 session brought to the burning yard: the player on the dock's
// rope spot pulls the rope, and the run goes on until the last blaze is lit
// and the guard has gone, with the title menu already dismissed in this
// launch. False with `error` when the stage cannot start.
std::unique_ptr<tressidor::Session> burningYard(const std::filesystem::path& data, std::string& error) {
  // Past the title menu, which would otherwise be drawn over the yard.
  auto session = startStage3(data, 0, error);
  if (!session) return nullptr;
  te::World& w = session->world();
  auto run = [&](double s) {
    for (int i = 0, n = int(s * 60); i < n; ++i) session->step(1.0f / 60);
  };
  run(5);  // the stand-up
  te::Object* player = w.findWithTag("jogador");
  if (!player) return error = "no player in scene 3", nullptr;
  player->setPosition(te::Vec3(74.5f, 1.1f, 0));
  run(0.5);
  player->get<tressidor::Jogador>()->ApertabotaCorda();
  run(20);
  te::Object* last = w.find("Patio/Fogo3");
  if (!last || !last->activeInHierarchy()) return error = "the yard did not catch fire", nullptr;
  player->setPosition(te::Vec3(80, 0.1f, 0));
  run(0.5);
  return session;
}

// The player runs through the yard and back: two seconds each way.
void runBackAndForth(tressidor::Session& session, int64_t frame) {
  te::InputState& in = session.world().input();
  bool right = (frame / 120) % 2 == 0;
  in.held[int(te::Key::D)] = right;
  in.held[int(te::Key::A)] = !right;
}

void Stage3YardFrame(benchmark::State& state) {
  bench::ScratchDir data("tressidor-bench-yard");
  std::string error;
  auto session = burningYard(data.path(), error);
  if (!session) {
    state.SkipWithError(error.c_str());
    return;
  }
  int64_t frame = 0;
  for (auto _ : state) {
    runBackAndForth(*session, frame++);
    session->step(1.0f / 60);
  }
  state.counters["x_real_time"] = benchmark::Counter(double(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(Stage3YardFrame)->Unit(benchmark::kMicrosecond);

void Stage3YardRender(benchmark::State& state) {
  te::GlWindow window;
  if (!bench::openWindow(state, window, kWidth, kHeight)) return;
  bench::ScratchDir data("tressidor-bench-yard-render");
  std::string error;
  auto session = burningYard(data.path(), error);
  if (!session) {
    state.SkipWithError(error.c_str());
    return;
  }
  if (!bench::addRenderer(state, session->world(), kWidth, kHeight)) return;
  int64_t frame = 0;
  for (auto _ : state) {
    runBackAndForth(*session, frame++);
    session->step(1.0f / 60);  // the frame draws through the renderer
    glFinish();
  }
  state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}
BENCHMARK(Stage3YardRender)->Unit(benchmark::kMillisecond);

// Stage 3 restarted at checkpoint `n`, past the title menu; its beats start
// at the load. False with `error` when the stage cannot start.
std::unique_ptr<tressidor::Session> atCheckpoint(const std::filesystem::path& data, int n, std::string& error) {
  auto session = startStage3(data, n, error);
  if (!session) return nullptr;
  for (int i = 0; i < 60; ++i) session->step(1.0f / 60);
  return session;
}

void Stage3SectionFrame(benchmark::State& state) {
  bench::ScratchDir data("tressidor-bench-section");
  std::string error;
  auto session = atCheckpoint(data.path(), int(state.range(0)), error);
  if (!session) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) session->step(1.0f / 60);
  state.counters["x_real_time"] = benchmark::Counter(double(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(Stage3SectionFrame)->Arg(13)->Arg(14)->Arg(15)->Arg(17)->Arg(19)->Arg(26)->Arg(27)->Unit(benchmark::kMicrosecond);

void Stage3SectionRender(benchmark::State& state) {
  te::GlWindow window;
  if (!bench::openWindow(state, window, kWidth, kHeight)) return;
  bench::ScratchDir data("tressidor-bench-section-render");
  std::string error;
  auto session = atCheckpoint(data.path(), int(state.range(0)), error);
  if (!session) {
    state.SkipWithError(error.c_str());
    return;
  }
  if (!bench::addRenderer(state, session->world(), kWidth, kHeight)) return;
  for (auto _ : state) {
    session->step(1.0f / 60);
    glFinish();
  }
  state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}
BENCHMARK(Stage3SectionRender)->Arg(13)->Arg(14)->Arg(15)->Arg(17)->Arg(19)->Arg(26)->Arg(27)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
