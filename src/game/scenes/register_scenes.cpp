/*
 * Ties text names to the component types behind the scenes, and to the members and button handlers
 * those types expose. The function makes one chain of calls per type: add names the type, and the
 * field and handler calls chained to it belong to that type's entry. Nothing here creates or runs
 * a component. The strings are separate from the C++ identifiers, so renaming a member leaves its
 * string unchanged, and the compiler checks that the member exists but not how the string is
 * spelt.
 */
#include "engine/animation/animation.h"
#include "engine/render/parts.h"
#include "engine/scene/registry.h"
#include "engine/ui/ui.h"
#include "game/scenes/ambiente.h"
#include "game/scenes/cena2.h"
#include "game/scenes/creditos.h"
#include "game/scenes/enquadra_tela.h"
#include "game/scenes/faze3.h"
#include "game/scenes/intro.h"
#include "game/scenes/lotes.h"
#include "game/scenes/naoapaga.h"
#include "game/scenes/stage_marks.h"
#include "game/scenes/traducao_creditos.h"
#include "game/scenes/traducao_intro.h"

namespace tressidor {

// Registers this subsystem's components, their fields and button handlers.
void register_scenes(te::Registry& r) {
  r.add<Intro>("Intro");
  // The class-level Naoapaga::i, which Pausa compares with 0 and 1 to hide or show the play
  // controls, has no entry here, so it cannot be set through this registration.
  r.add<Naoapaga>("Naoapaga")
      .field("menuobj", &Naoapaga::menuobj)
      .field("anim", &Naoapaga::anim)
      .field("cenario", &Naoapaga::cenario)
      .field("t", &Naoapaga::t)
      .handler("Inicia", &Naoapaga::Inicia);
  // The name alone is enough: start writes a fixed stage number and reads no member.
  r.add<Faze1>("Faze1");
  // The type is empty, but it still needs an entry for its name to lead to a type.
  r.add<Faze2>("Faze2");
  // There is nothing to configure, because the load request comes from update and so depends only
  // on the component being updated.
  r.add<Fim>("Fim");
  // The field "fim" and the component "Fim" above are separate entries that differ in case.
  r.add<Cena2>("Cena2")
      .field("caminhao", &Cena2::caminhao)
      .field("dist", &Cena2::dist)
      .field("sombra", &Cena2::sombra)
      .field("fim", &Cena2::fim)
      .field("bpausa", &Cena2::bpausa)
      .field("tempo", &Cena2::tempo);
  // Here i belongs to the instance and can be a field, unlike the static Traducao::i of the menus.
  r.add<TraducaoIntro>("TraducaoIntro")
      .field("pausado", &TraducaoIntro::pausado)
      .field("continuar", &TraducaoIntro::continuar)
      .field("reiniciar", &TraducaoIntro::reiniciar)
      .field("i", &TraducaoIntro::i);
  // Pausa also registers a handler called "Sair"; the two do not clash because a handler belongs
  // to the type it is chained to.
  r.add<Creditos>("Creditos").handler("Sair", &Creditos::Sair);
  // A label left null is skipped by update. The field i matters when the device is neither English
  // nor Portuguese: start then keeps the value it finds, where 0 shows English and anything else
  // Portuguese.
  r.add<TraducaoCreditos>("TraducaoCreditos")
      .field("indie", &TraducaoCreditos::indie)
      .field("feito", &TraducaoCreditos::feito)
      .field("design", &TraducaoCreditos::design)
      .field("programacao", &TraducaoCreditos::programacao)
      .field("niveis", &TraducaoCreditos::niveis)
      .field("arte", &TraducaoCreditos::arte)
      .field("musica", &TraducaoCreditos::musica)
      .field("testes", &TraducaoCreditos::testes)
      .field("obrigado", &TraducaoCreditos::obrigado)
      .field("nota", &TraducaoCreditos::nota)
      .field("sair", &TraducaoCreditos::sair)
      .field("i", &TraducaoCreditos::i);
  // The number in each string must match its member, as in "lote3" with lote3. A swap between two
  // members of the same type would still compile.
  r.add<GerenteLotes>("GerenteLotes")
      .field("jogador", &GerenteLotes::jogador)
      .field("dist", &GerenteLotes::dist)
      .field("lote1", &GerenteLotes::lote1)
      .field("lote2", &GerenteLotes::lote2)
      .field("lote3", &GerenteLotes::lote3)
      .field("lote4", &GerenteLotes::lote4)
      .field("lote5", &GerenteLotes::lote5)
      .field("lote6", &GerenteLotes::lote6)
      .field("lote7", &GerenteLotes::lote7)
      .field("lote8", &GerenteLotes::lote8)
      .field("objlote1", &GerenteLotes::objlote1)
      .field("objlote2", &GerenteLotes::objlote2)
      .field("objlote3", &GerenteLotes::objlote3)
      .field("objlote4", &GerenteLotes::objlote4)
      .field("objlote5", &GerenteLotes::objlote5)
      .field("objlote6", &GerenteLotes::objlote6)
      .field("objlote7", &GerenteLotes::objlote7)
      .field("objlote8", &GerenteLotes::objlote8)
      .field("quarteirao1", &GerenteLotes::quarteirao1)
      .field("quarteirao2", &GerenteLotes::quarteirao2)
      .field("quarteirao3", &GerenteLotes::quarteirao3);

  // The string is the key exactly as spelt, so correcting it here alone would break the match with
  // data that uses this spelling.
  r.add<DistaciaCamera>("DistaciaCamera")
      .field("jogador", &DistaciaCamera::jogador)
      .field("dist", &DistaciaCamera::dist)
      .field("camerasegue", &DistaciaCamera::camerasegue);

  r.add<EnquadraTela>("EnquadraTela")
      .field("jogador", &EnquadraTela::jogador)
      .field("referencia", &EnquadraTela::referencia)
      .field("adiante", &EnquadraTela::adiante)
      .field("minimo", &EnquadraTela::minimo)
      .field("altura", &EnquadraTela::altura);

  r.add<Iluminacao>("Iluminacao")
      .field("lampada", &Iluminacao::lampada)
      .field("luz", &Iluminacao::luz)
      .field("objcamera", &Iluminacao::objcamera)
      .field("objcameradia", &Iluminacao::objcameradia)
      .field("objcameranoite", &Iluminacao::objcameranoite)
      .field("dia", &Iluminacao::dia)
      .field("objdia", &Iluminacao::objdia)
      .field("objdia2", &Iluminacao::objdia2)
      .field("vel", &Iluminacao::vel)
      .field("dist", &Iluminacao::dist);

  // The objects and sounds are numbered alike, 1 to 3, and each string has to keep the number of
  // its member.
  r.add<Musica>("Musica")
      .field("obj1", &Musica::obj1)
      .field("som1", &Musica::som1)
      .field("obj2", &Musica::obj2)
      .field("som2", &Musica::som2)
      .field("obj3", &Musica::obj3)
      .field("som3", &Musica::som3);

  // Field names such as "jogador" and "dist" recur under several types; each is looked up within
  // its own entry.
  r.add<Animador>("Animador")
      .field("jogador", &Animador::jogador)
      .field("dist", &Animador::dist)
      .field("anim", &Animador::anim);
  // The members pengatinhar, aberta, tengatinhar, engatinhar and arma come in two parallel sets,
  // numbered 2 and 3, so a change to one set usually needs its twin. Without a number only
  // pengatinhar and tengatinhar exist.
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
      .field("tfogo", &Faze3::tfogo)
      .field("corda", &Faze3::corda)
      .field("pengatinhar2", &Faze3::pengatinhar2)
      .field("aberta2", &Faze3::aberta2)
      .field("tengatinhar2", &Faze3::tengatinhar2)
      .field("engatinhar2", &Faze3::engatinhar2)
      .field("arma2", &Faze3::arma2)
      .field("pengatinhar3", &Faze3::pengatinhar3)
      .field("aberta3", &Faze3::aberta3)
      .field("tengatinhar3", &Faze3::tengatinhar3)
      .field("engatinhar3", &Faze3::engatinhar3)
      .field("arma3", &Faze3::arma3);
}

}  // namespace tressidor
