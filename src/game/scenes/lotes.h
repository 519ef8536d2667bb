#pragma once
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace te {
class Object;
}

namespace tressidor {

// Keeps only the city blocks near the player switched on. Three lot markers
// along the street each switch the three blocks to their own row; a later
// marker within reach overrides an earlier one in the same frame, and with
// no marker within reach the blocks keep their last state.
class GerenteLotes : public te::Component {
 public:
  te::Object* jogador = nullptr;
  int32_t dist = 50;  // reach of a lot marker
  te::Object* lote1 = nullptr;
  te::Object* lote2 = nullptr;  // not read
  te::Object* lote3 = nullptr;
  te::Object* lote4 = nullptr;  // not read
  te::Object* lote5 = nullptr;  // not read
  te::Object* lote6 = nullptr;
  te::Object* lote7 = nullptr;  // not read
  te::Object* lote8 = nullptr;  // not read
  te::Object* objlote1 = nullptr;  // objlote1..8: not read
  te::Object* objlote2 = nullptr;
  te::Object* objlote3 = nullptr;
  te::Object* objlote4 = nullptr;
  te::Object* objlote5 = nullptr;
  te::Object* objlote6 = nullptr;
  te::Object* objlote7 = nullptr;
  te::Object* objlote8 = nullptr;
  te::Object* quarteirao1 = nullptr;
  te::Object* quarteirao2 = nullptr;
  te::Object* quarteirao3 = nullptr;

  void update() override;
};

// Switches the camera rig between the close framing and the wide one: wide
// while the player is within `dist` of this component's object. It writes the
// rig's local position every frame, so it alone places the rig.
class DistaciaCamera : public te::Component {
 public:
  te::Object* jogador = nullptr;
  int32_t dist = 6;
  te::Object* camerasegue = nullptr;  // the rig; only its local position is written

  static inline const te::Vec3 kClose{0.49f, 2.85f, -5.19f};
  static inline const te::Vec3 kWide{0.49f, 5.35f, -7.86f};

  void update() override;
};

}  // namespace tressidor
