#include "game/player/touch_script.h"

#include <cmath>

#include "engine/core/object.h"
#include "engine/ui/ui.h"
#include "game/objects/pega_caixa.h"
#include "game/player/jogador.h"

namespace tressidor {

TouchScript::TouchScript()
    : slots_{{{&posclique, &botao, &posbotao, &raio, &distancia},
              {&posclique2, &botao2, &posbotao2, &raio2, &distancia2},
              {&posclique3, &botao3, &posbotao3, &raio3, &distancia3},
              {&posclique4, &botao4, &posbotao4, &raio4, &distancia4},
              {&posclique5, &botao5, &posbotao5, &raio5, &distancia5},
              {&posclique6, &botao6, &posbotao6, &raio6, &distancia6}}} {}

// The flag that button k (0-based, left to down) sets.
bool* TouchScript::flag(int k) {
  static bool* const flags[5] = {&esquerda, &direita, &bpulo, &bsobe, &bdesce};
  return flags[k];
}

bool TouchScript::extraCondition(int k) const {
  // Up and down answer only while the up button is shown.
  if (k == 3 || k == 4) return botao4 && botao4->object().activeInHierarchy();
  return true;
}

void TouchScript::update() {
  const te::InputState& in = input();

  // Centres: where each button image sits on the screen.
  for (Slot& s : slots_)
    if (*s.botao) *s.posbotao = (*s.botao)->screenPosition();

  // Radii: from the image's scale direction and the screen width.
  for (Slot& s : slots_) {
    if (!*s.botao) continue;
    te::Vec3 scale = (*s.botao)->scale();
    float len = glm::length(scale);
    float sx = len > 0 ? scale.x / len : 0.f;
    float r = sx * in.screenWidth / 10;
    *s.raio = r + r / 10;
  }

  // Late release: a button whose last tested point lay outside lets go.
  for (int k = 0; k < 5; ++k)
    if (*slots_[k].distancia > *slots_[k].raio) *flag(k) = false;

  const bool canGrab = te::isActive(objpega) && Jogador::contador == 1;

  // Keyboard grab.
  if (in.keyHeld(te::Key::RightShift) && canGrab) PegaCaixa::pega = true;

  // Pointer grab.
  posclique6 = in.pointer;
  distancia6 = te::distance(posclique6, posbotao6);
  if (distancia6 < raio6 && canGrab) PegaCaixa::pega = true;

  // No touch: every button lets go, and so does the grab when it may.
  if (in.touchCount() == 0) {
    esquerda = false;
    direita = false;
    bpulo = false;
    bdesce = false;
    bsobe = false;
    if (!in.keyHeld(te::Key::RightShift) && PegaCaixa::ok) PegaCaixa::pega = false;
  }

  // Touches: any touch inside a button sets its flag.
  if (in.touchCount() >= 1) {
    for (const te::Touch& t : in.touches) {
      for (int k = 0; k < 5; ++k) {
        Slot& s = slots_[k];
        *s.posclique = t.position;
        *s.distancia = te::distance(t.position, *s.posbotao);
        if (*s.distancia < *s.raio && extraCondition(k)) *flag(k) = true;
      }
    }
  }
}

}  // namespace tressidor
