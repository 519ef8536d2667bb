#pragma once
// Small fixtures shared by the tests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include <memory>
#include <string>

#include "engine/animation/animation_system.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/scene/loader.h"
#include "engine/scene/registry.h"

namespace testutil {

// An empty temporary folder for one test's files (`name` keeps tests apart).
inline std::filesystem::path scratchDir(const std::string& name) {
  auto d = std::filesystem::temp_directory_path() / ("tressidor_" + name + "_" + std::to_string(::getpid()));
  std::filesystem::remove_all(d);
  std::filesystem::create_directories(d);
  return d;
}

// A world with the physics and animation systems, no window.
inline std::unique_ptr<te::World> makeWorld() {
  auto w = std::make_unique<te::World>();
  w->addSystem(std::make_unique<te::PhysicsWorld>());
  w->addSystem(std::make_unique<te::AnimationSystem>());
  w->scenes().setSceneFolder(te::assetRoot() + "/scenes");
  return w;
}

// Loads scene text into the world now; fails the test on a load error.
inline void loadText(te::World& w, const std::string& text, const std::string& name = "test") {
  std::string error;
  te::SceneSource src{name, "<" + name + ">", text, w.scenes().buildIndex(name)};
  ASSERT_TRUE(w.loadSceneNow(src, error)) << error;
}

// Runs `frames` frames of `dt` seconds.
inline void run(te::World& w, int frames, float dt = 1.0f / 60.0f) {
  for (int i = 0; i < frames; ++i) w.frame(dt);
}

// Runs frames until `seconds` of frame time have passed.
inline void runFor(te::World& w, float seconds, float dt = 1.0f / 60.0f) {
  int frames = int(seconds / dt + 0.5f);
  run(w, frames, dt);
}

}  // namespace testutil
