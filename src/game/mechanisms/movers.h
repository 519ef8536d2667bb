#pragma once
#include <cstdint>

#include "engine/core/component.h"

namespace te {
class Object;
}

namespace tressidor {

// Scenery on a 45 s timetable: `movel` jumps between the waypoints, never
// travelling between them. `pos1` is only its start; `pos6` is not used.
class Transit : public te::Component {
 public:
  te::Object* movel = nullptr;
  float tempo = 0;
  te::Object* pos1 = nullptr;
  te::Object* pos2 = nullptr;
  te::Object* pos3 = nullptr;
  te::Object* pos4 = nullptr;
  te::Object* pos5 = nullptr;
  te::Object* pos6 = nullptr;

  void start() override;
  void update() override;

  // The waypoint for a clock reading (nullptr in the first 2 s: stay put).
  te::Object* waypointAt(float t) const;
};

// Turns its object at `vel` degrees per second about its own y axis.
class Rotor : public te::Component {
 public:
  int32_t vel = 45;
  void update() override;
};

// Turns its object at `vel` degrees per second about its own z axis.
class Rotor1 : public te::Component {
 public:
  int32_t vel = 45;
  void update() override;
};

}  // namespace tressidor
