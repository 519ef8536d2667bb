// The stage-1 frame, headless, at six places: the dusk street at the start,
// the warehouse, the culvert under the street (checkpoint 21: the big box
// pushed toward its channel), the garages with the guard chasing the player, and
// the heights (checkpoint 24: the hoist and the scaffold's boxes; 25: the lift
// under the crane's cable and the roofs). Each run
// starts at the place's checkpoint with the player running right, and starts
// over every five seconds so the frames stay where they are meant to be.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "app/session.h"
#include "bench_support.h"
#include "engine/core/input_state.h"
#include "engine/core/object.h"
#include "game/pursuers/ia_humano.h"

namespace {

constexpr int kFramesPerRun = 300;

std::unique_ptr<tressidor::Session> startAt(int checkpoint, std::string& error) {
  auto dir = std::filesystem::temp_directory_path() / ("tressidor_bench_stage1_" + std::to_string(checkpoint));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  bench::storeProgress(dir, checkpoint);
  tressidor::Options o;
  o.headless = true;
  o.scene = "1";
  o.dataDir = dir.string();
  auto session = std::make_unique<tressidor::Session>(o);
  int status = 0;
  if (!session->start(error, status)) return nullptr;
  return session;
}

void Stage1Frame(benchmark::State& state) {
  const int checkpoint = int(state.range(0));
  std::string error;
  std::unique_ptr<tressidor::Session> session;
  tressidor::IaHumano* guard = nullptr;
  int64_t frame = 0, chasing = 0;
  for (auto _ : state) {
    if (frame % kFramesPerRun == 0) {
      state.PauseTiming();
      session = startAt(checkpoint, error);
      if (!session) {
        state.ResumeTiming();
        state.SkipWithError(error.c_str());
        return;
      }
      session->world().input().held[int(te::Key::D)] = true;
      te::Object* body = session->world().find("Quarteirao3/Guarda/corpo");
      guard = body ? body->get<tressidor::IaHumano>() : nullptr;
      state.ResumeTiming();
    }
    session->step(1.0f / 60);
    ++frame;
    if (guard && !guard->passivo) ++chasing;
  }
  state.counters["us_per_frame"] =
      benchmark::Counter(double(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // Frames of 1/60 s simulated per second of wall time, over 60: the multiple of real time.
  state.counters["x_real_time"] = benchmark::Counter(double(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
  // Share of the frames in which the guard was chasing (the garages' case).
  state.counters["chasing"] = frame ? double(chasing) / double(frame) : 0;
}
// 0: the start of the stage; 4: the warehouse; 9: the garages, past the guard's booth;
// 21: the culvert; 22: the depot; 24 and 25: the heights.
BENCHMARK(Stage1Frame)->Arg(0)->Arg(4)->Arg(21)->Arg(9)->Arg(22)->Arg(24)->Arg(25)->ArgName("checkpoint")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
