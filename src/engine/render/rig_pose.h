#pragma once
// The renderer's view of an animated rig: joint world matrices and the
// shapes that make up its body. The animation layer fills it; the renderer
// skins the shapes on the joints, blending up to QualitySettings::blendWeights
// joints per vertex (1: rigid parts, 2 or 4: smooth bends at the joints).
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace te {

struct RigBoneShape {
  int joint = 0;          // the joint the shape hangs from
  int endJoint = -1;      // the joint it reaches to (-1: `length` along the joint's +y)
  std::string shape = "capsule";  // capsule, box, sphere, cylinder
  float width = 0.15f;    // diameter (capsule, sphere, cylinder) or x and z extent (box)
  float length = 0.3f;    // used when endJoint is -1
  Vec4 color{0.12f, 0.12f, 0.14f, 1.f};
  float taper = 1.f;      // thickness at the far end as a share of that at the joint (capsule, cylinder)
};

struct RigPose {
  std::vector<Mat4> joints;   // world matrices, parents before children
  std::vector<int> parents;   // parent joint of each joint, -1 for the root
  std::vector<RigBoneShape> bones;
};

// Implemented by a component that can show a rig (the clip animation part):
// the renderer draws the pose of every live component that implements it,
// in place of the plain Mesh of its object if it has one.
class PosedRig {
 public:
  virtual ~PosedRig() = default;
  // Fills `out` with the current pose; false when there is nothing to draw.
  virtual bool currentPose(RigPose& out) const = 0;
};

}  // namespace te
