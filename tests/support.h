#pragma once
// Small fixtures shared by the tests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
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

// Scene text of one object, "X", holding one component given as JSON.
inline std::string oneComponentScene(const std::string& component) {
  return R"({"objects": [{"name": "X", "components": [)" + component + "]}]}";
}

// Expects the scene text refused by the loader with an error naming the field at fault.
inline void expectFieldRefused(te::World& w, const std::string& text) {
  std::string error;
  te::SceneSource src{"bad", "<bad>", text, 0};
  EXPECT_FALSE(w.loadSceneNow(src, error)) << text;
  EXPECT_NE(error.find("field"), std::string::npos) << error;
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

// A small world and a "Player" object moved by hand: the base of the
// fixtures of components that watch where the player stands.
struct PlayerWorld : ::testing::Test {
  std::unique_ptr<te::World> w = makeWorld();
  te::Object& player = w->create("Player");
  float dt = 1.0f / 60.0f;  // the frame `at` runs

  // Puts the player at (x, y) on the lane and runs one frame.
  void at(float x, float y = 0) {
    player.setPosition({x, y, 0});
    w->frame(dt);
  }
};

// Which of `objects` are active, by their place in the list: "1-3" when the
// first and the third are.
inline std::string activeDigits(std::initializer_list<const te::Object*> objects) {
  std::string s;
  int n = 0;
  for (const te::Object* o : objects) {
    ++n;
    s += o->activeSelf() ? char('0' + n) : '-';
  }
  return s;
}

}  // namespace testutil
