#pragma once
// Visual parts of scene objects: meshes, lights, cameras.
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace te {

// A procedural mesh with a simple material.
class Mesh : public Component {
 public:
  std::string shape = "box";  // box, capsule, sphere, cylinder, plane
  Vec3 size{1.f};             // box extents; capsule/cylinder: (diameter, height, diameter)
  Vec4 color{0.5f, 0.5f, 0.5f, 1.f};
  Vec4 emissive{0.f, 0.f, 0.f, 1.f};
  bool castShadows = true;
};

enum class ShadowMode { None = 0, Soft = 1 };

class Light : public Component {
 public:
  std::string type = "directional";  // directional, point
  Vec4 color{1.f, 1.f, 1.f, 1.f};
  float intensity = 1.0f;
  float range = 10.0f;               // point lights
  int32_t shadows = 0;               // ShadowMode: 0 none, 1 soft
  ShadowMode shadowMode() const { return shadows ? ShadowMode::Soft : ShadowMode::None; }
  void setShadowMode(ShadowMode m) { shadows = int32_t(m); }
};

class Camera : public Component {
 public:
  Vec4 background{0.02f, 0.02f, 0.04f, 1.f};
  float fieldOfView = 50.0f;  // vertical, degrees
  float nearPlane = 0.1f;
  float farPlane = 200.0f;
  int32_t depth = 0;          // the live camera with the highest depth renders
};

// Scene-wide look: fog and ambient light ("settings" of a scene).
struct RenderSettings {
  bool fog = true;
  Vec4 fogColor{0.05f, 0.05f, 0.08f, 1.f};
  float fogDensity = 0.02f;
  Vec4 ambient{0.08f, 0.08f, 0.1f, 1.f};
  bool vignette = true;
};

}  // namespace te
