#pragma once
// Skins a rig pose's bone shapes on its joints into one triangle list.
#include "engine/render/mesh_data.h"
#include "engine/render/rig_pose.h"

namespace te {

struct SkinnedVertex {
  MeshVertex v;
  Vec4 color;
};

// Each shape spans its joint to its end joint. A vertex near either end is
// blended with the frame of the neighbouring bone (the bone that ends at
// its joint, the bone that starts at its end joint), as linear blend
// skinning does: up to three joints per vertex, of which the `maxWeights`
// heaviest are kept and renormalised (1 makes every part rigid).
// The pose is assumed to have neighbouring bones in line at rest.
void skinRig(const RigPose& pose, int maxWeights, std::vector<SkinnedVertex>& vertices,
             std::vector<uint32_t>& indices, int detail = 12);

}  // namespace te
