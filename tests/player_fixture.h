#pragma once
// A small world with a ground strip and the real Player prefab, input set by
// hand, for the player's tests.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/animation/animation.h"
#include "engine/core/input_state.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/platform/preferences.h"
#include "game/player/jogador.h"
#include "support.h"

namespace playertest {

// Input for the next frames: keys held until released, presses for one frame.
class ManualInput : public te::InputBackend {
 public:
  std::set<te::Key> held;
  std::set<te::Key> pressOnce;
  std::vector<te::Touch> touches;
  te::Vec2 pointer{-1000.f, -1000.f};
  float screenWidth = 1280, screenHeight = 720;
  void poll(te::InputState& s, double, uint64_t) override {
    for (int k = 0; k < int(te::Key::Count); ++k) s.held[k] = held.count(te::Key(k)) > 0;
    for (te::Key k : pressOnce) {
      s.pressed[int(k)] = true;
      s.held[int(k)] = true;
    }
    pressOnce.clear();
    s.touches = touches;
    s.pointer = pointer;
    s.screenWidth = screenWidth;
    s.screenHeight = screenHeight;
  }
};

// True once ray casts see colliders (the physics world is the real one).
inline bool physicsReady() {
  auto w = testutil::makeWorld();
  te::Object& box = w->create("box");
  box.add<te::BoxCollider>();
  w->frame(1.0f / 60);
  auto* p = w->system<te::PhysicsWorld>();
  return p && p->raycast(te::Vec3(0, 5, 0), te::Vec3(0, -1, 0), 10).has_value();
}

#define REQUIRE_PHYSICS()                                                   \
  do {                                                                      \
    if (!::playertest::physicsReady()) GTEST_SKIP() << "needs ray casts"; \
  } while (0)

// Ground top at y 0 from x -100 to 100, tagged `tag`, and the player standing on it.
inline std::string groundScene(const std::string& tag = "chao", const std::string& extra = "") {
  return R"({"objects": [
    {"name": "Chao", "tag": ")" + tag + R"(", "position": [0, -0.25, 0],
     "components": [{"type": "BoxCollider", "size": [200, 0.5, 4]}]},
    {"prefab": "Player", "name": "Player", "position": [0, 0.1, 0]})" +
         extra + "]}";
}

struct PlayerWorld {
  std::unique_ptr<te::World> world = testutil::makeWorld();
  te::MemoryPreferences prefs;
  ManualInput in;
  te::Object* root = nullptr;
  tressidor::Jogador* jog = nullptr;
  te::ClipAnimation* anim = nullptr;
  te::RigidBody* body = nullptr;

  explicit PlayerWorld(const std::string& scene = groundScene()) {
    world->setPreferences(&prefs);
    world->setInputBackend(&in);
    testutil::loadText(*world, scene, "fixture");
    bind();
  }
  void bind() {
    // By name: a fixture's ground may carry the player's own tag.
    root = world->find("Player");
    if (!root || !root->get<tressidor::Jogador>()) root = world->findWithTag("jogador");
    jog = root ? root->get<tressidor::Jogador>() : nullptr;
    anim = jog ? jog->animador : nullptr;
    body = root ? root->get<te::RigidBody>() : nullptr;
  }
  te::Object* part(const std::string& path) const { return root ? root->findDescendant(path) : nullptr; }
  bool sound(const std::string& name) const { return te::isActive(part("sons/" + name)); }
  void frames(int n) { testutil::run(*world, n); }
  void seconds(float s) { testutil::runFor(*world, s); }
  // Lets the player come to rest on the ground.
  void settle() { frames(30); }
  bool playing(const char* clip) const { return anim && anim->isPlaying(clip); }
  // The world's gravity, downward, in units per second squared.
  float gravity() const { return -world->system<te::PhysicsWorld>()->gravity().y; }
};

}  // namespace playertest

namespace playertest {

// Calls the player's physics step or frame update once, outside a frame, with
// the fixed interval or a 1/60 s frame, and the input given.
struct Direct : PlayerWorld {
  using PlayerWorld::PlayerWorld;
  Direct() { world->runPendingStarts(); }
  explicit Direct(const std::string& scene) : PlayerWorld(scene) { world->runPendingStarts(); }
  void hold(te::Key k, bool on = true) { world->input().held[int(k)] = on; }
  void press(te::Key k) {
    world->input().pressed[int(k)] = true;
    world->input().held[int(k)] = true;
  }
  void physicsStep() {
    te::Time& t = world->time();
    t.inFixedStep = true;
    jog->fixedUpdate();
    t.inFixedStep = false;
  }
  void frameUpdate(float dt = 1.0f / 60) {
    te::Time& t = world->time();
    t.frameDt = dt;
    jog->update();
    world->input().beginFrame();
  }
  float olharX() const { return jog->olhar->localPosition().x; }
};

}  // namespace playertest
