#pragma once
// The bounds of a sound recipe, which its parser enforces and its synthesis
// relies on.

namespace te::recipe_limits {

constexpr int kMaxLayers = 32;
constexpr int kMaxEvents = 4000;
constexpr float kMaxSeconds = 30;

}  // namespace te::recipe_limits
