#pragma once
// What the engine holds at one moment: objects, components, physics bodies,
// sound voices and clips, GL textures and buffers, and the resident memory.
// A long session or many scene loads must leave these where they were.
#include <string>

namespace te {
class World;
class GlRenderer;
}  // namespace te

namespace tressidor {

struct LiveCounts {
  long objects = 0, components = 0;
  long bodies = 0, colliders = 0, collisionObjects = 0, retiredShapes = 0;
  long voices = 0, clips = 0;
  long textures = -1, buffers = -1;  // -1: no renderer
  bool operator==(const LiveCounts&) const = default;
  // "objects 120, components 400, ..." on one line.
  std::string describe() const;
};

// Counts what `world` holds now; `renderer` may be null (headless).
LiveCounts liveCounts(te::World& world, const te::GlRenderer* renderer = nullptr);

// The process's resident memory in KB (0 when unknown).
long residentKb();

}  // namespace tressidor
