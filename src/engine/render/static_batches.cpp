#include "engine/render/static_batches.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/frame_view.h"
#include "engine/render/gl_util.h"
#include "engine/render/mesh_data.h"
#include "engine/render/parts.h"
#include "engine/render/rig_pose.h"

namespace te {

namespace {

// The stretch of the lane one batch covers: short enough that what the
// camera cannot see is still left out a batch at a time.
constexpr float kStretch = 24.f;
// And of depth: what stands far behind is not drawn at the turn of what
// stands near (the runs are drawn near to far).
constexpr float kDepthBand = 4.f;

struct BatchVertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
  Vec4 color;  // the member's colour, linear
};

// Half the diagonal of a member's bounds, as the passes measure it.
float reach(const BatchMember& mb) {
  Vec3 s(glm::length(Vec3(mb.model[0])), glm::length(Vec3(mb.model[1])), glm::length(Vec3(mb.model[2])));
  return 0.5f * glm::length(mb.look.size * s);
}

bool sameLook(const Mesh& m, const MeshLook& l) {
  return m.shape == l.shape && m.texture == l.texture && m.size == l.size && m.color == l.color &&
         m.emissive == l.emissive && m.highlight == l.highlight && m.textureScale == l.textureScale &&
         m.windows == l.windows && m.castShadows == l.castShadows;
}

// Moved by something other than game code writing its pose: a simulated
// body or an animation (the per-frame check catches the rest).
bool movesOnItsOwn(const Object& o) {
  for (const Object* p = &o; p; p = p->parent())
    for (const auto& c : p->components()) {
      const std::string& type = c->typeName();
      if (type == "RigidBody" || type == "Animator" || dynamic_cast<const PosedRig*>(c.get())) return true;
    }
  return false;
}

const Object& rootOf(const Object& o) {
  const Object* r = &o;
  while (r->parent()) r = r->parent();
  return *r;
}

}  // namespace

MeshLook::MeshLook(const Mesh& m)
    : shape(m.shape),
      texture(m.texture),
      size(m.size),
      color(m.color),
      emissive(m.emissive),
      highlight(m.highlight),
      textureScale(m.textureScale),
      windows(m.windows),
      castShadows(m.castShadows) {}

bool mayMerge(const Object& o, const Mesh& m) {
  if (m.color.a < 0.999f) return false;
  if (m.hasWindows() && m.shape == "box") return false;
  if (o.survivesLoads()) return false;
  return !movesOnItsOwn(o);
}

void StaticBatches::release() {
  for (StaticBatch& b : batches_) {
    glDeleteVertexArrays(1, &b.vao);
    glDeleteBuffers(1, &b.vbo);
    glDeleteBuffers(1, &b.ibo);
  }
  batches_.clear();
  where_.clear();
}

void StaticBatches::build(World& w) {
  release();
  std::unordered_set<const Mesh*> stillMoving;
  // Batches by section, stretch of the lane, band of depth and material, members in scene order.
  std::map<std::string, size_t> byKey;
  for (const auto& op : w.objects()) {
    const Object& o = *op;
    for (const auto& c : o.components()) {
      const auto* mesh = dynamic_cast<const Mesh*>(c.get());
      if (!mesh) continue;
      if (moving_.count(mesh)) {
        stillMoving.insert(mesh);
        continue;
      }
      if (!mayMerge(o, *mesh)) continue;
      const Vec3 at = o.position();
      char key[256];
      std::snprintf(key, sizeof key, "%p %d %d %a %a %a %a %a %a %a %d %s", static_cast<const void*>(&rootOf(o)),
                    int(std::floor(at.x / kStretch)), int(std::floor(at.z / kDepthBand)), double(mesh->emissive.r), double(mesh->emissive.g),
                    double(mesh->emissive.b), double(mesh->highlight.r), double(mesh->highlight.g),
                    double(mesh->highlight.b), double(mesh->textureScale), mesh->shape == "plane" ? 1 : 0,
                    mesh->texture.c_str());
      auto [it, fresh] = byKey.emplace(key, batches_.size());
      if (fresh) {
        StaticBatch b;
        b.emissive = mesh->emissive;
        b.highlight = mesh->highlight;
        b.texture = mesh->texture;
        b.textureScale = mesh->textureScale;
        b.twoSided = mesh->shape == "plane";
        batches_.push_back(std::move(b));
      }
      BatchMember mb;
      mb.mesh = mesh;
      mb.model = o.worldMatrix();
      mb.look = MeshLook(*mesh);
      batches_[it->second].members.push_back(std::move(mb));
    }
  }
  moving_ = std::move(stillMoving);
  // The larger first, as near to far would mostly have them (a large
  // member's nearest point is nearer): where a small piece lies flush on a
  // large one, the large one's surface keeps its place.
  for (StaticBatch& b : batches_)
    std::stable_sort(b.members.begin(), b.members.end(), [](const BatchMember& x, const BatchMember& y) {
      return reach(x) > reach(y);
    });
  for (StaticBatch& b : batches_) upload(b);
  std::erase_if(batches_, [](const StaticBatch& b) { return b.members.empty(); });
  for (uint32_t i = 0; i < batches_.size(); ++i)
    for (uint32_t k = 0; k < batches_[i].members.size(); ++k) where_[batches_[i].members[k].mesh] = {i, k};
}

