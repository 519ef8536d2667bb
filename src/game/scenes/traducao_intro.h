#pragma once
#include <cstdint>

#include "engine/core/component.h"

namespace te {
class TextLabel;
}

namespace tressidor {

// The intro's three hint lines, in Portuguese on a Portuguese device and in
// English otherwise. The labels keep the names of the pause menu's first three.
class TraducaoIntro : public te::Component {
 public:
  te::TextLabel* pausado = nullptr;
  te::TextLabel* continuar = nullptr;
  te::TextLabel* reiniciar = nullptr;
  int32_t i = 0;  // 0 English, otherwise Portuguese

  void start() override;
  void update() override;
};

}  // namespace tressidor
