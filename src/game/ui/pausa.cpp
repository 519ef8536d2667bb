#include "game/ui/pausa.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/player/jogador.h"
#include "game/scenes/naoapaga.h"
#include "game/ui/ajustes.h"

namespace tressidor {

void Pausa::start() { pausado = false; }

void Pausa::update() {
  te::World& w = world();
  // A window that loses the focus, or is minimised, pauses a game in play:
  // a stage past its title menu, with a pause menu to leave the pause by.
  // Where there is none (the intro, the credits) the scene plays on.
  if (input().focusLost && Naoapaga::i == 1 && menu) pausado = true;

  // The advertisement cue.
  if (Jogador::vivo) sorteio = 0;
  else if (sorteio == 0) sorteio = 6;

  w.app().fullScreen = true;
  // Last frame's choice reaches the listener now: one frame late on purpose.
  w.app().listenerVolume = comsom ? 1.f : 0.f;

  if (pausado) applyPause();
  else applyRunning();

  if (Naoapaga::i == 0) te::deactivate(objetos);
}

void Pausa::applyPause() {
  te::deactivate(objetos);
  world().time().timeScale = 0;
  comsom = false;
  te::activate(menu);
  te::setActive(config, opcoes);
}

void Pausa::applyRunning() {
  if (Naoapaga::i == 1) te::activate(objetos);
  te::deactivate(menu);
  te::deactivate(config);
  if (Ajustes::isom == 0) comsom = true;
  world().time().timeScale = 1;
}

void Pausa::Pausa_() { pausado = true; }

void Pausa::Continua() {
  pausado = false;
  opcoes = false;
}

void Pausa::Reinicia() {
  pausado = false;
  Jogador::vivo = false;
  opcoes = false;
}

void Pausa::Configuracoes() { opcoes = true; }

void Pausa::FechaConfiguracoes() { opcoes = false; }

void Pausa::Sair() { world().app().quit(); }

}  // namespace tressidor
