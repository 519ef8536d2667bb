/*
 * Moves a follower's object to its joint's offset point in world space; with no animation or an
 * unknown joint name the object keeps its place.
 */
#include "engine/animation/joint_follower.h"

#include "engine/core/object.h"

namespace te {

void JointFollower::follow() {
  if (!animation) return;
  int j = animation->jointIndex(joint);
  if (j < 0) return;
  const Object& rigObject = animation->object();
  Mat4 m = rigObject.worldMatrix() * animation->jointMatrices()[size_t(j)];
  Vec3 p = Vec3(m * Vec4(offset, 1.f));
  object().setPosition(p);
  if (followRotation) object().setRotation(glm::normalize(rigObject.rotation() * animation->jointRotations()[size_t(j)]));
}

}  // namespace te
