#pragma once

#include "engine/core/component.h"

namespace te {
class Object;
}

namespace tressidor {

// The truck cut scene: once the truck has come within `dist` of this
// object, its shadow shows after 1.4 s and stage 3 is loaded after 7.6 s,
// even if the truck moves away again. The pause button stays hidden.
class Cena2 : public te::Component {
 public:
  static constexpr float kShadowAfter = 1.4f;
  static constexpr float kStage3After = 7.6f;

  te::Object* caminhao = nullptr;
  float dist = 2.5f;
  te::Object* sombra = nullptr;
  bool fim = false;
  te::Object* bpausa = nullptr;
  float tempo = 0;

  void start() override;
  void update() override;
};

}  // namespace tressidor
