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
// In a run that draws nothing (headless: `Application::drawn` off), only
// the joints joint followers follow are posed, each with its parents: every
// rig's clips still advance, start and end as ever, and the rest of the
// poses, which nothing reads, are left as they were. A follower should come
// with its rig (one added later, or set to another joint, reads its joint's
// pose only once the clips have blended it in again).
class AnimationSystem : public System {
 public:
  void afterUpdate(World& w) override;
  void afterLateUpdate(World& w) override;
  void objectsDestroyed(World& w, const std::vector<Object*>& doomed) override;

 private:
  std::vector<JointFollower*> followers_;
  struct Followed {
    const Component* animation = nullptr;
    std::vector<char> joints;  // per joint of its rig: followed, or a parent of one
  };
  std::vector<Followed> followed_;  // the rigs followers follow this frame (scratch, reused)
};

}  // namespace te
