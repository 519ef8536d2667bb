#pragma once
#include <optional>

#include "engine/animation/animation.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics.h"

namespace te {
class Object;
}

namespace tressidor {

// The human enemy: waits or walks to his spot, chases the player once woken,
// strikes or seizes him at the strike point, and holds a seized player. A
// guard given a noise (`ruido`) goes to look while it sounds and he is not
// chasing, looks on for `espera` seconds after it stops, then walks back to
// his spot (`segue` when he walks, else where he stood at start-up); while he
// is away his watch is only what comes within `mindist` of himself.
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
  te::Object* ruido = nullptr;     // the noise: sounding while active
  te::Object* posruido = nullptr;  // where he goes to look (null: the noise itself)
  float espera = 4;                // seconds he looks on after the noise stops
  float velruido = 2;              // his walk to the noise and back
  bool ouvindo = false;            // run time: gone to look at the noise
  bool volta = false;              // run time: walking back to his spot
  float truido = 0;                // run time: seconds looked since the noise stopped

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

 private:
  // The walk to the noise, the look and the walk back; false when none of it runs.
  bool answerNoise(te::Object& self, te::RigidBody* body, te::ClipAnimation* clips, float dt);
  // Walks toward `target` at his own height; true once within the arrival radius.
  bool walkTo(te::Object& self, te::RigidBody* body, te::ClipAnimation* clips, te::Vec3 target, float dt);

  te::Vec3 casa_{0.f};   // where he stood at start-up
  te::Vec3 frente_{0.f}; // the way he faced then
};

}  // namespace tressidor
