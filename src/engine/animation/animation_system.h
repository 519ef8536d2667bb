#pragma once
#include <vector>

#include "engine/core/system.h"

namespace te {

class JointFollower;

// Advances every live clip animation and animator by the scaled frame time
// after the frame updates, so the clip requested last in a frame shows; then
// puts joint followers on their joints (again after the late updates).
class AnimationSystem : public System {
 public:
  void afterUpdate(World& w) override;
  void afterLateUpdate(World& w) override;
  void objectsDestroyed(World& w, const std::vector<Object*>& doomed) override;

 private:
  std::vector<JointFollower*> followers_;
};

}  // namespace te
