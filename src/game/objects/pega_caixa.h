#pragma once
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics.h"

namespace te {
class Object;
}

namespace tressidor {

// The player's grab probe: shows the grab button in front of a box, reports
// whether anything is within reach, decides whether a held grab may be let
// go, and switches on the carried-box collider shortly into a grab.
class PegaCaixa : public te::Component {
 public:
  te::Vec3 fwd{0.f};                 // probe direction: alvo's +x in world space
  te::Object* alvo = nullptr;        // probe origin marker
  te::RayHit hit;                    // last probe result
  float dist = 0.2f;                 // reach
  float distfurtivo = 5.2f;          // not read
  te::Object* objpega = nullptr;     // the on-screen grab button
  te::Object* colisorcaixa = nullptr;  // collider standing for the carried box
  float tempo = 0;                   // seconds since the current grab began
  te::Object* posmao = nullptr;      // not read
  te::Object* osso = nullptr;        // not read
  te::Object* blockcaixa = nullptr;  // first release-test marker
  te::Object* lado = nullptr;        // second release-test marker
  float distblock = 0.7f;            // release distance

  static constexpr float kColliderDelay = 0.4f;

  // Shared game state: one value for the whole run, kept across scene loads.
  static inline bool pega = false;
  static inline int32_t ncaixa = 0;
  static inline bool ok = false;
  static inline bool raio = false;

  void start() override;
  void update() override;

  // Button handlers: grabbing and letting go go through `pega` alone.
  void Pegar() {}
  void Soltar() {}
};

}  // namespace tressidor
