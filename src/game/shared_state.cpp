/*
 * Publishes state from the player, object, scene, mechanism, menu and progress classes in one
 * global table, under string names. Each entry pairs a "Class.member" name with the member's
 * address, so the table refers to the variables themselves. Static members such as Faze3::ajoelhar
 * outlive any scene, which keeps their addresses valid for the whole run.
 */
#include "game/shared_state.h"

#include "engine/scene/registry.h"
#include "game/player/jogador.h"
#include "game/player/touch_script.h"
#include "game/objects/pega_caixa.h"
#include "game/objects/cond_move.h"
#include "game/objects/deslize.h"
#include "game/objects/caixa.h"
#include "game/objects/caixa_grande.h"
#include "game/objects/suporte_subir.h"
#include "game/scenes/faze3.h"
#include "game/scenes/naoapaga.h"
#include "game/mechanisms/andaime.h"
#include "game/mechanisms/ativar_botao.h"
#include "game/ui/pausa.h"
#include "game/ui/ajustes.h"
#include "game/ui/traducao.h"
#include "game/progress/salvar.h"

namespace tressidor {

void registerSharedState() {
  // Bound by reference, so the entries go into the global table and not into a local copy.
  auto& s = te::SharedState::global();
  s.add("Jogador.parado", &Jogador::parado);
  s.add("Jogador.furtivo", &Jogador::furtivo);
  s.add("Jogador.pulo", &Jogador::pulo);
  s.add("Jogador.animaqueda", &Jogador::animaqueda);
  s.add("Jogador.tropica", &Jogador::tropica);
  s.add("Jogador.contador", &Jogador::contador);
  s.add("Jogador.tnochao", &Jogador::tnochao);
  s.add("Jogador.sobe", &Jogador::sobe);
  s.add("Jogador.naescada", &Jogador::naescada);
  s.add("Jogador.para", &Jogador::para);
  s.add("Jogador.tanimcaixa", &Jogador::tanimcaixa);
  s.add("Jogador.vivo", &Jogador::vivo);
  s.add("Jogador.apertabotao", &Jogador::apertabotao);
  // Not the same variable as Naoapaga.fazeatual: the stage scripts set this one as a stage starts,
  // the other is read from the stored preferences.
  s.add("Jogador.fazeatual", &Jogador::fazeatual);
  // Faze3 sets this in start when the player is within 8 units of the start point.
  s.add("Jogador.levantar", &Jogador::levantar);
  s.add("TouchScript.esquerda", &TouchScript::esquerda);
  s.add("TouchScript.direita", &TouchScript::direita);
  s.add("TouchScript.bpulo", &TouchScript::bpulo);
  s.add("TouchScript.bsobe", &TouchScript::bsobe);
  s.add("TouchScript.bdesce", &TouchScript::bdesce);
  s.add("PegaCaixa.pega", &PegaCaixa::pega);
  s.add("PegaCaixa.ncaixa", &PegaCaixa::ncaixa);
  // The class prefix keeps this apart from Caixa.ok and CaixaGrande.ok below.
  s.add("PegaCaixa.ok", &PegaCaixa::ok);
  s.add("PegaCaixa.raio", &PegaCaixa::raio);
  s.add("CondMove.condDireita", &CondMove::condDireita);
  s.add("CondMove.condEsquerda", &CondMove::condEsquerda);
  s.add("CondMove.movcaixa", &CondMove::movcaixa);
  s.add("Deslize.desliza", &Deslize::desliza);
  s.add("Caixa.ok", &Caixa::ok);
  s.add("CaixaGrande.ok", &CaixaGrande::ok);
  s.add("SuporteSubir.fim", &SuporteSubir::fim);
  s.add("SuporteSubir.condicao", &SuporteSubir::condicao);
  // This and engatinhar carry over between scenes until Faze3::start clears them.
  s.add("Faze3.ajoelhar", &Faze3::ajoelhar);
  s.add("Faze3.engatinhar", &Faze3::engatinhar);
  s.add("Naoapaga.i", &Naoapaga::i);
  // Written only by a Naoapaga with cenario set; elsewhere it holds its last value.
  s.add("Naoapaga.uso", &Naoapaga::uso);
  s.add("Naoapaga.fazeatual", &Naoapaga::fazeatual);
  s.add("Andaime.cima", &Andaime::cima);
  s.add("Andaime.posx", &Andaime::posx);
  s.add("Andaime.posz", &Andaime::posz);
  s.add("Andaime.t1", &Andaime::t1);
  s.add("Andaime.t2", &Andaime::t2);
  s.add("Andaime.t3", &Andaime::t3);
  s.add("AtivarBotao.fimdecena", &AtivarBotao::fimdecena);
  s.add("Pausa.pausado", &Pausa::pausado);
  s.add("Pausa.sorteio", &Pausa::sorteio);
  s.add("Ajustes.isom", &Ajustes::isom);
  // Separate from the i in TraducaoIntro and TraducaoCreditos, which belongs to each component.
  s.add("Traducao.i", &Traducao::i);
  s.add("Salvar.isave", &Salvar::isave);
}

}  // namespace tressidor
