#pragma once
#include "engine/core/system.h"

namespace te {
// Advances every live clip animation and animator by the scaled frame time
// after the frame updates, so the clip requested last in a frame shows.
class AnimationSystem : public System {
 public:
  void afterUpdate(World& w) override;
};
}  // namespace te
