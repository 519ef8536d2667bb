// The player's frame update, in the order its parts run, and his death:
// frozen and silent, then the stage starts again.
#include "game/player/jogador.h"

#include "engine/animation/animation.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/platform/preferences.h"
#include "game/objects/deslize.h"
#include "game/player/jogador_moves.h"
#include "game/scenes/naoapaga.h"

namespace tressidor {

using namespace player;
using te::activate;
using te::deactivate;

void Jogador::update() {
  const float dt = time().delta();

  if (vivo) {
    // Alive: animation on, no backdrop.
    if (animador) animador->setEnabled(true);
    deactivate(fundomorte);
    // Turn the model toward the look target.
    face(dt);
    // Idle clips while standing still.
    idle(dt);
    if (!sobe) {
      // Stumble reset.
      resetStumble();
      // Footstep, running, stumble and water sounds; the wider collider; ladder and push sounds.
      surfaceSounds();
      // Slide.
      slide(dt);
      // Stealth keys.
      stealthKeys();
      // Jump start and jump timeline.
      jump(dt);
      // Ground probe with tags.
      probeGround();
      // Button press.
      pressButton(dt);
      // Ground contact.
      groundContact(dt);
      // In the air.
      inTheAir();
      // Landing and stumbling, not while sliding.
      if (!Deslize::desliza) landAndStumble(dt);
    }
    // Ledge climb on or off.
    climbLedge(dt);
    // Ladder.
    ladder();
    // Ground contact ends the ladder.
    if (contador == 1) naescada = false;
    // Grab clip.
    grabClip(dt);
  } else {
    // Dead: frozen behind the backdrop, silent.
    whileDead();
  }
  // Stealth silences the normal footsteps, alive or dead.
  silenceStealth();
  // Time since death.
  if (!vivo) deadCount(dt);
  // Restart the stage 3.5 s after a death.
  restart();
  // Rope pull, alive or dead.
  pullRope(dt);
}

void Jogador::whileDead() {
  if (animador) animador->setEnabled(false);
  setKinematic(body(), true);
  activate(fundomorte);
  deactivate(spulo);
  // No prompt offers him anything while he lies dead.
  deactivate(botao);
  deactivate(botaocorda);
  silenceLocomotion();
}

void Jogador::deadCount(float dt) {
  tmorto += dt;
  deactivate(spulo);
  silenceLocomotion();
  deactivate(spassosfurtivo);
  deactivate(srespiracao);
}

void Jogador::restart() {
  if (tmorto < 3.5f) return;
  if (final1) {
    world().scenes().load("2");
    return;
  }
  if (fazeatual == 1) {
    Naoapaga::fazeatual = 0;
    world().prefs().setInt("fazeatual1", Naoapaga::fazeatual);
    world().scenes().load("1");
  }
  if (fazeatual == 3) {
    Naoapaga::fazeatual = 3;
    world().prefs().setInt("fazeatual1", Naoapaga::fazeatual);
    world().scenes().load("3");
  }
}

}  // namespace tressidor
