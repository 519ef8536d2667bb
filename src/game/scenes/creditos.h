#pragma once

#include "engine/core/component.h"

namespace tressidor {

// The last scene's way out: Escape, or the exit button's handler, quits.
class Creditos : public te::Component {
 public:
  void update() override;
  void Sair();  // button handler
};

}  // namespace tressidor
