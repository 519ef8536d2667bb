#pragma once
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics.h"

namespace te {
class Object;
}

namespace tressidor {

// Wall probes beside the player: a wall ahead forbids moving that way, a
// movable box ahead turns walking into pushing. The flags are latches that
// only a ray hitting nothing releases.
class CondMove : public te::Component {
 public:
  // Shared game state: one value for the whole run, kept across scene loads.
  static inline bool condDireita = false;
  static inline bool condEsquerda = false;
  static inline bool movcaixa = false;

  te::Object* direita = nullptr;
  te::Object* esquerda = nullptr;
  te::Vec3 fwd{0.f};
  te::Vec3 fwe{0.f};
  te::RayHit hit;
  int32_t contador = 0;
  float dist = 1.5f;
  bool t = false;

  void start() override;
  void update() override;
};

}  // namespace tressidor
