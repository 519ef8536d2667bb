#pragma once
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics.h"

namespace te {
class Object;
}

namespace tressidor {

// Lets the player climb onto a ledge: standing just above the support,
// against something ahead and holding jump, he is carried in two glides
// (toward obj1, then toward obj4) and set down near obj3.
class SuporteSubir : public te::Component {
 public:
  te::Object* jogador = nullptr;
  float distancia = 0.2f;      // not read
  float distanciaini = 0.4f;   // not read
  te::Object* obj1 = nullptr;  // first waypoint
  te::Object* obj2 = nullptr;  // phase-switch probe origin
  te::Object* obj3 = nullptr;  // end probe origin, last nudge target
  te::Object* obj4 = nullptr;  // second waypoint
  float vel = 0.5f;            // glide rate
  bool parte1 = false;
  bool parte2 = false;
  te::Vec3 fwu{0.f};           // local +y in world space: trigger ray
  te::Vec3 fwe{0.f};           // local -x in world space: both probes
  te::RayHit hit;              // last ray
  float dist1 = 0.1f;          // trigger ray length
  float dist2 = 0.3f;          // probe length
  float t = 0;                 // end timer

  static constexpr float kRatePhase1 = 1.1f;
  static constexpr float kRatePhase2 = 1.5f;
  static constexpr float kNudgeRate = 2.0f;
  static constexpr float kEndBound = 0.2f;

  // Shared game state: one value for the whole run, kept across scene loads.
  static inline bool fim = false;
  static inline bool condicao = false;

  void start() override;
  void update() override;
};

}  // namespace tressidor
