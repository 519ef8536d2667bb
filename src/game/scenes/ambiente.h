#pragma once
#include <cstdint>

#include "engine/core/component.h"

namespace te {
class Object;
class Light;
class Camera;
class Animator;
}  // namespace te

namespace tressidor {

// Dusk and night. Near either day marker the main light brightens up to
// 0.4; elsewhere it dims down to 0.3, and while it dims the camera takes the
// night camera's background and the scene gets the night fog. The day side
// never gives the background or the fog back.
class Iluminacao : public te::Component {
 public:
  te::Object* lampada = nullptr;          // not read
  te::Light* luz = nullptr;               // the main light
  te::Camera* objcamera = nullptr;        // the game camera
  te::Camera* objcameradia = nullptr;     // not read
  te::Camera* objcameranoite = nullptr;   // holds the night background
  bool dia = false;                       // near a day marker
  te::Object* objdia = nullptr;
  te::Object* objdia2 = nullptr;
  int32_t vel = 3;                        // not read
  int32_t dist = 200;                     // day radius around each marker

  static constexpr float kRate = 0.1f;        // intensity per second
  static constexpr float kNightFloor = 0.3f;  // dims while above
  static constexpr float kDayCeiling = 0.4f;  // brightens while at most
  static constexpr float kNightFog = 0.07f;

  void start() override;
  void update() override;
};

// Starts up to three sounds, each once its marker is near this component's
// object (4, 8 and 15 units), and never stops them.
class Musica : public te::Component {
 public:
  te::Object* obj1 = nullptr;
  te::Object* som1 = nullptr;
  te::Object* obj2 = nullptr;
  te::Object* som2 = nullptr;
  te::Object* obj3 = nullptr;
  te::Object* som3 = nullptr;

  static constexpr float kReach1 = 4, kReach2 = 8, kReach3 = 15;

  void start() override;
  void update() override;
};

// Starts a set piece (an animator) once the player comes within `dist` of
// this component's object; it is never switched off again.
class Animador : public te::Component {
 public:
  te::Object* jogador = nullptr;
  float dist = 0;
  te::Animator* anim = nullptr;

  void start() override;
  void update() override;
};

}  // namespace tressidor
