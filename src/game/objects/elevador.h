#pragma once
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics.h"

namespace te {
class Object;
}

namespace tressidor {

// Sits on a rider: standing on a surface tagged "elevador" makes the rider a
// child of the elevator floor `chao`; standing on "sai" or "chaoconcreto"
// sets it free again. With `qualquer` the rider rides whichever floor tagged
// "elevador" it stands on (a stage with more than one elevator), not `chao`.
class Elevador : public te::Component {
 public:
  te::Object* chao = nullptr;  // the floor the rider rides on
  float dist = 0.5f;           // downward ray length
  te::Vec3 fwd{0.f};           // local -y in world space
  te::RayHit hit;              // last ray
  bool qualquer = false;       // ride the floor underfoot instead of `chao`

  void update() override;
};

}  // namespace tressidor
