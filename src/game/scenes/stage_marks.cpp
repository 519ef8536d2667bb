#include "game/scenes/stage_marks.h"

#include "engine/core/world.h"
#include "game/player/jogador.h"

namespace tressidor {

void Faze1::start() { Jogador::fazeatual = 1; }

// Requested every frame: the scene manager treats the repeats as one load.
void Fim::update() { world().scenes().load("Creditos"); }

}  // namespace tressidor
