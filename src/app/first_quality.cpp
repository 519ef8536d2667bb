/*
 * Times stage frames drawn at quality 1 until it has enough of them, then stores and applies the
 * level their median earns and goes inactive.
 */
#include "app/first_quality.h"

#include <algorithm>

#include "engine/core/preferences.h"
#include "engine/core/world.h"
#include "game/progress/keys.h"

namespace tressidor {

int FirstLaunchQuality::levelFor(std::vector<float> t) {
  if (t.empty()) return 0;
  std::nth_element(t.begin(), t.begin() + t.size() / 2, t.end());
  return t[t.size() / 2] <= kBudget ? 1 : 0;
}

void FirstLaunchQuality::frame(te::World& w, float workSeconds) {
  if (!active_) return;
  const std::string& scene = w.scenes().currentName();
  if (scene != "1" && scene != "3") return;  // the intro and the menus say little of a stage's cost
  w.app().qualityOption = 1;
  // Only stage frames count: the first 20 are dropped, 21 to 65 are timed, and the 65th decides.
  if (++stageFrames_ <= kSettle) return;
  times_.push_back(workSeconds);
  if (int(times_.size()) < kMeasured) return;
  const int level = levelFor(times_);
  w.prefs().setInt(keys::kHighGraphics, level);
  w.app().qualityOption = level;
  active_ = false;
}

}  // namespace tressidor
