#pragma once
#include <cstdint>

#include "engine/core/component.h"

namespace tressidor {

class TouchScript : public te::Component {
 public:
  // Shared game state: one value for the whole run, kept across scene loads.
  static inline bool esquerda = false;
  static inline bool direita = false;
  static inline bool bpulo = false;
  static inline bool bsobe = false;
  static inline bool bdesce = false;
};

}  // namespace tressidor
