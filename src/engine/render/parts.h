#pragma once
// Visual parts of scene objects: meshes, lights, cameras, and the scene-wide
// look (fog, ambient light) read from a scene's "settings" block.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/system.h"

namespace te {

// A procedural mesh with a simple material.
class Mesh final : public Component {
 public:
  std::string shape = "box";  // box, capsule, sphere, cylinder, plane
  Vec3 size{1.f};             // box extents; capsule/cylinder: (diameter, height, diameter); plane: (x, -, z)
  Vec4 color{0.5f, 0.5f, 0.5f, 1.f};
  Vec4 emissive{0.f, 0.f, 0.f, 1.f};
  bool castShadows = true;
  // A procedural surface pattern modulating the colour: "" (none), "earth",
  // "concrete", "planks". Tiles every `textureScale` units.
  std::string texture;
  float textureScale = 2.0f;
  // A procedural window pattern on the side faces of a box: a grid of
  // `windows` (cell width, cell height) centred on each face, a pane of
  // `windowPane` of each cell; a share `windowLit` of the panes glow with
  // `windowColor`, picked per pane from `windowSeed`. A zero cell: no windows.
  Vec2 windows{0.f, 0.f};
  Vec2 windowPane{0.5f, 0.55f};
  float windowLit = 0.35f;
  Vec4 windowColor{1.f, 0.8f, 0.5f, 1.f};
  int32_t windowSeed = 0;
  bool hasWindows() const { return windows.x > 0 && windows.y > 0; }
  // A faint glow over the surface, strongest on its edges (ReachGlow sets it).
  Vec4 highlight{0.f, 0.f, 0.f, 1.f};
};

enum class ShadowMode { None = 0, Soft = 1 };

class Light : public Component {
 public:
  std::string type = "directional";  // directional, point; a directional light shines along its object's forward (+z)
  Vec4 color{1.f, 1.f, 1.f, 1.f};
  float intensity = 1.0f;
  float range = 10.0f;               // point lights
  int32_t shadows = 0;               // ShadowMode: 0 none, 1 soft (directional lights)
  // Point lights: a glowing halo of this diameter (units) round the light,
  // and a soft cone of light `cone` units long shining down from it, of
  // half-angle `coneAngle` degrees. 0: none. Drawn at the beautiful quality.
  float halo = 0.f;
  float cone = 0.f;
  float coneAngle = 28.f;
  ShadowMode shadowMode() const { return shadows ? ShadowMode::Soft : ShadowMode::None; }
  void setShadowMode(ShadowMode m) { shadows = int32_t(m); }
  bool isPoint() const { return type == "point"; }
};

// On a character: wherever scenery stands more than `depth` in front of his
// rig (between him and the camera), he is drawn over it as a pale, edge-lit
// shape of `color` (alpha its strength), so he is never lost behind a box.
class Silhouette : public Component {
 public:
  Vec4 color{0.55f, 0.7f, 0.95f, 0.55f};
  float depth = 0.6f;
};

// On a character the fog must not swallow (a pursuer): the fog takes only
// (1 - `keep`) of what it takes from the rest of the scene off his rig, and a
// warm rim of `rim` (alpha its strength) outlines him.
class FogReadable : public Component {
 public:
  float keep = 0.6f;
  Vec4 rim{1.f, 0.72f, 0.42f, 1.f};
};

class Camera : public Component {
 public:
  Vec4 background{0.02f, 0.02f, 0.04f, 1.f};
  float fieldOfView = 50.0f;  // vertical, degrees
  float nearPlane = 0.1f;
  float farPlane = 200.0f;
  int32_t depth = 0;          // the live camera with the highest depth renders
};

// One layer of distant city silhouettes in the sky: buildings standing on a
// plane at world z `z` (so the camera's movement gives parallax by itself).
struct SkylineLayer {
  float z = 120.f;
  float height = 24.f;     // mean building height above the sky's base
  float variation = 0.6f;  // share of the height that varies from building to building
  float width = 10.f;      // mean building width
  Vec4 color{0.03f, 0.035f, 0.05f, 1.f};
  float lights = 0.05f;    // share of lit windows
  float haze = 0.4f;       // how much of the horizon haze veils the layer, 0..1
};

// The night sky drawn where no surface is: a gradient from `top` to
// `horizon` with haze climbing from the horizon, faint stars, the moon with
// its glow, and the skyline layers.
struct SkySettings {
  bool enabled = false;
  Vec4 top{0.012f, 0.016f, 0.04f, 1.f};
  Vec4 horizon{0.11f, 0.13f, 0.19f, 1.f};
  bool horizonFromCamera = false;   // the horizon takes the camera's background colour (dusk to night)
  float haze = 0.35f;               // how high the haze climbs (0: a hard horizon)
  Vec3 moonDirection{-0.5f, 0.45f, 1.f};  // towards the moon, world space
  float moonSize = 4.f;             // apparent diameter, degrees
  Vec4 moonColor{0.93f, 0.95f, 1.f, 1.f};
  float moonGlow = 0.6f;
  float stars = 0.5f;               // 0 none .. 1 many
  float base = 0.f;                 // world y the skyline stands on
  std::vector<SkylineLayer> skyline;
  static std::vector<SkylineLayer> defaultSkyline();
};

// Scene-wide look: fog and ambient light ("settings" of a scene).
struct RenderSettings {
  bool fog = true;
  Vec4 fogColor{0.05f, 0.05f, 0.08f, 1.f};
  float fogDensity = 0.02f;   // exponential fog: visibility exp(-density * distance)
  Vec4 ambient{0.08f, 0.08f, 0.1f, 1.f};
  bool vignette = true;
  float vignetteStrength = 0.45f;  // darkening at the corners, 0..1
  float rimStrength = 0.6f;        // back light on silhouettes
  float characterLight = 1.f;      // soft light from the eye on characters (rigs)
  float characterRim = 2.f;        // the rim on characters, times rimStrength
  SkySettings sky;
};

// Brings the scene's look toward dawn over `duration` seconds from the moment
// its object is switched on: the sky's `top` and `horizon`, the fog's colour
// and density and the ambient light, while the moon sets below the horizon
// and the stars fade. Headless too: the look is the scene's, not the window's.
class SkyFade : public Component {
 public:
  Vec4 top{0.25f, 0.32f, 0.5f, 1.f};
  Vec4 horizon{0.95f, 0.62f, 0.42f, 1.f};
  Vec4 fogColor{0.55f, 0.45f, 0.45f, 1.f};
  float fogDensity = 0.012f;
  Vec4 ambient{0.3f, 0.26f, 0.26f, 1.f};
  float duration = 5.f;

