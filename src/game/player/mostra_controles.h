#pragma once
#include "engine/core/component.h"

namespace te {
class Object;
}

namespace tressidor {

// Shows the on-screen play controls (every image under `objetos` but the
// buttons of their own, such as pause) only to a player who plays by touch,
// and hides them while he lies dead (the cut scenes, the van) and while he
// kneels at the end. The touch buttons answer a finger either way.
class MostraControles : public te::Component {
 public:
  te::Object* objetos = nullptr;

  void update() override;
};

}  // namespace tressidor
