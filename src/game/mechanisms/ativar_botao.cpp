#include "game/mechanisms/ativar_botao.h"

#include "engine/animation/animation.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "game/mechanisms/travel.h"
#include "game/player/jogador.h"

namespace tressidor {

void AtivarBotao::start() { te::deactivate(s); }

void AtivarBotao::update() {
  const float dt = time().delta();
  // 1. Pressed while the player performs the press within reach.
  //    A repeating button counts only a press begun after its last run.
  if (rearmed_ && !Jogador::apertabotao) rearmed_ = false;
  if (Jogador::apertabotao && !rearmed_ && jogador &&
      te::distance(object().position(), jogador->position()) <= dist)
    foi = true;
  // 2. Grille: gone, its sound on.
  if (grade && foi) {
    te::deactivate(objgrade);
    te::activate(sgrade);
  }
  // 3. Animator mode.
  if (!garagem && !ultimagaragem && !grade && foi && anim) {
    // (Switched on by the last update, it has not started over yet: its
    // finished state is the last run's.)
    const bool wasOn = anim->enabled();
    if (repete && wasOn && !justOn_ && anim->finished()) {
      // Played out: off until the next press, which starts it over.
      anim->setEnabled(false);
      foi = false;
      rearmed_ = true;
    } else {
      anim->setEnabled(true);
      justOn_ = !wasOn;
    }
  }
  // 4. The garage gate rises once pressed and drops shut otherwise.
  if (garagem && portao) te::setActive(s, mechanisms::driveGate(*portao, foi, mechanisms::kGarageGate, dt));
  // 5. The last garage ends the scene; its sound stays on.
  if (ultimagaragem && foi) {
    te::activate(s);
    fimdecena = true;
  }
}

}  // namespace tressidor
