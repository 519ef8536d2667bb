#pragma once
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace te {
class Object;
class Animator;
}  // namespace te

namespace tressidor {

// A scaffold driven along three axes by three floor plates: the player's
// ground probe sets an axis flag on "Placa1" (x), "Placa2" (up) or "Placa3"
// (z); each axis runs for a fixed time with its light on and its motor
// sound playing, then drives back to rest. When the ball comes within 6 of
// the concrete target the animator starts and the breaking sound plays. The
// scaffold that moves is the component's own object.
class Andaime : public te::Component {
 public:
  // Shared game state: one value for the whole run, kept across scene loads.
  static inline bool cima = false;  // up axis running (timer t3, 7 s)
  static inline bool posx = false;  // x axis running (timer t2, 3 s)
  static inline bool posz = false;  // z axis running (timer t1, 7 s)
  static inline float t1 = 0;
  static inline float t2 = 0;
  static inline float t3 = 0;

  te::Animator* anim = nullptr;
  te::Object* esfera = nullptr;    // the ball
  te::Object* concreto = nullptr;  // the target
  te::Object* smove1 = nullptr;    // z motor
  te::Object* smove2 = nullptr;    // x motor
  te::Object* smove3 = nullptr;    // up motor
  te::Object* squebra = nullptr;   // breaking sound
  te::Object* luz1 = nullptr;      // x light
  te::Object* luz2 = nullptr;      // up light
  te::Object* luz3 = nullptr;      // z light
  // The burst: once the ball is within reach it swings into the concrete (in
  // `kSwingOut`, however far it has to go), and
  // the concrete gives way to `escombros` (and `squebra` plays) in the frame
  // the ball's surface (radius `raio`) touches it; then it swings back.
  te::Object* escombros = nullptr;
  float raio = 0.45f;
  static constexpr float kSwingOut = 0.33f;  // seconds from setting off to the strike
  static constexpr float kSwingBack = 0.6f;  // seconds back to its place

  void start() override;
  void update() override;

 private:
  void impact();
  void runEnds();
  void zAxis(float dt);
  void xAxis(float dt);
  void upAxis(float dt);
  void swing(float dt);
  void burst();
  te::Vec3 nearestOfConcrete() const;

  enum class Swing { Waiting, Out, Back, Done } swing_ = Swing::Waiting;
  te::Vec3 swingFrom_{0.f};  // the ball's local place when it set off
  te::Vec3 swingHit_{0.f};   // and where it struck
  float swingT_ = 0;
};

}  // namespace tressidor
