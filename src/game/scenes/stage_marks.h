#pragma once

#include "engine/core/component.h"

namespace tressidor {

// Marks scene "1" as stage 1: a death there restarts scene "1".
class Faze1 : public te::Component {
 public:
  void start() override;
};

// Kept for the scene data of the cut scene; it does nothing.
class Faze2 : public te::Component {};

// The end of stage 3: while its object is active, the credits are loaded.
class Fim : public te::Component {
 public:
  void update() override;
};

}  // namespace tressidor
