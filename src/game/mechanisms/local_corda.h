#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace te {
class Animator;
class Object;
}

namespace tressidor {

// A rope spot (a "localcorda" floor patch) that names its own rope: standing
// on it makes `corda` the rope the player's pull raises, and once he pulls
// it the Animator `anim` is switched on (what the rope hauls: a door, a
// hoist). With `denovo` the rope can be pulled again once that Animator (a
// once-animator) has played to its end: the rope drops back to where it
// hung and the next pull starts it over. A spot without this part keeps
// whatever rope the player has.
class LocalCorda : public te::Component {
 public:
  te::Object* jogador = nullptr;
  te::Object* corda = nullptr;  // the rope hanging over this spot
  te::Animator* anim = nullptr; // what it hauls, switched on by the pull
  bool puxada = false;          // pulled (the Animator runs from then on)
  bool denovo = false;          // pulled again once the Animator has run its course
  te::Vec3 inicio{0.f};         // run-time: where the rope hung at start-up

  void start() override;
  void update() override;
};

}  // namespace tressidor
