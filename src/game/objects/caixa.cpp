#include "game/objects/caixa.h"

#include "engine/core/object.h"
#include "game/objects/impact_sound.h"
#include "engine/core/time.h"
#include "game/objects/pega_caixa.h"
#include "game/objects/probe.h"
#include "game/player/jogador.h"

namespace tressidor {

void Caixa::start() {
  te::Object& box = object();
  // 1. Not gliding.
  ir = false;
  // 2. An ordinary body with its own collider.
  objects::setKinematic(box, false);
  objects::setOwnCollider(box, true);
  // 3. Timers.
  t2 = 0;
  tempo = 0;
  t = 0;
  s = false;
  // 4. Nothing is being blown.
  ok = false;
  blown_ = false;
  // 5. Full size, one axis at a time.
  if (colisor) {
    te::Vec3 size = colisor->size;
    size.x = 1;
    colisor->setSize(size);
    size = colisor->size;
    size.y = 1;
    colisor->setSize(size);
    size = colisor->size;
    size.z = 1;
    colisor->setSize(size);
  }
}

void Caixa::fixedUpdate() {
  const float dt = time().delta();
  te::Object& box = object();

  // 1. A held grab freezes every box's own stepping.
  if (PegaCaixa::pega) return;

  // 2. An ordinary box is put back on the lane.
  if (!lancada) {
    te::Vec3 p = box.position();
    if (p.z != 0.f) box.setPosition(te::Vec3(p.x, p.y, 0.f));
    return;
  }

  // 3. Intake: drawn toward the intake point.
  if (segue1 && objects::distanceBetween(box, *segue1) <= kIntakeRadius) {
    objects::glide(box, segue1->position(), kGlideRate * dt);
    te::activate(sugada1);
    te::deactivate(sugada2);
  }

  // 4. Passage: out at the outlet.
  if (segue1 && segue2 && objects::distanceBetween(box, *segue1) <= kPassageRadius) {
    box.setPosition(segue2->position());
    ok = true;
    blown_ = true;
  }

  // 5. Blow along +x and upward: this box, out of its own transport.
  if (blown_) {
    te::Vec3 p = box.position();
    p.x += kBlowX * dt;
    box.setPosition(p);
    p = box.position();
    p.y += kBlowY * dt;
    box.setPosition(p);
    t2 += dt;
    te::activate(sugada2);
  }

  // 6. End of the blow.
  if (t2 >= kBlowLength) {
    te::Vec3 p = box.position();
    box.setPosition(te::Vec3(p.x, p.y, 0.f));
    ok = false;
    blown_ = false;
    t2 = 0;
    te::deactivate(sugada1);
  }
}

void Caixa::update() {
  const float dt = time().delta();
  te::Object& box = object();

  // 1. Impact sound, 0.2 s from its start.
  runImpactSound(s, t, som, kImpactLength, dt);

  // 2. Attach to the hand, or drop.
  if (PegaCaixa::pega) {
    if (jogador && objects::distanceBetween(box, *jogador) <= distanciainicial && PegaCaixa::ncaixa == 0 &&
        Jogador::tanimcaixa >= kAttachDelay) {
      objects::setKinematic(box, true);
      objects::setOwnCollider(box, false);
      ir = true;
      PegaCaixa::ncaixa = 1;
    }
  } else {
    ir = false;
    objects::setKinematic(box, false);
    objects::setOwnCollider(box, true);
    tempo = 0;
    box.setParent(nullptr);
    PegaCaixa::ncaixa = 0;
    if (colisor && colisor->size.x < 1.f) objects::resize(*colisor, 2.f * dt);
  }

  // 3. Where the hand is.
  if (mao) toTarget = mao->position();

  // 4. Gliding into the hand.
  if (ir) {
    if (tempo <= kGlideWindow && mao) objects::glide(box, toTarget, kGlideRate * dt);
    objects::setKinematic(box, true);
    objects::setOwnCollider(box, false);
    tempo += dt;
    if (colisor && colisor->size.x > 0.12f) objects::resize(*colisor, -8.f * dt);
  }

  // 5. Settled in the hand.
  if (tempo >= kSettled) {
    ir = false;
    if (colisor && colisor->size.x > 0.2f) objects::resize(*colisor, -2.f * dt);
  }
}

void Caixa::lateUpdate() {
  // Rides in the hand from 0.2 s after being taken.
  if (tempo >= kParentFrom && mao) object().setParent(mao);
}

void Caixa::onContactStart(te::Object&) { s = true; }

void Caixa::onContactEnd(te::Object&) {}

}  // namespace tressidor
