/*
 * Builds indexed triangle meshes for a few named shapes, centred on the origin. buildMesh picks
 * the shape and appends its surfaces through addQuad, lathe and disc; each takes the current
 * vertex count as its index base, so they can be called one after another on the same mesh. The
 * bounds come last, from the finished vertices. meshHalfExtent works out the same extents from the
 * size alone, so a change to a shape's dimensions must be made in both.
 */
#include "engine/render/mesh_data.h"

#include <algorithm>
#include <cmath>

namespace te {

namespace {

constexpr float kPi = 3.14159265358979f;

// A face turned up (a floor) as a grid of cells at most kCell units across,
// so that lamps shaded per vertex (the low quality's) leave their pools on
// it; other faces stay one quad (every vertex costs in the shadow maps too).
constexpr float kCell = 2.5f;

void addQuad(MeshData& m, Vec3 origin, Vec3 du, Vec3 dv, Vec3 n, Vec2 uvScale) {
  const bool floor = n.y > 0.5f;
  // A side 6 units long gives ceil(2.4) = 3 cells of 2 units. The lower limit keeps a zero-length
  // side at one cell; the upper one is reached at 120 units, after which the cells grow wider
  // instead.
  const int nu = floor ? std::clamp(int(std::ceil(glm::length(du) / kCell)), 1, 48) : 1;
  const int nv = floor ? std::clamp(int(std::ceil(glm::length(dv) / kCell)), 1, 48) : 1;
  uint32_t base = uint32_t(m.vertices.size());
  for (int j = 0; j <= nv; ++j)
    for (int i = 0; i <= nu; ++i) {
      float u = float(i) / float(nu), v = float(j) / float(nv);
      m.vertices.push_back({origin + du * u + dv * v, n, Vec2(u, v) * uvScale});
    }
  const uint32_t row = uint32_t(nu + 1);
  for (uint32_t j = 0; j < uint32_t(nv); ++j)
    for (uint32_t i = 0; i < uint32_t(nu); ++i) {
      // Corners run a, b along du, then c, d one row further along dv. Both triangles turn from du
      // towards dv, so the front side is the one du x dv points to and must agree with `n`.
      uint32_t a = base + j * row + i, b = a + 1, c = a + row + 1, d = a + row;
      for (uint32_t k : {a, b, c, a, c, d}) m.indices.push_back(k);
    }
}

// Faces share no vertices, because each corner needs three different normals. The uv scale is the
// face's own size, which keeps patterns at world scale.
void box(MeshData& m, Vec3 s) {
  Vec3 h = s * 0.5f;
  // +x, -x, +y, -y, +z, -z faces; du x dv points outwards.
  addQuad(m, {h.x, -h.y, h.z}, {0, 0, -s.z}, {0, s.y, 0}, {1, 0, 0}, {s.z, s.y});
  addQuad(m, {-h.x, -h.y, -h.z}, {0, 0, s.z}, {0, s.y, 0}, {-1, 0, 0}, {s.z, s.y});
  addQuad(m, {-h.x, h.y, h.z}, {s.x, 0, 0}, {0, 0, -s.z}, {0, 1, 0}, {s.x, s.z});
  addQuad(m, {-h.x, -h.y, -h.z}, {s.x, 0, 0}, {0, 0, s.z}, {0, -1, 0}, {s.x, s.z});
  addQuad(m, {-h.x, -h.y, h.z}, {s.x, 0, 0}, {0, s.y, 0}, {0, 0, 1}, {s.x, s.y});
  addQuad(m, {h.x, -h.y, -h.z}, {-s.x, 0, 0}, {0, s.y, 0}, {0, 0, -1}, {s.x, s.y});
}

// A surface of revolution about y: rings of (radius, y, normal radial part, normal y).
struct Ring {
  // The normal parts need not have unit length: lathe normalises them.
  float r, y, nr, ny;
};

void lathe(MeshData& m, const std::vector<Ring>& rings, int seg) {
  uint32_t base = uint32_t(m.vertices.size());
  float v = 0;
  for (size_t i = 0; i < rings.size(); ++i) {
    // v is the distance travelled along the profile, so patterns don't stretch on slopes.
    if (i > 0) v += std::hypot(rings[i].r - rings[i - 1].r, rings[i].y - rings[i - 1].y);
    // The last column repeats the first one's position with its own u, a full turn on; sharing the
    // vertices would squeeze the whole texture back into the last segment.
    for (int j = 0; j <= seg; ++j) {
      float a = 2 * kPi * float(j) / float(seg);
      float c = std::cos(a), s = std::sin(a);
      Vec3 n(rings[i].nr * c, rings[i].ny, rings[i].nr * s);
      float len = glm::length(n);
      // u is arc length, angle times radius. The 0.05 floor keeps u from collapsing to a single
      // value at a pole, where the radius is 0.
      m.vertices.push_back({{rings[i].r * c, rings[i].y, rings[i].r * s}, len > 0 ? n / len : Vec3(0, 1, 0),
                            {a * std::max(rings[i].r, 0.05f), v}});
    }
  }
  uint32_t stride = uint32_t(seg + 1);
  for (uint32_t i = 0; i + 1 < rings.size(); ++i)
    for (uint32_t j = 0; j < uint32_t(seg); ++j) {
      uint32_t a = base + i * stride + j, b = a + 1, c = a + stride, d = c + 1;
      // Rings go bottom to top; this winding faces outwards.
      for (uint32_t k : {a, c, b, b, c, d}) m.indices.push_back(k);
    }
}

void disc(MeshData& m, float r, float y, bool up, int seg) {
  uint32_t centre = uint32_t(m.vertices.size());
  Vec3 n(0, up ? 1.f : -1.f, 0);
  m.vertices.push_back({{0, y, 0}, n, {0, 0}});
  for (int j = 0; j <= seg; ++j) {
    float a = 2 * kPi * float(j) / float(seg);
    m.vertices.push_back({{r * std::cos(a), y, r * std::sin(a)}, n, {r * std::cos(a), r * std::sin(a)}});
  }
  for (uint32_t j = 0; j < uint32_t(seg); ++j) {
    uint32_t a = centre + 1 + j, b = a + 1;
    // Angles run from +x towards +z, which is clockwise seen from above, so the upper disc takes
    // its rim points in reverse to face up.
    if (up) {
      for (uint32_t k : {centre, b, a}) m.indices.push_back(k);
    } else {
      for (uint32_t k : {centre, a, b}) m.indices.push_back(k);
    }
  }
}

}  // namespace

Vec3 meshHalfExtent(const std::string& shape, Vec3 size) {
  Vec3 a = glm::abs(size) * 0.5f;
  if (shape == "box") return a;
  if (shape == "plane") return Vec3(a.x, 0.f, a.z);
  if (shape == "sphere") return Vec3(a.x);
  // A capsule is never shorter than its diameter: size (2, 1, 2) gives a half height of 1, not
  // 0.5, as buildMesh leaves out the straight part then.
  if (shape == "capsule") return Vec3(a.x, std::max(a.x, a.y), a.x);
  if (shape == "cylinder") return Vec3(a.x, a.y, a.x);
  return Vec3(0.f);  // nothing is drawn
}

MeshData buildMesh(const std::string& shape, Vec3 size, int detail) {
  MeshData m;
  int seg = std::clamp(detail, 6, 128);
  if (shape == "box") {
    box(m, size);
  } else if (shape == "plane") {
    addQuad(m, {-size.x * 0.5f, 0, size.z * 0.5f}, {size.x, 0, 0}, {0, 0, -size.z}, {0, 1, 0}, {size.x, size.z});
  } else if (shape == "sphere" || shape == "capsule") {
    float r = size.x * 0.5f;
    // Size (1, 3, 1) gives r = 0.5 and straight = 2: the caps are centred at y = -1 and 1, and the
    // ends reach -1.5 and 1.5.
    float straight = shape == "capsule" ? std::max(0.f, size.y - size.x) : 0.f;
    // Each cap spans a quarter turn, hence a quarter of the segments; at least 3 keep it round at
    // low detail.
    int half = std::max(3, seg / 4);
    std::vector<Ring> rings;
    for (int i = 0; i <= half; ++i) {  // bottom cap
      float a = -kPi / 2 + kPi / 2 * float(i) / float(half);
      rings.push_back({r * std::cos(a), -straight / 2 + r * std::sin(a), std::cos(a), std::sin(a)});
    }
    // The equator ring is pushed again at its upper height, and the band between the two copies
    // forms the straight wall. For a sphere they coincide and the band has no area.
    for (int i = 0; i <= half; ++i) {  // top cap
      float a = kPi / 2 * float(i) / float(half);
      rings.push_back({r * std::cos(a), straight / 2 + r * std::sin(a), std::cos(a), std::sin(a)});
    }
    lathe(m, rings, seg);
  } else if (shape == "cylinder") {
    float r = size.x * 0.5f, h = size.y * 0.5f;
    // The wall and the discs have separate rim vertices, so the edge between their normals stays
    // sharp.
    lathe(m, {{r, -h, 1, 0}, {r, h, 1, 0}}, seg);
    disc(m, r, h, true, seg);
    disc(m, r, -h, false, seg);
  } else {
    // Leaves before front() below, which needs at least one vertex; the bounds stay zero.
    return m;
  }
  m.boundsMin = m.boundsMax = m.vertices.front().position;
  for (auto& v : m.vertices) {
    m.boundsMin = glm::min(m.boundsMin, v.position);
    m.boundsMax = glm::max(m.boundsMax, v.position);
  }
  return m;
}

}  // namespace te
