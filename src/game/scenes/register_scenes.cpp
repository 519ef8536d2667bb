#include "engine/scene/registry.h"
#include "game/scenes/faze3.h"

namespace tressidor {

// Registers this subsystem's components, their fields and button handlers.
void register_scenes(te::Registry& r) {
  r.add<Faze3>("Faze3")
      .field("tajoelhar", &Faze3::tajoelhar)
      .field("tengatinhar", &Faze3::tengatinhar)
      .field("jogador", &Faze3::jogador)
      .field("pajoelha", &Faze3::pajoelha)
      .field("pajoelha2", &Faze3::pajoelha2)
      .field("pengatinhar", &Faze3::pengatinhar)
      .field("fundo", &Faze3::fundo)
      .field("pinicio", &Faze3::pinicio)
      .field("boneco", &Faze3::boneco)
      .field("objfogo", &Faze3::objfogo)
      .field("objfogo2", &Faze3::objfogo2)
      .field("objfogo3", &Faze3::objfogo3)
      .field("fogo", &Faze3::fogo)
      .field("tfogo", &Faze3::tfogo);
}

}  // namespace tressidor
