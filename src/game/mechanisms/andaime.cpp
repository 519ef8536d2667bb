/*
 * Drives a scaffold from static flags and timers, so whatever sets a flag needs no pointer to this
 * object. Each frame first checks the ball against the target, then ends the runs whose time is
 * up, then moves each axis out while its flag is set and back towards rest while it is clear.
 */
#include "game/mechanisms/andaime.h"

#include "engine/animation/animation.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "game/mechanisms/travel.h"

namespace tressidor {

namespace {
constexpr float kSpeed = 5;
constexpr float kReach = 6;  // ball to target
}  // namespace

using mechanisms::moveBy;

void Andaime::start() {
  if (anim) anim->setEnabled(false);
  // Sounds and lights go off here, but the static flags and timers are left alone, so a run under
  // way at a scene load carries on.
  for (te::Object* o : {smove1, smove2, smove3, squebra, luz1, luz2, luz3}) te::deactivate(o);
}

void Andaime::update() {
  const float dt = time().delta();
  impact();
  runEnds();
  zAxis(dt);
  xAxis(dt);
  upAxis(dt);
}

// The ball at the target: the animator runs, the concrete breaks, the motors stop.
void Andaime::impact() {
  if (!esfera || !concreto || te::distance(esfera->position(), concreto->position()) > kReach) return;
  if (anim) anim->setEnabled(true);
  te::activate(squebra);
  for (te::Object* o : {smove1, smove2, smove3}) te::deactivate(o);
}

// Each run ends on its own timer, which is not the one its plate zeroes.
void Andaime::runEnds() {
  if (t1 >= 7) {
    posz = false;
    t1 = 0;
    te::deactivate(smove1);
  }
  // At speed 5, three seconds cover about 15, so a run from rest at 0 turns back before the limit
  // of 17.
  if (t2 >= 3) {
    posx = false;
    t2 = 0;
    te::deactivate(smove2);
  }
  if (t3 >= 7) {
    cima = false;
    t3 = 0;
    te::deactivate(smove3);
  }
}

void Andaime::zAxis(float dt) {
  te::Object& me = object();
  const float z = me.localPosition().z;
  if (posz) {
    t1 += dt;
    te::activate(luz3);
    // From 17 to -2 is 19 units, about 3.8 s at speed 5; for the rest of the 7 s the scaffold
    // waits there with its light on and `smove1` off.
    const bool moves = z > -2;
    if (moves) moveBy(me, te::Vec3(0, 0, -kSpeed * dt));
    te::setActive(smove1, moves);
  } else {
    te::deactivate(luz3);
    if (z < 17) moveBy(me, te::Vec3(0, 0, kSpeed * dt));
  }
}

void Andaime::xAxis(float dt) {
  te::Object& me = object();
  const float x = me.localPosition().x;
  if (posx) {
    t2 += dt;
    te::activate(luz1);
    const bool moves = x < 17;
    if (moves) moveBy(me, te::Vec3(kSpeed * dt, 0, 0));
    te::setActive(smove2, moves);
  } else {
    te::deactivate(luz1);
    if (x > 0) moveBy(me, te::Vec3(-kSpeed * dt, 0, 0));
  }
}

void Andaime::upAxis(float dt) {
  te::Object& me = object();
  const float y = me.localPosition().y;
  if (cima) {
    t3 += dt;
    te::activate(luz2);
    const bool moves = y < 2;
    if (moves) moveBy(me, te::Vec3(0, kSpeed * dt, 0));
    te::setActive(smove3, moves);
  } else {
    te::deactivate(luz2);
    if (y > -4) moveBy(me, te::Vec3(0, -kSpeed * dt, 0));
  }
}

}  // namespace tressidor
