#pragma once
// Scenery that stands still, merged: each section's (root object's) opaque
// meshes, by material and by stretch of the lane, copied in world space into
// one buffer, so that a run of them drawn with the same lights is one draw.
//
// Whether a mesh stands still is decided from the data and checked every
// frame: a mesh is drawn from its merged copy only while it is live and its
// shape, material and world pose are exactly those the copy was made from.
// One that was moved is drawn on its own, and its batch is made again
// without it; one switched off (a lot the lot manager put away) is left out
// of the runs, so nothing of it is drawn.
#include "engine/render/gl_api.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/math.h"

namespace te {

class World;
class Object;
class Mesh;
struct DrawItem;

// What a mesh's merged copy was made from.
struct MeshLook {
  std::string shape, texture;
  Vec3 size{0.f};
  Vec4 color{0.f}, emissive{0.f}, highlight{0.f};
  float textureScale = 0;
  Vec2 windows{0.f};
  bool castShadows = false;
  MeshLook() = default;
  explicit MeshLook(const Mesh& m);
  bool operator==(const MeshLook&) const = default;
};

struct BatchMember {
  const Mesh* mesh = nullptr;
  Mat4 model{1.f};
  MeshLook look;
  uint32_t first = 0;   // its indices in the batch's buffer
  uint32_t count = 0;
};

struct StaticBatch {
  GLuint vao = 0, vbo = 0, ibo = 0;
  // The material the members share (each member's colour is in its vertices).
  Vec4 emissive{0.f}, highlight{0.f};
  std::string texture;
  float textureScale = 2.f;
  bool twoSided = false;  // planes are seen from both sides
  std::vector<BatchMember> members;
  // This frame: the item each member stands for (null: nothing of it is drawn).
  std::vector<const DrawItem*> live;
};

// Whether `m` on `o` may be merged at all: opaque, without a window grid,
// and neither it nor a parent simulated or animated.
bool mayMerge(const Object& o, const Mesh& m);

class StaticBatches {
 public:
  StaticBatches() = default;
  StaticBatches(const StaticBatches&) = delete;
  StaticBatches& operator=(const StaticBatches&) = delete;
  ~StaticBatches() { release(); }

  // Ties this frame's items to the batches (DrawItem::batch, ::member): an
  // item is drawn from a merged copy only when that copy holds exactly it.
  // Builds the batches when the world has scenery none holds (the first
  // frame of a scene), and makes a batch again once a member was moved.
  void match(World& w, std::vector<DrawItem>& items, uint64_t frame);

  // Objects about to be destroyed: their meshes' batches are made again at the next match.
  void forget(const std::vector<Object*>& doomed);

  std::vector<StaticBatch>& batches() { return batches_; }
  const std::vector<StaticBatch>& batches() const { return batches_; }
  int buffers() const { return int(batches_.size()) * 2; }
  // Frees the GL objects (needs the context).
  void release();

 private:
  void build(World& w);
  void rebuild(StaticBatch& b);
  void upload(StaticBatch& b);

  std::vector<StaticBatch> batches_;
  std::unordered_map<const Mesh*, std::pair<uint32_t, uint32_t>> where_;  // batch, member
  std::unordered_set<const Mesh*> moving_;  // seen moved: drawn on their own from now on
  uint64_t builtAt_ = 0;
  bool built_ = false;
  bool stale_ = false;  // a member was destroyed
};

}  // namespace te
