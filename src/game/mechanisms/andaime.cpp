#include "game/mechanisms/andaime.h"

#include <algorithm>

#include "engine/animation/animation.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "game/mechanisms/travel.h"
#include "game/objects/probe.h"

namespace tressidor {

namespace {
constexpr float kSpeed = 5;
constexpr float kReach = 6;  // ball to target
}  // namespace

using mechanisms::moveBy;

void Andaime::start() {
  if (anim) anim->setEnabled(false);
  cima_ = posx_ = posz_ = false;
  t1_ = t2_ = t3_ = 0;
  for (bool& p : pressed_) p = false;
  for (te::Object* o : {smove1, smove2, smove3, squebra, luz1, luz2, luz3}) te::deactivate(o);
  te::deactivate(escombros);
  swing_ = Swing::Waiting;
}

Andaime::Axes Andaime::axes() {
  if (ownPlates()) return Axes{cima_, posx_, posz_, t1_, t2_, t3_};
  return Axes{cima, posx, posz, t1, t2, t3};
}

void Andaime::update() {
  const float dt = time().delta();
  const Axes a = axes();
  if (ownPlates()) pressPlates(a);
  impact();
  swing(dt);
  runEnds(a);
  zAxis(a, dt);
  xAxis(a, dt);
  upAxis(a, dt);
}

// Each of its own plates, pressed, sets its axis and holds its run timer at 0.
void Andaime::pressPlates(Axes a) {
  te::Object* plates[3] = {placa1, placa2, placa3};
  for (int i = 0; i < 3; ++i) {
    pressed_[i] = false;
    te::Object* plate = plates[i];
    if (!plate || !plate->activeInHierarchy()) continue;
    const te::Vec3 up = plate->up();
    for (float side : {0.f, -0.45f, 0.45f}) {
      te::RayHit hit;
      if (!objects::probe(*this, plate->transformPoint(te::Vec3(side, 0, 0)), up, dist, hit)) continue;
      if (hit.tag == "caixa" || hit.tag == "caixamov" || hit.tag == "jogador") {
        pressed_[i] = true;
        break;
      }
    }
  }
  if (pressed_[0]) {
    a.posx = true;
    a.t2 = 0;
  }
  if (pressed_[1]) {
    a.cima = true;
    a.t3 = 0;
  }
  if (pressed_[2]) {
    a.posz = true;
    a.t1 = 0;
  }
}

// The ball within reach of the target: the animator runs, the motors stop and
// the ball swings out at the concrete.
void Andaime::impact() {
  if (!esfera || !concreto || te::distance(esfera->position(), concreto->position()) > kReach) return;
  if (anim) anim->setEnabled(true);
  for (te::Object* o : {smove1, smove2, smove3}) te::deactivate(o);
  if (swing_ != Swing::Waiting) return;
  swingFrom_ = esfera->localPosition();
  swingT_ = 0;
  swing_ = Swing::Out;
}

// The nearest point of the concrete's box to the ball.
te::Vec3 Andaime::nearestOfConcrete() const {
  te::Vec3 to = concreto->position();
  if (const te::BoxCollider* box = concreto->get<te::BoxCollider>()) {
    te::Vec3 local = concreto->inverseTransformPoint(esfera->position()) - box->center;
    const te::Vec3 half = box->size * 0.5f;
    to = concreto->transformPoint(glm::clamp(local, -half, half) + box->center);
  }
  return to;
}

// The concrete gives way where the ball strikes it.
void Andaime::burst() {
  te::deactivate(concreto);
  te::activate(escombros);
  te::activate(squebra);
  swing_ = Swing::Back;
  swingT_ = 0;
}

void Andaime::swing(float dt) {
  if (!esfera || !concreto || swing_ == Swing::Waiting || swing_ == Swing::Done) return;
  if (swing_ == Swing::Out) {
    // Toward where the concrete is now (the scaffold may still be moving),
    // the burst in the frame the ball's surface reaches it.
    // It covers what is left of the way in what is left of the swing's time.
    swingT_ += dt;
    const te::Vec3 way = nearestOfConcrete() - esfera->position();
    const float len = glm::length(way);
    const float left = std::max(len - raio, 0.f);
    const float share = swingT_ + 1e-4f >= kSwingOut ? 1.f : std::min(dt / (kSwingOut - swingT_ + dt), 1.f);
    te::Vec3 at = esfera->position();
    if (len > 1e-5f) at += way * (left * share / len);
    te::Object* parent = esfera->parent();
    esfera->setLocalPosition(parent ? parent->inverseTransformPoint(at) : at);
    if (share >= 1.f) {
      swingHit_ = esfera->localPosition();
      burst();
    }
    return;
  }
  swingT_ += dt;
  const float k = std::min(swingT_ / kSwingBack, 1.f);
  esfera->setLocalPosition(glm::mix(swingHit_, swingFrom_, k * k * (3 - 2 * k)));
  if (k >= 1) swing_ = Swing::Done;
}

// Each run ends on its own timer (with the class-level plates, not the one its
// plate zeroes).
void Andaime::runEnds(Axes a) {
  if (a.t1 >= 7) {
    a.posz = false;
    a.t1 = 0;
    te::deactivate(smove1);
  }
  if (a.t2 >= 3) {
    a.posx = false;
    a.t2 = 0;
    te::deactivate(smove2);
  }
  if (a.t3 >= 7) {
    a.cima = false;
    a.t3 = 0;
    te::deactivate(smove3);
  }
}

void Andaime::zAxis(Axes a, float dt) {
  te::Object& me = object();
  const float z = me.localPosition().z;
  if (a.posz) {
    a.t1 += dt;
    te::activate(luz3);
    const bool moves = z > -2;
    if (moves) moveBy(me, te::Vec3(0, 0, -kSpeed * dt));
    te::setActive(smove1, moves);
  } else {
    te::deactivate(luz3);
    if (z < 17) moveBy(me, te::Vec3(0, 0, kSpeed * dt));
  }
}

void Andaime::xAxis(Axes a, float dt) {
  te::Object& me = object();
  const float x = me.localPosition().x;
  if (a.posx) {
    a.t2 += dt;
    te::activate(luz1);
    const bool moves = x < 17;
    if (moves) moveBy(me, te::Vec3(kSpeed * dt, 0, 0));
    te::setActive(smove2, moves);
  } else {
    te::deactivate(luz1);
    if (x > 0) moveBy(me, te::Vec3(-kSpeed * dt, 0, 0));
  }
}

void Andaime::upAxis(Axes a, float dt) {
  te::Object& me = object();
  const float y = me.localPosition().y;
  if (a.cima) {
    a.t3 += dt;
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
