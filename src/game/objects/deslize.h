#pragma once
#include <cstdint>

#include "engine/core/component.h"

namespace tressidor {

class Deslize : public te::Component {
 public:
  // Shared game state: one value for the whole run, kept across scene loads.
  static inline bool desliza = false;
};

}  // namespace tressidor
