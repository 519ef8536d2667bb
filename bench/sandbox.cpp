// The sandbox frame, headless: every component, physics and animation, with
// the player walking back and forth along the lane.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "app/session.h"
#include "bench_support.h"
#include "engine/core/input_state.h"
#include "engine/core/object.h"

namespace {

void SandboxFrame(benchmark::State& state) {
  tressidor::Options o;
  o.headless = true;
  o.scene = "Sandbox";
  o.dataDir = (std::filesystem::temp_directory_path() / "tressidor_bench_sandbox").string();
  auto session = bench::startSession(state, o);
  if (!session) return;
  te::InputState& in = session->world().input();
  te::Object* player = session->world().findWithTag("jogador");
  float lo = 0, hi = 0;
  int64_t frame = 0;
  for (auto _ : state) {
    // Two seconds right, two seconds left.
    bool right = (frame / 120) % 2 == 0;
    in.held[int(te::Key::D)] = right;
    in.held[int(te::Key::A)] = !right;
    session->step(1.0f / 60);
    ++frame;
    if (player) {
      lo = std::min(lo, player->position().x);
      hi = std::max(hi, player->position().x);
    }
  }
  // How far along the lane the player got: proof that the frames walked him.
  state.counters["lane_span"] = hi - lo;
  state.counters["us_per_frame"] =
      benchmark::Counter(double(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // Frames of 1/60 s simulated per second of wall time, over 60: the multiple of real time.
  state.counters["x_real_time"] =
      benchmark::Counter(double(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(SandboxFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
