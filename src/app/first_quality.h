#pragma once
// The first windowed launch, with no graphics quality stored, chooses one from
// a short measurement of the machine: a few frames of the first stage drawn at
// "beautiful" are timed, and the level is stored as the settings menu stores it.
#include <vector>

namespace te {
class World;
}

namespace tressidor {

class FirstLaunchQuality {
 public:
  static constexpr int kSettle = 20;     // stage frames let pass first
  static constexpr int kMeasured = 45;   // stage frames timed
  static constexpr float kBudget = 1.f / 45;  // the median frame's work that keeps "beautiful"

  // Measures only when `wanted` (a windowed launch with nothing stored and no
  // --quality, script or fixed frame time): until then it never touches the world.
  explicit FirstLaunchQuality(bool wanted) : active_(wanted) {}
  bool active() const { return active_; }
  // After each frame: the seconds the game and the renderer worked on it.
  // Draws at "beautiful" while measuring; at the end stores and applies the level.
  void frame(te::World& w, float workSeconds);
  // The level a median frame time gives: 1 "beautiful" within the budget, else 0.
  static int levelFor(std::vector<float> frameTimes);

 private:
  bool active_;
  int stageFrames_ = 0;
  std::vector<float> times_;
};

}  // namespace tressidor
