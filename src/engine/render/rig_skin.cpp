/*
 * Turns a pose into world-space triangles on the CPU. Each bone first gets a frame with y along
 * its length; then its shape is built in that space, and each vertex is placed by its own bone's
 * frame and those of the bones adjoining its ends. All frames are computed before any vertex,
 * because a bone may blend with one later in the list. A bone with an invalid joint index is
 * skipped, both as a shape and as a neighbour.
 */
#include "engine/render/rig_skin.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace te {

namespace {

struct BoneFrame {
  Mat4 m{1.f};    // bone-local (y along the bone from its joint) to world
  float length = 0;
  bool valid = false;
};

BoneFrame frameOf(const RigPose& pose, const RigBoneShape& b) {
  BoneFrame f;
  int n = int(pose.joints.size());
  if (b.joint < 0 || b.joint >= n) return f;
  const Mat4& j = pose.joints[size_t(b.joint)];
  Vec3 start(j[3]);
  // The tiny offset keeps a zero axis from being normalised to NaN.
  Vec3 axisY = glm::normalize(Vec3(j[1]) + Vec3(1e-9f, 0, 0));
  Vec3 end = start + axisY * b.length;
  if (b.endJoint >= 0 && b.endJoint < n) end = Vec3(pose.joints[size_t(b.endJoint)][3]);
  Vec3 y = end - start;
  f.length = glm::length(y);
  // Joints that coincide give no direction, so the joint's own y axis is used with a tiny length.
  if (f.length < 1e-5f) {
    y = axisY;
    f.length = 1e-5f;
  } else {
    y /= f.length;
  }
  Vec3 x = Vec3(j[0]);
  // Removing the part along y keeps the joint's twist while making x perpendicular. If x was
  // parallel to the bone, a world axis stands in.
  x = x - y * glm::dot(x, y);
  if (glm::length(x) < 1e-4f) {
    x = std::abs(y.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 0, 1);
    x = x - y * glm::dot(x, y);
  }
  x = glm::normalize(x);
  Vec3 z = glm::cross(x, y);
  f.m = Mat4(Vec4(x, 0), Vec4(y, 0), Vec4(z, 0), Vec4(start, 1));
  f.valid = true;
  return f;
}

float smooth(float e0, float e1, float t) {
  float x = clamp01((t - e0) / (e1 - e0));
  return x * x * (3 - 2 * x);
}

}  // namespace

void skinRig(const RigPose& pose, int maxWeights, std::vector<SkinnedVertex>& out, std::vector<uint32_t>& indices,
             int detail) {
  out.clear();
  indices.clear();
  maxWeights = std::clamp(maxWeights, 1, 4);
  std::vector<BoneFrame> frames;
  for (const auto& b : pose.bones) frames.push_back(frameOf(pose, b));
  for (size_t bi = 0; bi < pose.bones.size(); ++bi) {
    const RigBoneShape& b = pose.bones[bi];
    const BoneFrame& f = frames[bi];
    if (!f.valid) continue;
    // Neighbours: the bone ending where this one starts, the bone starting where it ends.
    int before = -1, after = -1;
    for (size_t k = 0; k < pose.bones.size(); ++k) {
      if (k == bi || !frames[k].valid) continue;
      // The first match wins, so where several bones meet at a joint only one takes part in the
      // blend.
      if (before < 0 && pose.bones[k].endJoint == b.joint && b.joint >= 0) before = int(k);
      if (after < 0 && b.endJoint >= 0 && pose.bones[k].joint == b.endJoint) after = int(k);
    }
    float len = f.length;
    MeshData m = buildMesh(b.shape == "box" || b.shape == "sphere" || b.shape == "cylinder" ? b.shape : "capsule",
                           Vec3(b.width, b.shape == "sphere" ? b.width : std::max(len, b.width), b.width), detail);
    uint32_t base = uint32_t(out.size());
    float half = (m.boundsMax.y - m.boundsMin.y) * 0.5f;
    for (const MeshVertex& mv : m.vertices) {
      Vec3 p = mv.position + Vec3(0, b.shape == "sphere" ? 0.f : half, 0);  // from 0 at the joint
      float t = len > 1e-4f ? clamp01(p.y / len) : 0.5f;
      // A tapered limb narrows towards its far end.
      if (b.taper != 1.f && (b.shape == "capsule" || b.shape == "cylinder")) {
        float k = 1.f + (b.taper - 1.f) * t;
        p.x *= k;
        p.z *= k;
      }
      std::array<std::pair<float, int>, 3> w{{{1.f, int(bi)}, {0.f, before}, {0.f, after}}};
      // At t = 0 the neighbour weighs 0.5, at t = 0.1 about 0.37, and from t = 0.3 nothing. The
      // adjoining bone does the same from its side, so both agree at the joint.
      if (before >= 0) w[1].first = 0.5f * (1 - smooth(0.f, 0.3f, t));
      if (after >= 0) w[2].first = 0.5f * smooth(0.7f, 1.f, t);
      w[0].first = 1 - w[1].first - w[2].first;
      std::sort(w.begin(), w.end(), [](auto& a, auto& c) { return a.first > c.first; });
      float total = 0;
      // Dividing by the kept sum makes the weights add up to 1; a lone weight of 0.63 becomes 1.
      for (int k = 0; k < std::min(maxWeights, 3); ++k) total += w[size_t(k)].second >= 0 ? w[size_t(k)].first : 0;
      Vec3 pos(0.f), nrm(0.f);
      for (int k = 0; k < std::min(maxWeights, 3); ++k) {
        auto [wt, bone] = w[size_t(k)];
        if (bone < 0 || wt <= 0) continue;
        // The vertex in the neighbour's own bone space, as it lay at rest.
        Vec3 local = p;
        // This bone's start is the earlier bone's end, so y grows by that bone's length.
        if (bone == before) local.y += frames[size_t(bone)].length;
        else if (bone == after) local.y -= len;
        const Mat4& bm = frames[size_t(bone)].m;
        pos += (wt / total) * Vec3(bm * Vec4(local, 1));
        nrm += (wt / total) * Vec3(bm * Vec4(mv.normal, 0));
      }
      float nl = glm::length(nrm);
      out.push_back({{pos, nl > 0 ? nrm / nl : Vec3(0, 1, 0), mv.uv}, b.color});
    }
    // Mesh indices start at 0 for each shape, so they are shifted past the vertices already
    // stored.
    for (uint32_t i : m.indices) indices.push_back(base + i);
  }
}

}  // namespace te
