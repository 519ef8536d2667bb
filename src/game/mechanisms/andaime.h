#pragma once
#include <cstdint>

#include "engine/core/component.h"

namespace tressidor {

class Andaime : public te::Component {
 public:
  // Shared game state: one value for the whole run, kept across scene loads.
  static inline bool cima = false;
  static inline bool posx = false;
  static inline bool posz = false;
  static inline float t1 = 0;
  static inline float t2 = 0;
  static inline float t3 = 0;
};

}  // namespace tressidor
