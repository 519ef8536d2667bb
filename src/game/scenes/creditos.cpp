/*
 * Sends the Escape key and the button through one method that quits the application.
 */
#include "game/scenes/creditos.h"

#include "engine/core/world.h"
#include "engine/input/input.h"

namespace tressidor {

void Creditos::update() {
  if (input().keyPressed(te::Key::Escape)) Sair();
}

void Creditos::Sair() { world().app().quit(); }

}  // namespace tressidor
