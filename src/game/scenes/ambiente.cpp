/*
 * Runs three effects driven by distance: lighting, sounds and a set piece. Each start sets the
 * initial state, and each update measures positions afresh and acts on the result.
 */
#include "game/scenes/ambiente.h"

#include "engine/animation/animation.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/render/parts.h"
#include "game/scenes/reach.h"

namespace tressidor {

namespace {

void switchOn(te::Animator* a, bool on) {
  if (a) a->setEnabled(on);
}

}  // namespace

void Iluminacao::start() { dia = false; }

void Iluminacao::update() {
  float reach = float(dist);
  dia = within(&object(), objdia, reach) || within(&object(), objdia2, reach);
  if (!luz) return;
  float dt = time().delta();
  if (!dia) {
    // The look is written only on frames that dim: at 0.1 per second, going from 0.4 to 0.3 takes
    // about one second.
    if (luz->intensity > kNightFloor) {
      luz->intensity -= kRate * dt;
      if (objcamera && objcameranoite) objcamera->background = objcameranoite->background;
      if (te::RenderSettings* look = te::renderSettingsOf(*this)) look->fogDensity = kNightFog;
    }
  } else if (luz->intensity <= kDayCeiling) {
    // The test comes before the step, so 0.4 with a dt of 0.02 ends at 0.402 and then holds.
    luz->intensity += kRate * dt;
  }
}

void Musica::start() {
  te::deactivate(som1);
  te::deactivate(som2);
  te::deactivate(som3);
}

void Musica::update() {
  if (within(&object(), obj1, kReach1)) te::activate(som1);
  if (within(&object(), obj2, kReach2)) te::activate(som2);
  if (within(&object(), obj3, kReach3)) te::activate(som3);
}

void Animador::start() { switchOn(anim, false); }

void Animador::update() {
  if (jogador && te::distance(object().position(), jogador->position()) <= dist) switchOn(anim, true);
}

}  // namespace tressidor
