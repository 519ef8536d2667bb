/*
 * Holds the player's small shared helpers, the reset at scene start and the contact callbacks. The
 * helpers tolerate a missing animador, and merge keyboard with touch input for the walking,
 * jumping and landing code. The callbacks only set flags, which the physics step and frame update
 * act on later.
 */
#include "game/player/jogador.h"

#include "engine/animation/animation.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "game/player/touch_script.h"

namespace tressidor {

using te::deactivate;
using te::Key;

// ---------------------------------------------------------------- helpers

te::RigidBody* Jogador::body() const { return object().get<te::RigidBody>(); }

// Without an animador no clip counts as playing, so resetStumble() then clears tropica every
// frame.
bool Jogador::playing(const char* clip) const { return animador && animador->isPlaying(clip); }

void Jogador::fade(const char* clip) {
  if (animador) animador->crossFade(clip);
}

void Jogador::setClipSpeed(const char* clip, float speed) {
  if (animador) animador->setSpeed(clip, speed);
}

bool Jogador::leftInput() const { return input().keyHeld(Key::A) || TouchScript::esquerda; }
bool Jogador::rightInput() const { return input().keyHeld(Key::D) || TouchScript::direita; }
bool Jogador::directionHeld() const { return leftInput() || rightInput(); }

void Jogador::silenceLocomotion() {
  for (te::Object* s : {ssobe, scolide, scolide2, spassos, scorre, stropica, scolideconcreto, scolide2concreto,
                        spassosconcreto, scorreconcreto, stropicaconcreto})
    deactivate(s);
}

// ---------------------------------------------------------------- start-up

void Jogador::start() {
  // Static members outlive a scene load, so those reset here would otherwise carry over from the
  // previous run.
  tpulo = 0;
  tnochao = 0;
  tanimaqueda = 0;
  animaqueda = false;
  tropica = false;
  ttropica = 0;
  encosta = false;
  sobe = false;
  for (te::Object* s : {spulo, scolide, scolide2, ssobe, scorda}) deactivate(s);
  naescada = false;
  tanimcaixa = 0;
  // Needed after a death: left false, update() would count another 3.5 s and reload the stage
  // again.
  vivo = true;
  deactivate(fundomorte);
  apertabotao = false;
  deactivate(botao);
  tbotao = 0;
  for (te::Object* o : {fumaca, spassosagua, sescada, sempurra, spassosfurtivo, botaocorda, srespiracao})
    deactivate(o);
  t3 = 0;
  tmorto = 0;
  parapique = false;
  puxacorda = false;
  tparado = 0;
}

// ---------------------------------------------------------------- contacts

void Jogador::onContactStart(te::Object& other) {
  // Only the flag changes here; the next update() freezes him and starts the restart count.
  if (other.tag == "cachorro") vivo = false;
}

// No callback clears this when contact ends; jumps and landings go by contador instead.
void Jogador::onContactStay(te::Object&) { grounded = true; }

}  // namespace tressidor
