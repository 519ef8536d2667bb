#pragma once
// Procedural geometry for the Mesh part's shapes, built on the CPU so that
// it can be checked without a GL context.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace te {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;  // world-scaled surface coordinates for patterns
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;  // triangles, counter-clockwise seen from outside
  Vec3 boundsMin{0.f}, boundsMax{0.f};
};

// Builds a shape centred on the origin. Box: `size` extents. Sphere: diameter
// size.x. Capsule and cylinder: diameter size.x, total height size.y, along y.
// Plane: size.x by size.z, facing +y. `detail` sets the segments of round shapes.
// An unknown shape gives an empty mesh.
// Half the extent along each local axis of what buildMesh makes of `shape`
// and `size` (the geometry is centred on the origin): for culling.
Vec3 meshHalfExtent(const std::string& shape, Vec3 size);
MeshData buildMesh(const std::string& shape, Vec3 size, int detail = 24);

}  // namespace te