// The members' geometry in world space, one after the other.
void StaticBatches::upload(StaticBatch& b) {
  std::vector<BatchVertex> verts;
  std::vector<uint32_t> idx;
  std::map<std::string, MeshData> shapes;
  std::vector<BatchMember> kept;
  for (BatchMember& mb : b.members) {
    char key[128];
    std::snprintf(key, sizeof key, "%s %a %a %a", mb.look.shape.c_str(), double(mb.look.size.x),
                  double(mb.look.size.y), double(mb.look.size.z));
    auto it = shapes.find(key);
    if (it == shapes.end()) it = shapes.emplace(key, buildMesh(mb.look.shape, mb.look.size, 32)).first;
    const MeshData& d = it->second;
    if (d.indices.empty()) continue;  // an unknown shape draws nothing
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(mb.model)));
    const Vec4 colour(linear(mb.look.color), mb.look.color.a);
    const uint32_t base = uint32_t(verts.size());
    for (const MeshVertex& v : d.vertices)
      verts.push_back({Vec3(mb.model * Vec4(v.position, 1.f)), nm * v.normal, v.uv, colour});
    mb.first = uint32_t(idx.size());
    mb.count = uint32_t(d.indices.size());
    for (uint32_t i : d.indices) idx.push_back(base + i);
    kept.push_back(std::move(mb));
  }
  b.members = std::move(kept);
  b.live.assign(b.members.size(), nullptr);
  if (b.members.empty()) return;
  if (!b.vao) {
    glGenVertexArrays(1, &b.vao);
    glGenBuffers(1, &b.vbo);
    glGenBuffers(1, &b.ibo);
  }
  glBindVertexArray(b.vao);
  glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(BatchVertex)), verts.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(), GL_STATIC_DRAW);
  const GLsizei stride = sizeof(BatchVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(BatchVertex, position));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(BatchVertex, normal));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(BatchVertex, uv));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(BatchVertex, color));
  glBindVertexArray(0);
}

void StaticBatches::rebuild(StaticBatch& b) {
  std::erase_if(b.members, [&](const BatchMember& mb) { return moving_.count(mb.mesh) > 0; });
  upload(b);
}

void StaticBatches::forget(const std::vector<Object*>& doomed) {
  for (const Object* o : doomed)
    for (const auto& c : o->components())
      if (const auto* mesh = dynamic_cast<const Mesh*>(c.get())) {
        if (where_.count(mesh)) stale_ = true;
        moving_.erase(mesh);
      }
}

void StaticBatches::match(World& w, std::vector<DrawItem>& items, uint64_t frame) {
  // Scenery no batch holds: the first frame of a scene, or pieces made since.
  auto unheld = [&] {
    int n = 0;
    for (const DrawItem& it : items)
      if (!where_.count(it.mesh) && !moving_.count(it.mesh) && mayMerge(it.mesh->object(), *it.mesh)) ++n;
    return n;
  };
  if (!built_ || stale_ || (frame >= builtAt_ + 30 && unheld() > 0)) {
    build(w);
    built_ = true;
    stale_ = false;
    builtAt_ = frame;
  }
  for (StaticBatch& b : batches_) std::fill(b.live.begin(), b.live.end(), nullptr);
  std::vector<uint32_t> changed;
  for (DrawItem& it : items) {
    auto found = where_.find(it.mesh);
    if (found == where_.end()) continue;
    auto [bi, mi] = found->second;
    StaticBatch& b = batches_[bi];
    const BatchMember& mb = b.members[mi];
    if (it.model != mb.model || !sameLook(*it.mesh, mb.look)) {
      // Moved (or changed): drawn on its own, and its batch made again without it.
      moving_.insert(it.mesh);
      where_.erase(found);
      changed.push_back(bi);
      continue;
    }
    if (b.live[mi]) continue;  // a second item the same: drawn on its own
    b.live[mi] = &it;
    it.batch = int(bi);
    it.member = int(mi);
  }
  if (changed.empty()) return;
  std::sort(changed.begin(), changed.end());
  changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
  for (uint32_t bi : changed) {
    StaticBatch& b = batches_[bi];
    // The items this frame already drawn from it keep their members (found again below).
    rebuild(b);
    for (DrawItem& it : items)
      if (it.batch == int(bi)) it.batch = it.member = -1;
  }
  // Members moved places within the rebuilt batches: look them up again.
  for (uint32_t bi : changed) {
    StaticBatch& b = batches_[bi];
    for (uint32_t k = 0; k < b.members.size(); ++k) where_[b.members[k].mesh] = {bi, k};
  }
  for (uint32_t bi : changed) std::fill(batches_[bi].live.begin(), batches_[bi].live.end(), nullptr);
  for (DrawItem& it : items) {
    if (it.batch >= 0 || moving_.count(it.mesh)) continue;
    auto found = where_.find(it.mesh);
    if (found == where_.end() || !std::binary_search(changed.begin(), changed.end(), found->second.first)) continue;
    auto [bi, mi] = found->second;
    StaticBatch& b = batches_[bi];
    if (it.model != b.members[mi].model || !sameLook(*it.mesh, b.members[mi].look) || b.live[mi]) continue;
    b.live[mi] = &it;
    it.batch = int(bi);
    it.member = int(mi);
  }
}

}  // namespace te
