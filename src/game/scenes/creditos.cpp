/*
 * Polls Escape each frame and quits through Sair, the exit button's handler too.
 */
#include "game/scenes/creditos.h"

#include "engine/core/input_state.h"
#include "engine/core/world.h"

namespace tressidor {

void Creditos::update() {
  if (input().keyPressed(te::Key::Escape)) Sair();
}

void Creditos::Sair() { world().app().quit(); }

}  // namespace tressidor
