#pragma once
// A city building as one part: a box body with a procedural window grid, a
// roof ledge and roof props (antennas with warning lights, a water tank on
// legs, a stair housing, a lit sign), all placed from a seed. The pieces are
// made as child objects with Mesh parts when the scene has loaded, so they
// are lit, shadowed and fogged like any other mesh. The object's origin is
// the middle of the building's footprint at street level; its front (-z)
// faces the camera of a side view.
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace te {

class Building : public Component {
 public:
  Vec3 size{10.f, 16.f, 8.f};
  Vec4 color{0.11f, 0.12f, 0.15f, 1.f};
  std::string texture = "concrete";
  float textureScale = 4.f;
  float floorHeight = 3.0f;   // window rows
  float windowWidth = 1.8f;   // window columns
  Vec2 windowPane{0.5f, 0.55f};
  float windowLit = 0.3f;
  Vec4 windowColor{1.f, 0.76f, 0.45f, 1.f};
  int32_t seed = 0;
  int32_t antennas = 1;       // 0 to 4
  bool waterTank = true;
  bool stairHouse = true;
  bool ledge = true;
  Vec4 sign{0.f, 0.f, 0.f, 0.f};  // a roof sign glowing in this colour; alpha 0: none
  bool castShadows = true;

  void onLoaded() override { build(); }
  // Makes the pieces (once; later calls do nothing). For buildings made by code.
  void build();

 private:
  bool built_ = false;
};

}  // namespace te
