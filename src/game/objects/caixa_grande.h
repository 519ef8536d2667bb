#pragma once
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics.h"

namespace te {
class Object;
}

namespace tressidor {

// A big box the player pushes: reports whether its sides are clear (the push
// sound plays only then) and plays an impact sound when it hits the ground
// or a wall. It never moves the box itself.
class CaixaGrande : public te::Component {
 public:
  bool s = false;              // impact sound playing
  float t = 0;                 // impact sound timer
  te::Object* som = nullptr;   // impact sound
  te::Vec3 fwd{0.f};           // local +x in world space
  te::Vec3 fwe{0.f};           // local -x in world space
  te::RayHit hit;              // last side ray
  float dist = 1.5f;           // side ray length

  static constexpr float kImpactLength = 0.9f;

  // Shared game state: one value for the whole run, kept across scene loads.
  static inline bool ok = false;

  void start() override;
  void update() override;
  void onContactStart(te::Object& other) override;
};

}  // namespace tressidor
