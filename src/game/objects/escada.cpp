#include "game/objects/escada.h"

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "game/objects/probe.h"
#include "game/player/jogador.h"
#include "game/player/touch_script.h"

namespace tressidor {

void Escada::start() {
  te::deactivate(bsobe);
  normaliza = 0;
}

void Escada::update() {
  if (!escadacima || !jogador) return;
  const float dt = time().delta();
  const te::InputState& in = input();
  const bool up = in.keyHeld(te::Key::W) || TouchScript::bsobe;
  const bool down = in.keyHeld(te::Key::S) || TouchScript::bdesce;
  te::Object& player = *jogador;

  // 1. At the foot: controls shown; elsewhere hidden unless on the ladder.
  if (base) {
    if (objects::distanceBetween(*base, player) <= distanciainicial) {
      te::activate(bsobe);
      emcima = false;
    } else if (!Jogador::naescada) {
      te::deactivate(bsobe);
    }
  }

  // 2. At the top: controls shown, down gets on; a jump or a ledge climb hides them.
  if (posretorno && objects::distanceBetween(*posretorno, player) <= distanciafinal) {
    te::activate(bsobe);
    emcima = true;
    if (down) Jogador::naescada = true;
    if (Jogador::pulo || Jogador::sobe) te::deactivate(bsobe);
  }

  // 3. Up while the controls are shown gets on.
  if (te::isActive(bsobe) && up) Jogador::naescada = true;

  // 4. On the ladder.
  if (Jogador::naescada) {
    // 4.1 Face the ladder.
    if (!Jogador::sobe && olhar) {
      te::Vec3 p = olhar->localPosition();
      p.x = 0.15f;
      olhar->setLocalPosition(p);
      p = olhar->localPosition();
      p.z = 2.f;
      olhar->setLocalPosition(p);
    }
    // 4.2 Snap onto the ladder during the first moments.
    normaliza += dt;
    if (normaliza <= kSnapWindow) {
      if (te::Object* target = emcima ? posdese : posmeio) {
        toTarget = target->position();
        objects::glide(player, toTarget, kSnapRate * dt);
      }
    }
    // 4.3 Up, stopping at the top marker.
    if (up && posfim) {
      if (objects::distanceBetween(player, *posfim) < kTopStop) {
        Jogador::para = true;
      } else {
        te::Vec3 p = player.position();
        p.y += fsobe * dt;
        player.setPosition(p);
        Jogador::para = false;
      }
    }
    // 4.4 Down, with no lower stop.
    if (down) {
      te::Vec3 p = player.position();
      p.y -= fsobe * dt;
      player.setPosition(p);
    }
  }

  // 5. Off the ladder.
  if (!Jogador::naescada) {
    normaliza = 0;
    Jogador::para = false;
  }
}

void EscadaGerente::start() { te::deactivate(escadafilho); }

void EscadaGerente::update() {
  if (!jogador) return;
  te::setActive(escadafilho, objects::distanceBetween(object(), *jogador) <= float(dist));
}

}  // namespace tressidor
