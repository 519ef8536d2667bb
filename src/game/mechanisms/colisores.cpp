#include "game/mechanisms/colisores.h"

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "game/player/jogador.h"

namespace tressidor {

namespace {
void switchCollider(te::Collider* c, bool on) {
  if (c) c->setEnabled(on);
}
te::RigidBody* bodyOf(te::Object* o) { return o ? o->get<te::RigidBody>() : nullptr; }
te::Constraints heldAtItsHeight() {
  te::Constraints c;
  c.freezePositionY = true;
  return c;
}
}  // namespace

// The death set on and the living set off when dead, the other way round when alive.
void Colisores::setSets(bool alive) {
  for (te::Collider* c : {static_cast<te::Collider*>(c1), static_cast<te::Collider*>(c2),
                          static_cast<te::Collider*>(c3), static_cast<te::Collider*>(c4),
                          static_cast<te::Collider*>(c5), static_cast<te::Collider*>(c6),
                          static_cast<te::Collider*>(c7), static_cast<te::Collider*>(c8),
                          static_cast<te::Collider*>(c9), static_cast<te::Collider*>(c10),
                          static_cast<te::Collider*>(c11), static_cast<te::Collider*>(c12)})
    switchCollider(c, !alive);
  for (te::Collider* j : {j1, j2, j3, j4}) switchCollider(j, alive);
}

// While the player lives, coluna keeps its place under him (a free body does
// not ride along with a moving parent by itself) and may not fall.
void Colisores::hold() {
  if (boneco && bonecoHome_ && boneco->parent() != bonecoHome_) {
    boneco->setParent(bonecoHome_, false);
    boneco->setLocalPosition(bonecoPos_);
  }
  te::RigidBody* rb = bodyOf(coluna);
  if (!rb) return;
  rb->setConstraints(heldAtItsHeight());
  coluna->setLocalPosition(colunaPos_);
  coluna->setLocalRotation(colunaRot_);
  rb->setVelocity(te::Vec3(0.f));
  rb->setAngularVelocity(te::Vec3(0.f));
}

// Free fall, with the model lying down on the body.
void Colisores::release() {
  te::RigidBody* rb = bodyOf(coluna);
  if (!rb) return;
  rb->setConstraints(te::Constraints::none());
  if (boneco && boneco->parent() != coluna) boneco->setParent(coluna);
}

void Colisores::start() {
  tempo = 0;
  setSets(true);
  if (coluna) {
    colunaPos_ = coluna->localPosition();
    colunaRot_ = coluna->localRotation();
  }
  if (boneco) {
    bonecoHome_ = boneco->parent();
    bonecoPos_ = boneco->localPosition();
  }
  if (te::RigidBody* rb = bodyOf(coluna)) rb->setConstraints(heldAtItsHeight());
}

void Colisores::update() {
  if (Jogador::vivo) {
    setSets(true);
    tempo = 0;
    hold();
    return;
  }
  setSets(false);
  tempo += time().delta();
  if (tempo >= 0.1f) release();
}

void Colisores::onContactStart(te::Object& other) {
  if (other.tag == "morte") Jogador::vivo = false;
}

}  // namespace tressidor