  void onEnable() override;
  void update() override;

 private:
  RenderSettings from_;
  float t_ = 0;
  bool captured_ = false;
};

// Holds the scene's RenderSettings. It runs in every mode (headless too), so
// game code that changes the fog behaves the same with or without a window;
// the renderer reads it each frame.
class SceneLook : public System {
 public:
  RenderSettings settings;
  // Reads "fog", "fogColor", "fogDensity", "ambient", "vignette",
  // "vignetteStrength", "rimStrength" and "sky"; absent keys take the defaults.
  bool applySceneSettings(World&, const JsonValue& settings, std::string& error) override;
  // The same, without a world (tests, tools).
  static bool parse(const JsonValue& settings, RenderSettings& out, std::string& error);
};

// The scene's look, or nullptr in a world without a SceneLook system.
RenderSettings* renderSettingsOf(World& w);
RenderSettings* renderSettingsOf(const Component& c);

// The live camera with the highest depth (the first of them in scene order), or nullptr.
Camera* activeCamera(World& w);
// The camera's world-to-clip transform for a view of `aspect` (width over
// height), as the renderer draws it: the side view looks along the camera's
// +z with the lane's +x on the right, so x is mirrored.
Mat4 cameraViewProjection(const Camera& c, float aspect);

}  // namespace te
