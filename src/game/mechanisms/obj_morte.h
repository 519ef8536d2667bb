#pragma once
#include <cstdint>

#include "engine/core/component.h"

namespace te {
class Object;
}

namespace tressidor {

// Kills the player who comes within `dist` (whole units) of this object.
class ObjMorte : public te::Component {
 public:
  te::Object* jogador = nullptr;
  int32_t dist = 2;

  void update() override;
};

// Adds a whole second per frame to the player's air time while he is within
// `dist` of this object, so that he lands as from a long fall.
class AumentaDist : public te::Component {
 public:
  te::Object* jogador = nullptr;
  float dist = 0;

  void update() override;
};

}  // namespace tressidor
