#pragma once
#include <cstdint>

#include "engine/core/component.h"

namespace tressidor {

class Pausa : public te::Component {
 public:
  // Shared game state: one value for the whole run, kept across scene loads.
  static inline bool pausado = false;
  static inline int32_t sorteio = 0;
};

}  // namespace tressidor
