#pragma once
#include <cstdint>

#include "engine/core/component.h"

namespace tressidor {

class CondMove : public te::Component {
 public:
  // Shared game state: one value for the whole run, kept across scene loads.
  static inline bool condDireita = false;
  static inline bool condEsquerda = false;
  static inline bool movcaixa = false;
};

}  // namespace tressidor
