#pragma once
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics.h"

namespace te {
class Object;
}

namespace tressidor {

// A pressure plate that opens a gate while the player or a box stands on it,
// and, where `cachorro` is set, the dog too (heavy enough for that plate).
// The plate is the component's own object; `add1` and `add2` are further
// probe points. `s` plays while the gate moves.
class Ativador : public te::Component {
 public:
  te::Object* jogador = nullptr;  // not read
  float dist = 0.5f;              // length of each probe ray
  te::Object* portao = nullptr;   // the gate
  te::Vec3 fwd{0.f};              // the plate's up axis, refreshed every frame
  te::RayHit hit;                 // the last probe ray
  bool ok = false;                // pressed
  te::Object* add1 = nullptr;
  te::Object* add2 = nullptr;
  te::Object* s = nullptr;        // gate sound
  bool cachorro = false;          // the dog's weight presses it as well

  void start() override;
  void update() override;
};

// Two plates that open one tall gate only while both are pressed. The first
// plate is the component's own object (probe points `add1`, `add2`), the
// second `caixa2` (probe points `add3`, `add4`).
class Ativador2 : public te::Component {
 public:
  te::Object* jogador = nullptr;  // not read
  te::Object* caixa2 = nullptr;   // the second plate
  float dist = 0.5f;
  te::Object* portao = nullptr;
  te::Vec3 fwd{0.f};              // the first plate's up axis: both plates probe along it
  te::RayHit hit;
  bool ok = false;                // first plate pressed
  bool ok2 = false;               // second plate pressed
  te::Object* add1 = nullptr;
  te::Object* add2 = nullptr;
  te::Object* add3 = nullptr;
  te::Object* add4 = nullptr;
  te::Object* s = nullptr;

  void start() override;
  void update() override;
};

}  // namespace tressidor
