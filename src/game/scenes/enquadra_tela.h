#pragma once
// Framing by the screen's shape: the stage camera's field of view follows
// the screen's aspect so that a phone held sideways (19.5:9) shows as much
// of the lane as the wide screen the stage is drawn for, with the player
// larger, and a narrow screen (4:3) widens instead of cutting the lane
// ahead. Two limits hold over that: at least `adiante` units of lane show
// ahead of the player, and he never takes less than `minimo` of the
// screen's height (the second wins where both cannot hold).
#include "engine/core/component.h"

namespace te {
class Object;
}

namespace tressidor {

class EnquadraTela : public te::Component {
 public:
  te::Object* jogador = nullptr;  // whose depth and height frame the view
  float referencia = 16.f / 9.f;  // the screen aspect the camera's own field of view is written for
  float adiante = 7.f;            // lane units that show ahead of the player, at his depth
  float minimo = 0.12f;           // his least share of the screen's height
  float altura = 1.75f;           // his height

  // The vertical field of view (degrees) for a screen of `aspect`, a camera
  // written with `authored` degrees at `referencia`, the player at `depth`
  // along the camera's view.
  float fieldOfViewFor(float authored, float aspect, float depth) const;

  void start() override;
  void lateUpdate() override;

 private:
  float authored_ = 0;  // the camera's field of view as the scene gives it
};

}  // namespace tressidor
