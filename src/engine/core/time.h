#pragma once
#include <cstdint>

namespace te {

// Time as the components see it.
struct Time {
  static constexpr float kFixedInterval = 0.02f;
  static constexpr float kMaxFrameDt = 1.0f / 3.0f;

  float timeScale = 1.0f;
  float fixedInterval = kFixedInterval;
  float unscaledDt = 0;    // this frame's real seconds (capped)
  float frameDt = 0;       // this frame's scaled seconds
  double sinceStart = 0;   // scaled seconds since launch
  double unscaledSinceStart = 0;
  uint64_t frame = 0;
  bool inFixedStep = false;

  // The elapsed seconds of the current callback: the fixed interval in a
  // physics step, the scaled frame time otherwise.
  float delta() const { return inFixedStep ? fixedInterval : frameDt; }
};

}  // namespace te
