#pragma once
#include "engine/core/object.h"

namespace tressidor {

// A box's impact sound: while `playing` is set, `timer` counts and the sound
// object plays; once the timer reaches `length` the sound stops and both reset.
inline void runImpactSound(bool& playing, float& timer, te::Object* sound, float length, float dt) {
  if (playing) {
    timer += dt;
    te::activate(sound);
  }
  if (timer >= length) {
    te::deactivate(sound);
    playing = false;
    timer = 0;
  }
}

}  // namespace tressidor
