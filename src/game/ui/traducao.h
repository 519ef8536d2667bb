#pragma once
#include <cstdint>

#include "engine/core/component.h"

namespace tressidor {

class Traducao : public te::Component {
 public:
  // Shared game state: one value for the whole run, kept across scene loads.
  static inline int32_t i = 0;
};

}  // namespace tressidor
