#include "game/objects/suporte_subir.h"

#include "engine/core/input_state.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "game/objects/pega_caixa.h"
#include "game/objects/probe.h"
#include "game/player/jogador.h"
#include "game/player/touch_script.h"

namespace tressidor {

void SuporteSubir::start() {
  parte1 = false;
  parte2 = false;
  t = 0;
}

void SuporteSubir::update() {
  const float dt = time().delta();
  te::Object& support = object();

  // 1. Ray directions.
  fwu = support.up();
  fwe = -support.right();

  // 2. Waypoints, taken once for this frame.
  const te::Vec3 p1 = obj1 ? obj1->position() : te::Vec3(0.f);
  const te::Vec3 p4 = obj4 ? obj4->position() : te::Vec3(0.f);
  const te::Vec3 p3 = obj3 ? obj3->position() : te::Vec3(0.f);

  // 3. Trigger: the player right above the support.
  if (objects::probe(*this, support.position(), fwu, dist1, hit) && hit.tag == "jogador") {
    // 3.1 No stumble or hard landing here.
    Jogador::tropica = false;
    Jogador::animaqueda = false;
    // 3.2 Jump held against something ahead starts the climb.
    const bool jump = input().keyHeld(te::Key::Space) || TouchScript::bpulo;
    if (jump && PegaCaixa::raio) {
      Jogador::sobe = true;
      parte1 = true;
    }
  }

  // 4. The climb, whichever support started it.
  if (!Jogador::sobe) return;
  // 4.1 First glide.
  if (parte1 && jogador && obj1) objects::glide(*jogador, p1, vel * dt);
  // 4.2 Phase switch when the probe at obj2 sees the player.
  if (obj2 && objects::probe(*this, obj2->position(), fwe, dist2, hit) && hit.tag == "jogador") {
    parte1 = false;
    parte2 = true;
  }
  // 4.3 Second glide.
  if (parte2 && jogador && obj4) objects::glide(*jogador, p4, vel * dt);
  // 4.4 End when the probe at obj3 sees the player: a last nudge, then off.
  //     The climb ends in that frame even when the frame alone outlasts the
  //     nudge bound, so that a long frame cannot leave the player stuck.
  if (obj3 && objects::probe(*this, obj3->position(), fwe, dist2, hit) && hit.tag == "jogador") {
    t += dt;
    if (t <= kEndBound && jogador) objects::glide(*jogador, p3, kNudgeRate * dt);
    parte1 = false;
    parte2 = false;
    Jogador::sobe = false;
    t = 0;
  }
  // 4.5 Rate for the next frame.
  if (parte1) vel = kRatePhase1;
  if (parte2) vel = kRatePhase2;
}

}  // namespace tressidor
