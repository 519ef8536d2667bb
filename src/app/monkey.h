#pragma once
// The monkey: seeded random play through the real input chain (keys held and
// released, touches and clicks anywhere and on the on-screen buttons, deaths,
// scene changes), with checks after every frame that nothing has gone
// non-finite and that the living player is still in the world.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/core/input_state.h"

namespace te {
class World;
}

namespace tressidor {

struct MonkeySettings {
  uint64_t seed = 1;
  std::vector<std::string> scenes;  // scenes it may change to; none: it stays
  double sceneChangeEvery = 120;    // mean seconds between scene changes
  double deathEvery = 150;          // mean seconds between deaths it causes
  double keyHold = 0.6;             // mean seconds a key is held
  double fingerHold = 0.8;          // mean seconds a finger stays down
  double runEvery = 15;             // mean seconds between long runs one way
  double runLength = 8;             // mean seconds of such a run
};

// Where a scene's solid colliders are: the player is out of the world when
// he is below them by more than `kFallMargin` or off their ends.
struct WorldBounds {
  te::Vec3 lo{0.f}, hi{0.f};
  bool any = false;
  static constexpr float kFallMargin = 30.f;
  static constexpr float kEndMargin = 30.f;
  static constexpr float kLaneMargin = 2.f;  // the player lives at z = 0
};
WorldBounds solidBounds(te::World& w);

class Monkey : public te::InputBackend {
 public:
  Monkey(te::World& world, MonkeySettings settings);

  // Random input for the frame; deaths and scene requests happen here too.
  void poll(te::InputState& state, double time, uint64_t frame) override;

  // After a frame: what is wrong with the world, or empty.
  std::string check();

  long deaths() const { return deaths_; }
  long deathsCaused() const { return deathsCaused_; }
  long sceneChanges() const { return sceneChanges_; }
  long taps() const { return taps_; }
  // How far along the lane the living player got.
  float lowestX() const { return lowX_; }
  float highestX() const { return highX_; }

 private:
  bool chance(double meanSeconds, double dt);
  te::Vec2 somewhere(const te::InputState& s);
  te::Vec2 onSomethingToTouch(const te::InputState& s);

  te::World& world_;
  MonkeySettings settings_;
  std::mt19937_64 rng_;
  double lastTime_ = 0;
  bool held_[int(te::Key::Count)] = {};
  struct Finger {
    int id;
    te::Vec2 at;
    double until;
  };
  std::vector<Finger> fingers_;
  int nextFinger_ = 1;
  bool clickUp_ = false;
  te::Vec2 clickAt_{0.f};
  int seenLoads_ = -1;
  WorldBounds bounds_;
  bool wasAlive_ = false;
  double runUntil_ = -1;
  te::Key runKey_ = te::Key::D;
  float lowX_ = 1e30f, highX_ = -1e30f;
  long deaths_ = 0, deathsCaused_ = 0, sceneChanges_ = 0, taps_ = 0;
};

}  // namespace tressidor
