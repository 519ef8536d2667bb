#pragma once
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace te {
class Object;
}

namespace tressidor {

// A ladder: shows the climb controls at its foot and top, puts the player on
// it when up (or, at the top, down) is pressed, snaps him onto it, then moves
// him along world y while up or down is held, between the height of its foot
// marker `base` and that of its top stop `posfim`. At the top stop a side
// held steps him off onto the landing on that side; boarding from the top, he
// goes down only once over the ladder's line. On the ladder the player rides
// nothing else: a parent he kept from a ride is dropped.
class Escada : public te::Component {
 public:
  bool escadacima = false;       // climbed upward; nothing runs unless set
  bool escadadireita = false;    // not read
  bool escadaesquerda = false;   // not read
  te::Object* jogador = nullptr;
  te::Object* olhar = nullptr;   // the player's look target
  te::Object* base = nullptr;    // foot marker
  float distanciainicial = 0.5f; // foot radius
  float distanciafinal = 1.0f;   // top radius (around posretorno)
  te::Object* bsobe = nullptr;   // climb controls object
  float fsobe = 2.2f;            // climbing speed
  float normaliza = 0;           // seconds on the ladder
  te::Object* posmeio = nullptr; // snap target from the foot
  te::Object* posfim = nullptr;  // top stop
  te::Object* posretorno = nullptr;  // top marker
  te::Object* posdese = nullptr; // snap target from the top
  bool emcima = false;           // last stood at the top
  te::Vec3 toTarget{0.f};        // snap target's position

  static constexpr float kSnapWindow = 0.3f;
  static constexpr float kSnapRate = 8.0f;
  static constexpr float kTopStop = 0.1f;
  // Boarding from the top, he is over the ladder's line within this in x:
  // only then does down take him down.
  static constexpr float kOverLine = 0.05f;
  // Stepping off at the top: how far to the side, the landing's top from this
  // much over his root to this much under it, his body's radius, the head room
  // he needs there and the height of his root over the floor he stands on.
  static constexpr float kStepOff = 0.8f;
  static constexpr float kStepUp = 0.6f;
  static constexpr float kStepDown = 0.6f;
  static constexpr float kBodyRadius = 0.35f;
  static constexpr float kHeadRoom = 1.8f;
  static constexpr float kStandHeight = 0.1f;

  void start() override;
  void update() override;

 private:
  // Off the ladder onto the floor `side` of it (+1 right, -1 left), or let go
  // where that side is open air; false, and still on it, when a wall or a low
  // ceiling stands there.
  bool stepOff(te::Object& player, float side);
};

// Keeps a ladder object switched off while the player is far from it.
class EscadaGerente : public te::Component {
 public:
  te::Object* jogador = nullptr;
  int32_t dist = 8;                  // activation radius
  te::Object* escadafilho = nullptr; // the ladder object switched on and off

  void start() override;
  void update() override;
};

}  // namespace tressidor
