// Cost of posing rigs: one rig mid cross-fade, and a world full of them.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/animation/animation.h"
#include "engine/animation/animation_system.h"
#include "engine/core/world.h"

namespace {

// One player rig advancing while three clips blend (a cross-fade under a blend).
void BM_PlayerRigCrossFade(benchmark::State& state) {
  te::ClipAnimation a;
  std::string error;
  if (!a.prepare(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  a.crossFade("Correndo20", 0);
  int frame = 0;
  for (auto _ : state) {
    if (frame++ % 30 == 0) {
      a.crossFade(frame % 60 ? "Correndo" : "Correndo20", 0.3f);
      a.blend("Parado");
    }
    a.advance(1.0f / 60.0f);
    benchmark::DoNotOptimize(a.jointMatrices().data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlayerRigCrossFade);

// A frame of a world with N animated characters, each with a hand follower.
void BM_WorldFrame(benchmark::State& state) {
  te::World w;
  w.addSystem(std::make_unique<te::AnimationSystem>());
  const char* clips[] = {"Correndo", "Correndo20", "Parado", "Engatinha"};
  for (int i = 0; i < state.range(0); ++i) {
    te::Object& body = w.create("boneco" + std::to_string(i));
    body.setPosition(te::Vec3(float(i), 0, 0));
    auto& a = body.add<te::ClipAnimation>();
    a.clip = clips[i % 4];
    te::Object& hand = w.create("mao", &body);
    auto& f = hand.add<te::JointFollower>();
    f.animation = &a;
  }
  w.frame(1.0f / 60.0f);
  for (auto _ : state) w.frame(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WorldFrame)->Arg(1)->Arg(10)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
