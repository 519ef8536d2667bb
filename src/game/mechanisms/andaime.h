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
//
// A scaffold given its own plates (`placa1` x, `placa2` up, `placa3` z) runs
// on its own flags and timers instead of the class-level ones, so a scene may
// hold more than one: each plate is pressed while a box ("caixa",
// "caixamov") or the player stands on it (rays of `dist` up from its centre
// and 0.45 to either side), and a pressed plate holds its own axis out (its
// run timer stays at 0); released, the axis finishes its run and drives back.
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
  // This scaffold's own plates; none set: the class-level flags drive it.
  te::Object* placa1 = nullptr;  // x
  te::Object* placa2 = nullptr;  // up
  te::Object* placa3 = nullptr;  // z
  float dist = 0.5f;             // each plate's probe rays
  static constexpr float kSwingOut = 0.33f;  // seconds from setting off to the strike
  static constexpr float kSwingBack = 0.6f;  // seconds back to its place

  void start() override;
  void update() override;

  // True when this scaffold has plates of its own.
  bool ownPlates() const { return placa1 || placa2 || placa3; }
  // Whether one of its own plates is pressed now (0 x, 1 up, 2 z), as the
  // last frame found it.
  bool pressed(int plate) const { return pressed_[plate]; }

 private:
  // The flags and timers an update drives: the class-level ones, or this
  // scaffold's own.
  struct Axes {
    bool& cima;
    bool& posx;
    bool& posz;
    float& t1;
    float& t2;
    float& t3;
  };
  Axes axes();
  void pressPlates(Axes a);
  void impact();
  void runEnds(Axes a);
  void zAxis(Axes a, float dt);
  void xAxis(Axes a, float dt);
  void upAxis(Axes a, float dt);
  void swing(float dt);
  void burst();
  te::Vec3 nearestOfConcrete() const;

  enum class Swing { Waiting, Out, Back, Done } swing_ = Swing::Waiting;
  te::Vec3 swingFrom_{0.f};  // the ball's local place when it set off
  te::Vec3 swingHit_{0.f};   // and where it struck
  float swingT_ = 0;
  // This scaffold's own axes (used only with its own plates).
  bool cima_ = false, posx_ = false, posz_ = false;
  float t1_ = 0, t2_ = 0, t3_ = 0;
  bool pressed_[3] = {false, false, false};
};

}  // namespace tressidor
