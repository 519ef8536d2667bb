#pragma once
#include <optional>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics.h"

namespace te {
class Object;
}

namespace tressidor {

// The human enemy: waits or walks to his spot, chases the player once woken,
// strikes or seizes him at the strike point, and holds a seized player.
class IaHumano : public te::Component {
 public:
  te::Object* jogador = nullptr;
  float dist = 3;  // not read by the human
  bool passivo = true;
  float rotacao = 5;
  float vel = 4.5f;
  float mindist = 4;
  float distpega = 0.5f;
  bool deitado = false;
  te::Object* ativa = nullptr;
  te::Vec3 fwd{0.f};
  std::optional<te::RayHit> hit;
  float distancia = 4.5f;
  bool para = false;
  te::Object* scorre = nullptr;
  te::Object* sataque = nullptr;
  te::Object* scabeca = nullptr;
  bool ataque = false;
  float tataque = 0;
  te::Object* posacerto = nullptr;
  te::Object* filho = nullptr;
  te::Object* segue = nullptr;
  bool transitavel = false;
  bool pegavel = false;

  static constexpr float kArrival = 0.4f;
  static constexpr float kWalkSpeed = 2.0f;
  static constexpr float kKillMoment = 0.5f;
  static constexpr float kKillReach = 1.5f;
  static constexpr float kStrikeLength = 1.0f;
  static constexpr float kPullReach = 1.0f;
  static constexpr float kPullRate = 3.0f;
  static constexpr float kCrouchReach = 3.0f;

  void start() override;
  void fixedUpdate() override;
};

}  // namespace tressidor
