#pragma once
#include <cstdint>

#include "engine/core/component.h"

namespace tressidor {

class PegaCaixa : public te::Component {
 public:
  // Shared game state: one value for the whole run, kept across scene loads.
  static inline bool pega = false;
  static inline int32_t ncaixa = 0;
  static inline bool ok = false;
  static inline bool raio = false;
};

}  // namespace tressidor
