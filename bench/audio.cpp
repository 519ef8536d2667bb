// Audio costs: mixing one device buffer with many voices, handing the playing
// set over each frame, and rendering the recipes.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/registration.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/sound_library.h"
#include "engine/core/world.h"
#include "engine/scene/loader.h"
#include "engine/scene/registry.h"

namespace {

// The scene builder indexes this list with i % 8, so it must keep at least eight entries; with 32
// sounds each clip plays in four voices.
const char* const kClips[] = {"motor_portao", "passos_terra", "musica_sombria", "cachorro_corre",
                              "respiracao",   "empurra",      "corda",          "sugada"};

// Sounds go in as scene text, so the part types must be registered before the load. There is no
// benchmark state here to skip with, so a failed load aborts the process.
std::unique_ptr<te::World> worldWithSounds(int n) {
  tressidor::registerAllParts();
  auto w = std::make_unique<te::World>();
  w->addSystem(std::make_unique<te::AudioSystem>());
  std::string s = "{\"objects\": [";
  for (int i = 0; i < n; ++i) {
    if (i) s += ",";
    s += "{\"name\": \"S" + std::to_string(i) + "\", \"components\": [{\"type\": \"Sound\", \"clip\": \"" +
         kClips[i % 8] + "\", \"volume\": 0.5}]}";
  }
  s += "]}";
  std::string error;
  te::SceneSource src{"bench", "<bench>", s, 0};
  if (!w->loadSceneNow(src, error)) std::abort();
  // One frame runs here, outside the timed loops of the callers.
  w->frame(1.0f / 60);
  return w;
}

void BM_MixDeviceBuffer(benchmark::State& state) {
  const int voices = int(state.range(0));
  auto w = worldWithSounds(voices);
  auto* audio = w->system<te::AudioSystem>();
  // Two floats per frame, one for each of the two channels.
  std::vector<float> out(te::AudioSystem::kDeviceBufferFrames * 2);
  for (auto _ : state) {
    audio->mix(out.data(), te::AudioSystem::kDeviceBufferFrames);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["voices"] = voices;
  // Share of real time one core spends mixing: buffer time is 1024 / 48000 s.
  state.counters["frames/s"] =
      benchmark::Counter(double(te::AudioSystem::kDeviceBufferFrames), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MixDeviceBuffer)->Arg(1)->Arg(8)->Arg(32)->Arg(128);

void BM_FrameHandOver(benchmark::State& state) {
  const int voices = int(state.range(0));
  auto w = worldWithSounds(voices);
  auto* audio = w->system<te::AudioSystem>();
  std::vector<float> out(256 * 2);
  for (auto _ : state) {
    audio->render(*w);
    // Asking for a single frame keeps the mixing share small beside the hand-over.
    audio->mix(out.data(), 1);  // the mixer takes the snapshot, as the device would
  }
  state.counters["voices"] = voices;
}
BENCHMARK(BM_FrameHandOver)->Arg(8)->Arg(64);

void BM_RenderRecipe(benchmark::State& state, const char* name) {
  for (auto _ : state) {
    // A new library each iteration, so no clip kept from the previous one can be reused.
    te::SoundLibrary lib;
    auto pcm = lib.clip(name);
    if (!pcm) std::abort();
    benchmark::DoNotOptimize(pcm->samples.data());
    // Length of the rendered clip, not time spent; each iteration overwrites it.
    state.counters["seconds"] = pcm->seconds();
  }
}
BENCHMARK_CAPTURE(BM_RenderRecipe, passos_terra, "passos_terra")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderRecipe, quebra, "quebra")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderRecipe, musica_sombria, "musica_sombria")->Unit(benchmark::kMillisecond);

void BM_RenderWholeLibrary(benchmark::State& state) {
  for (auto _ : state) {
    te::SoundLibrary lib;
    for (const std::string& n : lib.names())
      if (!lib.clip(n)) std::abort();
  }
}
// The count is fixed at three instead of being chosen from the measured time.
BENCHMARK(BM_RenderWholeLibrary)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
