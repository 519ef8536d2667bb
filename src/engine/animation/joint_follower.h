#pragma once
#include <string>

#include "engine/animation/clip_animation.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace te {

// Keeps its object on a joint of a ClipAnimation's current pose (the player's
// hand object follows the hand joint, and what it carries rides along).
class JointFollower : public Component {
 public:
  ClipAnimation* animation = nullptr;
  std::string joint = "hand_r";
  Vec3 offset{0.f};           // in the joint's frame
  bool followRotation = true;

  // Puts the object on the joint now (the animation system calls it after
  // the clips have advanced, and again after the late updates).
  void follow();
  void start() override { follow(); }
};

}  // namespace te
