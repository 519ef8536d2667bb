// The cost of one physics step of many chasing pursuers: each step turns,
// keeps upright, moves and casts two rays (dog) or one (human).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/registration.h"
#include "engine/animation/animation_system.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/scene/loader.h"
#include "engine/scene/registry.h"
#include "game/player/jogador.h"

namespace {

// The pursuers run on a floor (the dog's body is dynamic once awake, so it
// rests on it as in a stage) toward a player far enough away that none of
// them reaches him however long the benchmark runs.
std::string pursuers(const std::string& prefab, const std::string& component, int64_t n) {
  std::string objs = R"({"name": "Player", "tag": "jogador", "position": [-30000, 0.12, 0],
    "components": [{"type": "RigidBody", "isKinematic": true},
                   {"type": "CapsuleCollider", "center": [0, 0.8, 0], "radius": 0.3, "height": 1.8}]},
    {"name": "Floor", "tag": "chao", "position": [-15000, -0.48, 150],
     "components": [{"type": "BoxCollider", "size": [30200, 1, 400]}]})";
  for (int64_t i = 0; i < n; ++i) {
    // Spread along z so that they do not meet each other; all awake, all chasing.
    std::string z = std::to_string(double(i) * 3.0 + 3.0);
    objs += R"(, {"prefab": ")" + prefab + R"(", "name": "P)" + std::to_string(i) + R"(", "position": [30, 0.02, )" +
            z + R"(], "set": {"corpo": {"components": [{"type": ")" + component +
            R"(", "jogador": "@Player", "mindist": 100000}]}}})";
  }
  return R"({"objects": [)" + objs + "]}";
}

void run(benchmark::State& state, const std::string& prefab, const std::string& component) {
  static bool registered = [] {
    tressidor::registerAllParts();
    return true;
  }();
  (void)registered;
  te::World w;
  w.addSystem(std::make_unique<te::PhysicsWorld>());
  w.addSystem(std::make_unique<te::AnimationSystem>());
  std::string error;
  te::SceneSource src{"bench", "<bench>", pursuers(prefab, component, state.range(0)), -1};
  if (!w.loadSceneNow(src, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  tressidor::Jogador::vivo = true;
  const float startY = w.find("P0/corpo") ? w.find("P0/corpo")->position().y : 0.f;
  w.frame(te::Time::kFixedInterval);
  for (auto _ : state) {
    w.frame(te::Time::kFixedInterval);  // one physics step, one frame update
    tressidor::Jogador::vivo = true;    // keep them chasing
  }
  // They must really have been running along the floor, not standing or falling.
  te::Object* first = w.find("P0/corpo");
  float ran = first ? 30.f - first->position().x : 0.f;
  float expected = 4.5f * te::Time::kFixedInterval * float(state.iterations() + 1);
  if (!first || ran < 0.5f * expected || std::fabs(first->position().y - startY) > 0.05f) {
    state.SkipWithError("the pursuers did not chase along the floor");
    return;
  }
  state.counters["seconds_per_pursuer_step"] = benchmark::Counter(
      double(state.iterations()) * double(state.range(0)),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::OneK::kIs1000);
}

void BM_DogsChasing(benchmark::State& state) { run(state, "Dog", "IaCachorro"); }
void BM_HumansChasing(benchmark::State& state) { run(state, "Human", "IaHumano"); }

BENCHMARK(BM_DogsChasing)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_HumansChasing)->Arg(1)->Arg(10)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
