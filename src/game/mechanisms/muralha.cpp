#include "game/mechanisms/muralha.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "game/objects/caixa.h"
#include "game/objects/probe.h"

namespace tressidor {

void Muralha::setPiecesKinematic(bool on) {
  for (te::Object* piece : {concreto1, concreto2, concreto3, concreto4, concreto5, concreto6})
    if (piece) objects::setKinematic(*piece, on);
}

void Muralha::start() {
  setPiecesKinematic(true);
  tempo = 0;
  te::deactivate(squebra);
  rest_.clear();
  for (te::Object* piece : {concreto1, concreto2, concreto3, concreto4, concreto5, concreto6})
    if (piece) rest_.push_back({piece, piece->localPosition(), piece->localRotation()});
  leaned_ = 0;
  blowing_ = false;
  fallen_ = false;
}

// Every piece turned about the wall's foot `pe` by `degrees` toward +x, from its rest.
void Muralha::lean(float degrees) {
  const te::Quat turn = glm::angleAxis(glm::radians(-degrees), te::Vec3(0, 0, 1));
  for (const Rest& r : rest_) {
    if (r.piece->parent() != &object()) continue;  // a piece moved elsewhere is left alone
    r.piece->setLocalPosition(pe + turn * (r.position - pe));
    r.piece->setLocalRotation(turn * r.rotation);
  }
  leaned_ = degrees;
}

void Muralha::update() {
  // Blowing time adds up over every box, until a little past the fall.
  if (Caixa::ok && tempo <= 0.8f) tempo += time().delta();
  // A blow that starts raises dust at the wall.
  if (Caixa::ok && !blowing_ && !fallen_ && poeira) {
    te::deactivate(poeira);
    te::activate(poeira);
  }
  blowing_ = Caixa::ok;
  if (tempo >= 0.7f) {
    // Freed from where it was built, so that it falls as it always has.
    if (!fallen_ && leaned_ != 0) lean(0);
    setPiecesKinematic(false);
    te::activate(squebra);
    fallen_ = true;
    return;
  }
  // Held, it gives a little more with each blow (written only when it changes).
  const float want = inclina * std::min(tempo / 0.7f, 1.f);
  if (want != leaned_) lean(want);
}

}  // namespace tressidor
