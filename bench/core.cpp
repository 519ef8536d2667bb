// The frame loop's cost per component callback, beside a plain loop of
// virtual calls over the same objects; the load time of a large scene; and
// how long the loader takes to refuse files made to exhaust it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/registration.h"
#include "engine/core/world.h"
#include "engine/scene/loader.h"
#include "engine/scene/registry.h"
#include "../tests/hostile_scenes.h"

namespace {

class Tick : public te::Component {
 public:
  int32_t n = 0;
  void update() override { ++n; }
};

void registerTick() {
  static bool done = [] {
    tressidor::registerAllParts();
    te::Registry::global().add<Tick>("BenchTick").field("n", &Tick::n);
    return true;
  }();
  (void)done;
}

// One whole frame (time scale 0: no physics steps) of N objects with one component each.
void BM_FrameLoop(benchmark::State& state) {
  registerTick();
  te::World w;
  w.time().timeScale = 0;
  for (int64_t i = 0; i < state.range(0); ++i) w.create("o" + std::to_string(i)).add<Tick>();
  w.frame(1.0f / 60);
  for (auto _ : state) w.frame(1.0f / 60);
  state.counters["ns_per_callback"] =
      benchmark::Counter(double(state.iterations()) * double(state.range(0)),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameLoop)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same objects, called through a plain loop of virtual calls.
void BM_PlainVirtualLoop(benchmark::State& state) {
  registerTick();
  std::vector<std::unique_ptr<te::Object>> objs;
  std::vector<te::Component*> comps;
  for (int64_t i = 0; i < state.range(0); ++i) {
    objs.push_back(std::make_unique<te::Object>("o" + std::to_string(i)));
    comps.push_back(&objs.back()->add<Tick>());
  }
  for (auto _ : state) {
    for (te::Component* c : comps) c->update();
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_callback"] =
      benchmark::Counter(double(state.iterations()) * double(state.range(0)),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainVirtualLoop)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

std::string generatedScene(int n) {
  std::string s = "{\"objects\":[\n";
  for (int i = 0; i < n; ++i) {
    if (i) s += ",\n";
    s += "{\"name\":\"Crate" + std::to_string(i) + "\",\"tag\":\"caixa\",\"position\":[" + std::to_string(i) +
         ",1,0],\"rotation\":[0,15,0],\"components\":[{\"type\":\"BoxCollider\",\"size\":[1,1,1]},"
         "{\"type\":\"Mesh\",\"shape\":\"box\",\"color\":\"#806040\"},{\"type\":\"BenchTick\",\"n\":" +
         std::to_string(i) + "}],\"children\":[{\"name\":\"Mark\",\"position\":[0,0.5,0]}]}";
  }
  return s + "\n]}";
}

// Parse, build and bring to life a generated 1 000-object scene (plus 1 000 children).
void BM_LoadScene1000(benchmark::State& state) {
  registerTick();
  std::string text = generatedScene(1000);
  for (auto _ : state) {
    te::World w;
    te::SceneSource src{"bench", "<bench>", text, -1};
    std::string err;
    if (!w.loadSceneNow(src, err)) state.SkipWithError(err.c_str());
    benchmark::DoNotOptimize(w.objects().size());
  }
}
BENCHMARK(BM_LoadScene1000)->Unit(benchmark::kMillisecond);

// The refusal of each hostile scene, from its text (prefabs in a scratch asset folder).
void BM_RefuseHostileScene(benchmark::State& state) {
  registerTick();
  auto all =
      hostile::scenes(te::kMaxHierarchyDepth, te::kMaxSceneObjects, te::kMaxSceneComponents, te::kMaxJsonValues);
  const hostile::Scene& h = all[size_t(state.range(0))];
  state.SetLabel(h.name);
  const std::string oldRoot = te::assetRoot();
  auto root = std::filesystem::temp_directory_path() / ("tressidor-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "prefabs");
  for (const auto& [name, text] : h.prefabs) std::ofstream(root / "prefabs" / (name + ".json")) << text;
  te::setAssetRoot(root.string());
  for (auto _ : state) {
    te::SceneBuild b;
    std::string err;
    if (te::buildSceneText(h.text, "bench.json", te::Registry::global(), b, err)) state.SkipWithError("accepted");
  }
  te::setAssetRoot(oldRoot);
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_RefuseHostileScene)
    ->Apply([](benchmark::internal::Benchmark* b) {
      size_t n =
          hostile::scenes(te::kMaxHierarchyDepth, te::kMaxSceneObjects, te::kMaxSceneComponents, te::kMaxJsonValues)
              .size();
      for (size_t i = 0; i < n; ++i) b->Arg(int64_t(i));
    })
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
