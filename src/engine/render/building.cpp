/*
 * Turns a building's settings into child objects carrying Mesh parts: first the walls, then the
 * ledge, then whatever stands on the roof. The height `roof` is settled after the ledge, and the
 * props take their heights from it. One Dice sequence feeds the stair housing, tank, antennas and
 * sign in turn, so switching one off, or adding a draw, moves the ones after it for the same seed.
 */
#include "engine/render/building.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/parts.h"

namespace te {

namespace {

// A small deterministic sequence from the building's seed.
class Dice {
 public:
  // Unsigned arithmetic wraps, so negative seeds are fine. The added constant keeps seed 0 from
  // starting at state 0, which the shifts in next() could never leave.
  explicit Dice(int32_t seed) : s_(uint32_t(seed) * 2654435761u + 0x9e3779b9u) {}
  float next() {  // 0..1
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    // The low 24 bits fit a float exactly, and both ends can occur, so range() can return `hi`
    // itself.
    return float(s_ & 0xffffff) / float(0xffffff);
  }
  float range(float lo, float hi) { return lo + (hi - lo) * next(); }

 private:
  uint32_t s_;
};

Vec4 shade(Vec4 c, float f) { return Vec4(Vec3(c) * f, c.a); }

}  // namespace

void Building::build() {
  if (built_) return;
  // Set before the world is looked up, so a call made without a world also counts as the one
  // build.
  built_ = true;
  World* w = object().world();
  if (!w) return;
  Dice dice(seed);
  const Vec3 s = glm::max(size, Vec3(0.1f));
  auto piece = [&](const char* name, Vec3 at, const std::string& shape, Vec3 pieceSize, Vec4 colour) -> Mesh& {
    Object& o = w->create(name, &object());
    o.setLocalPosition(at);
    Mesh& m = o.add<Mesh>();
    m.shape = shape;
    m.size = pieceSize;
    m.color = colour;
    m.castShadows = castShadows;
    return m;
  };

  Mesh& body = piece("fachada", Vec3(0, s.y * 0.5f, 0), "box", s, color);
  body.texture = texture;
  body.textureScale = textureScale;
  body.windows = Vec2(std::max(windowWidth, 0.f), std::max(floorHeight, 0.f));
  body.windowPane = windowPane;
  body.windowLit = windowLit;
  body.windowColor = windowColor;
  body.windowSeed = seed;

  const Vec4 dark = shade(color, 0.7f);
  float roof = s.y;
  if (ledge) {
    // Centred 0.15 above the wall top, the 0.3 slab rests flush on it and overhangs 0.15 on each
    // side. A 16 high building then has its props standing at 16.3.
    piece("beiral", Vec3(0, s.y + 0.15f, 0), "box", Vec3(s.x + 0.3f, 0.3f, s.z + 0.3f), dark);
    roof += 0.3f;
  }
  // Props keep off the edges and off each other: a slot along x for each.
  const float hx = std::max(s.x * 0.5f - 1.2f, 0.f), hz = std::max(s.z * 0.5f - 1.f, 0.f);
  if (stairHouse && s.x > 4 && s.z > 3) {
    float x = dice.range(-hx, hx) * 0.6f;
    piece("casinha", Vec3(x, roof + 1.1f, dice.range(0.f, hz) * 0.5f), "box", Vec3(2.2f, 2.2f, 2.4f), shade(color, 0.85f));
  }
  if (waterTank && s.x > 3) {
    float x = dice.next() < 0.5f ? -hx * 0.7f : hx * 0.7f;
    float z = dice.range(-hz, hz) * 0.5f;
    float d = dice.range(1.5f, 2.2f), h = dice.range(1.6f, 2.2f), legs = 1.2f;
    Object& tank = w->create("caixaDagua", &object());
    tank.setLocalPosition(Vec3(x, roof, z));
    Mesh& drum = piece("tanque", Vec3(0), "cylinder", Vec3(d, h, d), Vec4(0.16f, 0.14f, 0.13f, 1));
    drum.object().setParent(&tank, false);
    // Set after the change of parent, because the position is meant relative to the tank's foot at
    // roof level, not to the building.
    drum.object().setLocalPosition(Vec3(0, legs + h * 0.5f, 0));
    Mesh& cap = piece("tampa", Vec3(0), "cylinder", Vec3(d * 0.7f, 0.35f, d * 0.7f), Vec4(0.12f, 0.11f, 0.1f, 1));
    cap.object().setParent(&tank, false);
    cap.object().setLocalPosition(Vec3(0, legs + h + 0.17f, 0));
    for (int i = 0; i < 4; ++i) {
      // The two low bits of i pick the corner: 0 is (-,-), 1 is (+,-), 2 is (-,+), 3 is (+,+). A
      // drum 2 wide puts the legs at 0.75 either way.
      float lx = (i & 1 ? 0.5f : -0.5f) * d * 0.75f, lz = (i & 2 ? 0.5f : -0.5f) * d * 0.75f;
      Mesh& leg = piece("perna", Vec3(0), "box", Vec3(0.12f, legs, 0.12f), Vec4(0.08f, 0.08f, 0.09f, 1));
      leg.object().setParent(&tank, false);
      leg.object().setLocalPosition(Vec3(lx, legs * 0.5f, lz));
    }
  }
  for (int i = 0; i < std::clamp(antennas, 0, 4); ++i) {
    float h = dice.range(2.f, 5.5f);
    Vec3 at(dice.range(-hx, hx), roof, dice.range(-hz, hz));
    Mesh& mast = piece("antena", at + Vec3(0, h * 0.5f, 0), "cylinder", Vec3(0.07f, h, 0.07f), Vec4(0.07f, 0.07f, 0.08f, 1));
    mast.castShadows = false;
    Mesh& bar = piece("haste", at + Vec3(0, h * 0.8f, 0), "box", Vec3(dice.range(0.8f, 1.6f), 0.05f, 0.05f),
                      Vec4(0.07f, 0.07f, 0.08f, 1));
    bar.castShadows = false;
    // A red warning light on the tallest masts.
    if (h > 3.5f) {
      Mesh& tip = piece("luzAviso", at + Vec3(0, h + 0.06f, 0), "sphere", Vec3(0.16f), Vec4(0.4f, 0.05f, 0.04f, 1));
      tip.emissive = Vec4(1.f, 0.12f, 0.08f, 1);
      tip.castShadows = false;
    }
  }
  if (sign.a > 0 && s.x > 3) {
    float wsign = std::min(s.x * 0.6f, 8.f);
    // The shift is limited to the width left over: on a 10 wide roof the sign is 6 wide and moves
    // at most 2 either way, so it never passes the walls.
    Vec3 at(dice.range(-1.f, 1.f) * (s.x * 0.5f - wsign * 0.5f), roof + 1.6f, -s.z * 0.5f + 0.4f);
    // Letters: a lit grid on a dark board.
    Mesh& board = piece("letreiro", at, "box", Vec3(wsign, 1.3f, 0.15f), Vec4(0.05f, 0.05f, 0.06f, 1));
    board.emissive = Vec4(Vec3(sign) * 0.12f, 1);
    // The board reuses the window grid for its letters: a cell as tall as the board gives one row,
    // and a 6 wide board holds 10 columns of 0.55.
    board.windows = Vec2(0.55f, 1.3f);
    board.windowPane = Vec2(0.72f, 0.62f);
    board.windowLit = 0.85f;
    board.windowColor = Vec4(Vec3(sign) * 1.6f, 1);
    board.windowSeed = seed + 7;
    board.castShadows = false;
    for (float side : {-0.35f, 0.35f}) {
      Mesh& post = piece("suporte", at + Vec3(side * wsign, -1.1f, 0.1f), "box", Vec3(0.1f, 1.0f, 0.1f),
                         Vec4(0.06f, 0.06f, 0.07f, 1));
      post.castShadows = false;
    }
  }
}

}  // namespace te
