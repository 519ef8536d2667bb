#include "engine/animation/animation.h"
#include "engine/scene/registry.h"
#include "engine/ui/ui.h"
#include "game/scenes/cena2.h"
#include "game/scenes/creditos.h"
#include "game/scenes/faze3.h"
#include "game/scenes/intro.h"
#include "game/scenes/naoapaga.h"
#include "game/scenes/stage_marks.h"
#include "game/scenes/traducao_intro.h"

namespace tressidor {

// Registers this subsystem's components, their fields and button handlers.
void register_scenes(te::Registry& r) {
  r.add<Intro>("Intro");
  r.add<Naoapaga>("Naoapaga")
      .field("menuobj", &Naoapaga::menuobj)
      .field("anim", &Naoapaga::anim)
      .field("cenario", &Naoapaga::cenario)
      .field("t", &Naoapaga::t)
      .handler("Inicia", &Naoapaga::Inicia);
  r.add<Faze1>("Faze1");
  r.add<Faze2>("Faze2");
  r.add<Fim>("Fim");
  r.add<Cena2>("Cena2")
      .field("caminhao", &Cena2::caminhao)
      .field("dist", &Cena2::dist)
      .field("sombra", &Cena2::sombra)
      .field("fim", &Cena2::fim)
      .field("bpausa", &Cena2::bpausa)
      .field("tempo", &Cena2::tempo);
  r.add<TraducaoIntro>("TraducaoIntro")
      .field("pausado", &TraducaoIntro::pausado)
      .field("continuar", &TraducaoIntro::continuar)
      .field("reiniciar", &TraducaoIntro::reiniciar)
      .field("i", &TraducaoIntro::i);
  r.add<Creditos>("Creditos").handler("Sair", &Creditos::Sair);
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
