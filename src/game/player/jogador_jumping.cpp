// The player's jumps, time in the air, landings and stumbles.
#include "game/player/jogador.h"

#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "game/objects/deslize.h"
#include "game/objects/pega_caixa.h"
#include "game/player/jogador_moves.h"
#include "game/player/touch_script.h"
#include "game/scenes/faze3.h"

namespace tressidor {

using namespace player;
using te::activate;
using te::deactivate;
using te::Key;

float Jogador::CalculateJumpVerticalSpeed() const { return std::sqrt(2 * jumpHeight * gravity); }

void Jogador::resetStumble() {
  if (!playing("Tropeco")) {
    tropica = false;
    ttropica = 0;
  }
}

void Jogador::jump(float dt) {
  te::RigidBody* rb = body();
  // The body's velocity before the impulse.
  const te::Vec3 v = rb ? rb->velocity() : te::Vec3(0.f);

  // Jump start: only from the ground, with nothing else going on.
  if (contador == 1 && (input().keyPressed(Key::Space) || TouchScript::bpulo) && !pulo && !Faze3::ajoelhar &&
      !Faze3::engatinhar && !animaqueda && !tropica && !puxacorda && !Deslize::desliza && tnochao == 0 &&
      !levantar && !playing("Colide_Longo")) {
    pulo = true;
    naescada = false;
  }

  // A running jump counts its time and keeps its sound.
  if (pulo) {
    activate(spulo);
    tpulo += dt;
    parado = false;
    naescada = false;
  } else {
    deactivate(spulo);
  }

  // Take-off: the take-off speed is held for about 0.1 s.
  if (tpulo >= 0.2f && tpulo <= 0.3f) {
    if (rb) {
      rb->setVelocity(te::Vec3(v.x, CalculateJumpVerticalSpeed(), v.z));
      rb->addForce(te::Vec3(0, -gravity * rb->mass, 0));
    }
    grounded = false;
  }

  // Crouch and rise.
  if (tpulo >= 0.01f && tpulo <= 0.9f) fade("Salto");

  // Falling: the jump ends on the ground, or at 1 s.
  if (tpulo >= 0.5f) {
    fade("Caindo");
    setGravity(rb, true);
    deactivate(spulo);
    if (contador == 1 || tpulo >= 1.0f) {
      pulo = false;
      tpulo = 0;
    }
  }
}

void Jogador::inTheAir() {
  if (contador != 0) return;
  // Falling.
  fade("Caindo");
  ttropica = 0;
  tropica = false;
  naagua = false;
  // A carried box is dropped when it may be let go.
  if (PegaCaixa::ok) PegaCaixa::pega = false;
  // Steering in the air.
  if (directionHeld() && tnochao >= 0.23f) fade("MovimentoAereo");
}

void Jogador::landAndStumble(float dt) {
  // Touch-down after a fall.
  if (tnochao >= 0.2f && contador == 1) animaqueda = true;

  // The landing, hard or light by the air time.
  if (animaqueda) {
    if (tnochao > 1.0f) {
      parapique = false;
      fade("Colide_Longo");
      activate(concreto ? scolide2concreto : scolide2);
    } else if (tnochao >= 0.2f) {
      fade("Colide_Leve");
      parapique = true;
      if (!naescada) activate(concreto ? scolideconcreto : scolide);
    }
    tanimaqueda += dt;
    // Landing from a long fall while walking: a stumble.
    if (directionHeld()) {
      if (tnochao >= 0.4f && contador == 1 && !tropica) {
        tropica = true;
        setClipSpeed("Tropeco", 1);
      }
    } else {
      ttropica += 1.7f * dt;
    }
  } else {
    tanimaqueda = 0;
    parapique = false;
  }

  // The stumble.
  if (tropica) {
    if (!(tnochao > 1.0f)) {
      pulo = false;
      if (directionHeld()) fade("Tropeco");
      parapique = false;
      ttropica += dt;
      tpulo = 0;
    }
    if (ttropica >= 1.0f) {
      tropica = false;
      ttropica = 0;
    }
  } else {
    ttropica = 0;
  }

  // Recovery: the next jump becomes possible.
  auto recover = [this] {
    tnochao = 0;
    animaqueda = false;
    tanimaqueda = 0;
    for (te::Object* s : {scolide, scolide2, scolideconcreto, scolide2concreto}) deactivate(s);
  };
  if (tnochao > 1.0f) {
    if (tanimaqueda >= 1.2f) {
      taperta = 0;
      recover();
    }
  } else if (tanimaqueda >= 0.4f) {
    recover();
  }
}

}  // namespace tressidor
