#pragma once
#include <cstdint>

#include "engine/core/component.h"

namespace tressidor {

class Faze3 : public te::Component {
 public:
  // Shared game state: one value for the whole run, kept across scene loads.
  static inline bool ajoelhar = false;
  static inline bool engatinhar = false;
};

}  // namespace tressidor
