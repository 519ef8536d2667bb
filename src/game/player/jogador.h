#pragma once
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics.h"

namespace te {
class ClipAnimation;
class Object;
class Registry;
class RigidBody;
}  // namespace te

namespace tressidor {

void register_player(te::Registry& r);

// The player character: locomotion in the physics step; facing, idle, ground
// probe, surfaces, jumps, landings, ladders, actions and death in the frame
// update. Sits on the player's root object, which carries the rigid body.
class Jogador : public te::Component {
 public:
  // Shared game state: one value for the whole run, kept across scene loads.
  static inline bool parado = false;
  static inline bool furtivo = false;
  static inline bool pulo = false;
  static inline bool animaqueda = false;
  static inline bool tropica = false;
  static inline int32_t contador = 0;
  static inline float tnochao = 0;
  static inline bool sobe = false;
  static inline bool naescada = false;
  static inline bool para = false;
  static inline float tanimcaixa = 0;
  static inline bool vivo = false;
  static inline bool apertabotao = false;
  static inline int32_t fazeatual = 1;
  static inline bool levantar = false;

  // Instance fields, in the order the level designers see them.
  bool travadoz = true;
  te::Object* boneco = nullptr;
  te::Object* olhar = nullptr;
  float rotacao = 8.1f;
  float vel = 2;
  float taperta = 0;
  float tpulo = 0;
  float tanimaqueda = 0;
  float ttropica = 0;
  float dist = 0.26f;
  te::Vec3 fwd{0.f};
  float velar = 3;
  te::RayHit hit;
  float gravity = 10;
  float jumpHeight = 2;

 private:
  bool grounded = false;

 public:
  bool encosta = false;
  float tsobe = 0;
  float fsobe = 2;
  te::Object* spassos = nullptr;
  te::Object* scorre = nullptr;
  te::Object* stropica = nullptr;
  te::Object* scolide = nullptr;
  te::Object* scolide2 = nullptr;
  te::Object* spassosconcreto = nullptr;
  te::Object* scorreconcreto = nullptr;
  te::Object* stropicaconcreto = nullptr;
  te::Object* scolideconcreto = nullptr;
  te::Object* scolide2concreto = nullptr;
  te::Object* spassosagua = nullptr;
  te::Object* sescada = nullptr;
  te::Object* sempurra = nullptr;
  te::Object* spassosfurtivo = nullptr;
  te::Object* srespiracao = nullptr;
  te::Object* spulo = nullptr;
  te::Object* ssobe = nullptr;
  te::Object* colisorgordo = nullptr;
  te::ClipAnimation* animador = nullptr;
  bool animcaixa = false;
  bool concreto = false;
  float tmorto = 0;
  te::Object* fundomorte = nullptr;
  te::Object* botao = nullptr;
  float tbotao = 0;
  te::Object* fumaca = nullptr;
  te::Object* agua = nullptr;
  bool naagua = false;
  bool parapique = false;
  bool puxacorda = false;
  float tpuxacorda = 0;
  te::Object* botaocorda = nullptr;
  te::Object* cordaobj = nullptr;
  te::Object* scorda = nullptr;
  float tparado = 0;
  float forcanoar = 2;
  bool final1 = false;
  float t3 = 0;

  // The take-off speed of a jump: sqrt(2 * jumpHeight * gravity).
  float CalculateJumpVerticalSpeed() const;

  // Button handlers.
  void Apertabotao();
  void ApertabotaCorda();

  // Set by every contact stay, cleared at the jump impulse.
  bool isGrounded() const { return grounded; }

  void start() override;
  void fixedUpdate() override;
  void update() override;
  void onContactStart(te::Object& other) override;
  void onContactStay(te::Object& other) override;

 private:
  friend void register_player(te::Registry& r);

  te::RigidBody* body() const;
  bool playing(const char* clip) const;
  void fade(const char* clip);
  void setClipSpeed(const char* clip, float speed);
  bool leftInput() const;
  bool rightInput() const;
  bool directionHeld() const;
  void silenceLocomotion();

  // Physics-step parts.
  void walk(float direction, float dt);
  void chooseWalkingClip();

  // Frame-update parts, in the order the frame runs them.
  void face(float dt);
  void idle(float dt);
  void resetStumble();
  void surfaceSounds();
  void surfaceRule(te::Object* steps, te::Object* run, te::Object* stumble);
  void slide(float dt);
  void stealthKeys();
  void jump(float dt);
  void probeGround();
  void applyGroundTag(const std::string& tag, const te::Object* spot);
  void pressButton(float dt);
  void groundContact(float dt);
  void inTheAir();
  void landAndStumble(float dt);
  void climbLedge(float dt);
  void ladder();
  void grabClip(float dt);
  void whileDead();
  void silenceStealth();
  void deadCount(float dt);
  void restart();
  void pullRope(float dt);
};

}  // namespace tressidor
