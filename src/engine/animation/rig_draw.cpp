// The clip animation's pose, handed to the renderer to be drawn skinned.
#include "engine/animation/animation.h"
#include "engine/core/object.h"

namespace te {

bool ClipAnimation::currentPose(RigPose& out) const {
  const Rig* rig = rigData();
  const std::vector<BoneDraw>& drawn = bones();
  if (!rig || drawn.empty()) return false;
  const std::vector<Mat4>& local = jointMatrices();
  const Mat4 base = object().worldMatrix();
  out.joints.clear();
  out.parents.clear();
  out.bones.clear();
  for (size_t i = 0; i < local.size(); ++i) {
    out.joints.push_back(base * local[i]);
    out.parents.push_back(i < rig->joints.size() ? rig->joints[i].parent : -1);
  }
  for (const BoneDraw& b : drawn) {
    RigBoneShape s;
    s.joint = b.joint;
    s.color = b.color;
    s.width = b.size.x;
    s.taper = b.taper;
    s.length = glm::length(b.to - b.from);
    switch (b.shape) {
      case BoneShape::Box: s.shape = "box"; break;
      case BoneShape::Sphere: s.shape = "sphere"; break;
      default: s.shape = "capsule"; break;
    }
    // The bone reaches to the child joint that sits at its tip, so that the
    // renderer can bend the skin across that joint; otherwise to a joint of
    // its own at the tip.
    int end = -1;
    for (size_t j = 0; j < local.size() && j < rig->joints.size(); ++j) {
      if (rig->joints[j].parent != b.joint) continue;
      if (glm::length(Vec3(local[j][3]) - b.to) < 1e-3f) {
        end = int(j);
        break;
      }
    }
    if (end < 0 && s.length > 1e-5f) {
      Mat4 tip = local[size_t(b.joint)];
      tip[3] = Vec4(b.to, 1.f);
      out.joints.push_back(base * tip);
      out.parents.push_back(b.joint);
      end = int(out.joints.size()) - 1;
    }
    s.endJoint = end;
    out.bones.push_back(s);
  }
  return true;
}

}  // namespace te
