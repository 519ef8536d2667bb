#pragma once
#include <vector>

#include "engine/core/system.h"

namespace te {

class Component;
class JointFollower;

// Advances every live clip animation and animator by the scaled frame time
// after the frame updates, so the clip requested last in a frame shows; then
// puts joint followers on their joints (again after the late updates).
//
// In a run that draws nothing (headless: `Application::drawn` off), only the rigs a joint follower
// follows are posed: the others' clips still advance, start and end as ever,
// and their poses, which nothing reads, are left as they were. A follower
// should come with its rig (a follower added later to a rig left unposed
// reads its pose only once the clips have blended it in again).
class AnimationSystem : public System {
 public:
  void afterUpdate(World& w) override;
  void afterLateUpdate(World& w) override;
  void objectsDestroyed(World& w, const std::vector<Object*>& doomed) override;

 private:
  std::vector<JointFollower*> followers_;
  std::vector<const Component*> followed_;  // the rigs of every follower (scratch)
};

}  // namespace te
