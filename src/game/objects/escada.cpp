#include "game/objects/escada.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/core/input_state.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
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
    // 4.2 Snap onto the ladder during the first moments; from the top, on
    // until he is over the ladder's line, since the landing beside it is solid
    // under him.
    normaliza += dt;
    te::Object* target = emcima ? posdese : posmeio;
    const bool overLine = !emcima || !target || std::abs(player.position().x - target->position().x) <= kOverLine;
    if (target && (normaliza <= kSnapWindow || !overLine)) {
      toTarget = target->position();
      objects::glide(player, toTarget, kSnapRate * dt);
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
    if (down && overLine) {
      te::Vec3 p = player.position();
      const float foot = base ? base->position().y : -std::numeric_limits<float>::infinity();
      if (p.y > foot) {
        p.y = std::max(p.y - fsobe * dt, foot);
        player.setPosition(p);
      }
    }
  }

  // 4.5 At the top stop, a side held steps him off the ladder that way.
  if (Jogador::naescada && !up && !down && !Jogador::sobe && posfim) {
    const bool right = in.keyHeld(te::Key::D) || TouchScript::direita;
    const bool left = in.keyHeld(te::Key::A) || TouchScript::esquerda;
    if (right != left && player.position().y >= posfim->position().y - kTopStop) stepOff(player, right ? 1.f : -1.f);
  }

  // 5. Off the ladder.
  if (!Jogador::naescada) {
    normaliza = 0;
    Jogador::para = false;
  }
}

namespace {

bool within(const te::Object* o, const te::Object* root) {
  for (; o; o = o->parent())
    if (o == root) return true;
  return false;
}

// The first thing the ray meets that stands in his way: not his own body,
// nor a trigger other than a wall's ("parede").
std::optional<te::RayHit> firstObstacle(const te::Component& c, const te::Object& player, te::Vec3 from, te::Vec3 dir,
                                        float length) {
  for (int i = 0; i < 8 && length > 0; ++i) {
    std::optional<te::RayHit> h = objects::castRay(c, from, dir, length);
    if (!h) return h;
    const te::Collider* col = h->object->get<te::Collider>();
    const bool passes = within(h->object, &player) || (col && col->isTrigger && h->tag != "parede");
    if (!passes) return h;
    const float on = h->distance + 0.01f;
    from = from + dir * on;
    length -= on;
  }
  return std::nullopt;
}

}  // namespace

bool Escada::stepOff(te::Object& player, float side) {
  const te::Vec3 at = player.position();
  const te::Vec3 dir(side, 0, 0);
  // A wall on that side keeps him on the ladder.
  for (float h : {0.3f, 0.9f, 1.5f})
    if (firstObstacle(*this, player, at + te::Vec3(0, h, 0), dir, kStepOff + kBodyRadius)) return false;
  const te::Vec3 spot = at + dir * kStepOff;
  std::optional<te::RayHit> floor =
      firstObstacle(*this, player, spot + te::Vec3(0, kStepUp, 0), te::Vec3(0, -1, 0), kStepUp + kStepDown);
  te::Vec3 to = spot;
  if (floor) {
    to.y = floor->point.y + kStandHeight;
    // A ceiling too low over the landing keeps him on the ladder too.
    if (firstObstacle(*this, player, to + te::Vec3(0, 0.05f, 0), te::Vec3(0, 1, 0), kHeadRoom)) return false;
  }
  // On the landing, a step and no landing from a fall (no stumble); or let go
  // over open air on that side.
  player.setPosition(to);
  Jogador::naescada = false;
  if (Jogador* j = floor ? player.get<Jogador>() : nullptr) j->tnochao = 0;
  return true;
}

void EscadaGerente::start() { te::deactivate(escadafilho); }

void EscadaGerente::update() {
  if (!jogador) return;
  te::setActive(escadafilho, objects::distanceBetween(object(), *jogador) <= float(dist));
}

}  // namespace tressidor
