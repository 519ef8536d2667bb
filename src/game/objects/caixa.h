#pragma once
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace te {
class Object;
class BoxCollider;
}  // namespace te

namespace tressidor {

// A small box the player can carry. Loose, it is an ordinary rigid body kept
// on the lane; grabbed, it glides into the player's hand and rides there
// until the grab ends. A launched box (`lancada`) is also drawn into a
// suction transport at `segue1` and blown out at `segue2`. Only the box that
// went through its own transport's intake is blown; `Caixa.ok` says that some
// box of the scene is being blown.
class Caixa : public te::Component {
 public:
  te::Object* jogador = nullptr;
  float distanciainicial = 0.9f;  // attach reach
  bool ir = false;                // gliding to the hand
  te::Vec3 toTarget{0.f};         // the hand's world position
  te::Object* mao = nullptr;      // the player's hand
  float tempo = 0;                // seconds since this box was taken
  te::Object* som = nullptr;      // impact sound
  bool s = false;                 // impact sound playing
  float t = 0;                    // impact sound timer
  te::BoxCollider* colisor = nullptr;  // the collider that shrinks while carried
  bool lancada = false;           // takes part in the suction transport
  te::Object* segue1 = nullptr;   // intake point
  te::Object* segue2 = nullptr;   // outlet point
  te::Object* sugada1 = nullptr;  // intake effect
  te::Object* sugada2 = nullptr;  // outlet effect
  float t2 = 0;                   // blow timer

  static constexpr float kAttachDelay = 0.3f;   // of Jogador.tanimcaixa
  static constexpr float kGlideRate = 7.0f;
  static constexpr float kGlideWindow = 0.3f;
  static constexpr float kParentFrom = 0.2f;
  static constexpr float kSettled = 0.5f;
  static constexpr float kImpactLength = 0.2f;
  static constexpr float kIntakeRadius = 1.4f;
  static constexpr float kPassageRadius = 0.2f;
  static constexpr float kBlowX = 20.0f;
  static constexpr float kBlowY = 5.0f;
  static constexpr float kBlowLength = 0.3f;

  // Shared game state: one value for the whole run, kept across scene loads.
  static inline bool ok = false;

  void start() override;
  void fixedUpdate() override;
  void update() override;
  void lateUpdate() override;
  void onContactStart(te::Object& other) override;
  void onContactEnd(te::Object& other) override;

  // This box is being blown out of its transport's outlet.
  bool blown() const { return blown_; }

 private:
  bool blown_ = false;
};

}  // namespace tressidor
