// How the headless frame grows with what stands in the level but is never
// touched. A generated scene holds the player running back and forth on a
// long floor and, along the lane ahead of where he runs, N of one kind:
//  - boxes: the game's "Box" prefab (a body, its glow when the player is near,
//    its carrying logic);
//  - walls: static colliders;
//  - bodies: bare dynamic bodies resting on the floor.
// Each is timed at 100, 1 000 and 10 000 (boxes: 5 000, see below). The
// frame should cost about the same per thing at every N: "us_per_1000" is the
// frame's cost over N / 1000, and should not grow with N. Building the scene
// and its first physics step are not timed.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

#include "app/session.h"
#include "bench_support.h"
#include "engine/input/input.h"

namespace {

enum Kind { Boxes, Walls, Bodies };

std::string place(int i) {
  // On the lane (boxes are kept on it), one unit apart, from 20 units ahead of the player on.
  return "[" + std::to_string(20 + i) + ", %Y, 0]";
}

std::string thing(Kind kind, int i) {
  std::string at = place(i);
  auto y = [&](const char* v) { return at.replace(at.find("%Y"), 2, v); };
  switch (kind) {
    case Boxes:
      return R"({"prefab": "Box", "name": "Box)" + std::to_string(i) + R"(", "position": )" + y("0.3") + "}";
    case Walls:
      return R"({"name": "Wall)" + std::to_string(i) + R"(", "tag": "parede", "position": )" + y("1") +
             R"(, "components": [{"type": "BoxCollider", "size": [0.5, 2, 0.5]}]})";
    case Bodies:
      return R"({"name": "Body)" + std::to_string(i) + R"(", "position": )" + y("0.25") +
             R"(, "components": [{"type": "RigidBody", "mass": 1}, {"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}]})";
  }
  return {};
}

std::string sceneText(Kind kind, int n) {
  std::string s = R"({"settings": {"gravity": [0, -20, 0]}, "objects": [
    {"name": "Floor", "tag": "chao", "position": [5000, -0.25, 0],
     "components": [{"type": "BoxCollider", "size": [10100, 0.5, 4]}]})";
  for (int i = 0; i < n; ++i) s += ",\n" + thing(kind, i);
  // The player comes after them in scene order, as in the stages.
  return s + R"(,
    {"prefab": "Player", "name": "Player", "position": [0, 0.1, 0]}
  ]})";
}

void scaling(benchmark::State& state) {
  const Kind kind = Kind(state.range(0));
  const int n = int(state.range(1));
  bench::ScratchDir data("tressidor-bench-scaling");
  const auto scene = data.path() / "Scaling.json";
  std::ofstream(scene) << sceneText(kind, n);
  tressidor::Options o;
  o.headless = true;
  o.scene = "Scaling";
  o.dataDir = data.str();
  auto session = std::make_unique<tressidor::Session>(o);
  session->addScene("Scaling", scene.string());
  std::string error;
  int status = 0;
  if (!session->start(error, status)) {
    state.SkipWithError(error.c_str());
    return;
  }
  te::InputState& in = session->world().input();
  int64_t frame = 0;
  // The player runs right then left, two seconds each way, short of the first of them.
  auto run = [&] {
    const bool right = (frame++ / 120) % 2 == 0;
    in.held[int(te::Key::D)] = right;
    in.held[int(te::Key::A)] = !right;
    session->step(1.0f / 60);
  };
  for (int i = 0; i < 60; ++i) run();  // settle: the stand-up, boxes come to rest
  for (auto _ : state) run();
  state.counters["us_per_1000"] = benchmark::Counter(double(state.iterations()) * 1e-6 * n / 1000.0,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

// A box is two objects of six parts: 10 000 of them are more than a scene may
// hold (the loader's limits), so boxes go to 5 000.
BENCHMARK(scaling)
    ->ArgNames({"kind", "n"})
    ->ArgsProduct({{Boxes}, {100, 1000, 5000}})
    ->ArgsProduct({{Walls, Bodies}, {100, 1000, 10000}})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
