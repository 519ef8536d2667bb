// The player carried up a ledge, and on a ladder.
#include "game/player/jogador.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "game/objects/cond_move.h"
#include "game/objects/deslize.h"
#include "game/player/jogador_moves.h"
#include "game/player/touch_script.h"

namespace tressidor {

using namespace player;
using te::activate;
using te::deactivate;
using te::Key;

void Jogador::climbLedge(float dt) {
  te::RigidBody* rb = body();
  if (sobe) {
    // Carried up a ledge: kinematic, silent but for the climb.
    vel = 0;
    deactivate(sempurra);
    CondMove::movcaixa = false;
    Deslize::desliza = false;
    tsobe += dt;
    setGravity(rb, false);
    pulo = false;
    tpulo = 0;
    tnochao = 0;
    fade("Subir");
    setKinematic(rb, true);
    for (te::Object* s : {scorre, spassos, spassosconcreto, scorreconcreto}) deactivate(s);
    activate(ssobe);
    taperta = 0;
    deactivate(stropica);
    setLocalZ(olhar, 0);
    if (naescada) setLocalX(olhar, 1);
    naescada = false;
  } else {
    tsobe = 0;
    // On a ladder the very next step makes the body kinematic again; it is
    // left kinematic here rather than switched twice in one frame.
    if (!naescada) setKinematic(rb, false);
    setGravity(rb, true);
    deactivate(ssobe);
  }
}

void Jogador::ladder() {
  if (naescada) {
    if (!sobe) {
      // On the ladder: held in place, climbing clips by the input. A climb
      // is no run: stepped off at the top, he walks before he runs again.
      setKinematic(body(), true);
      tnochao = 0.4f;
      taperta = 0;
      const bool up = input().keyHeld(Key::W) || TouchScript::bsobe;
      const bool down = input().keyHeld(Key::S) || TouchScript::bdesce;
      if (up) {
        if (!para) {
          fade("SubirEscada");
          setClipSpeed("SubirEscada", 1);
        }
      } else {
        fade("ParadoEscada");
      }
      if (para && !down) fade("ParadoEscada");
      if (down) {
        fade("SubirEscada");
        setClipSpeed("SubirEscada", -1);
      }
    }
    // Jump off the ladder.
    if (input().keyPressed(Key::Space) || TouchScript::bpulo) {
      contador = 1;
      pulo = true;
      vel = 1.5f;
    }
  } else if (!apertabotao) {
    setLocalZ(olhar, 0);
  }
}

}  // namespace tressidor
