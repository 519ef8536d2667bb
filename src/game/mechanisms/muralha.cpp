#include "game/mechanisms/muralha.h"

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
}

void Muralha::update() {
  // Blowing time adds up over every box, until a little past the fall.
  if (Caixa::ok && tempo <= 0.8f) tempo += time().delta();
  if (tempo >= 0.7f) {
    setPiecesKinematic(false);
    te::activate(squebra);
  }
}

}  // namespace tressidor
