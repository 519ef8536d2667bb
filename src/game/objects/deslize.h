#pragma once
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics.h"

namespace tressidor {

// A slide zone: once its upward ray sees the player, the player slides until
// the zone's timer reaches `max`.
class Deslize : public te::Component {
 public:
  te::Vec3 fwd{0.f};     // local +y in world space
  te::RayHit hit;        // last ray
  float dist = 1.5f;     // ray length
  float tdesliza = 0;    // this zone's slide timer
  float max = 3.2f;      // slide length in seconds

  // Shared game state: one value for the whole run, kept across scene loads.
  static inline bool desliza = false;

  void start() override;
  void update() override;
};

}  // namespace tressidor
