#include "game/objects/escada.h"

#include <algorithm>
#include <limits>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/input_state.h"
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
    // The ladder carries him now: whatever he rode before (an elevator floor
    // he walked off onto other ground) must not move him along with it.
    if (player.parent()) player.setParent(nullptr);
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
    // 4.3 Up, stopping at the top marker: near it, or at its height for a
    // player who is not exactly on the ladder's line.
    if (up && posfim) {
      const float top = posfim->position().y;
      te::Vec3 p = player.position();
      if (objects::distanceBetween(player, *posfim) < kTopStop || p.y >= top) {
        Jogador::para = true;
      } else {
        p.y = std::min(p.y + fsobe * dt, top);
        player.setPosition(p);
        Jogador::para = false;
      }
    }
    // 4.4 Down, stopping at the foot marker's height: the ground there ends
    // the ladder, and nothing may take him through it.
    if (down) {
      te::Vec3 p = player.position();
      const float foot = base ? base->position().y : -std::numeric_limits<float>::infinity();
      if (p.y > foot) {
        p.y = std::max(p.y - fsobe * dt, foot);
        player.setPosition(p);
      }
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
