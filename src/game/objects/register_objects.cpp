/*
 * Enters the game-object component types in the engine's registry, one r.add chain per type, each
 * under a string name. The chained calls tie further strings to pointers to members, so the
 * registry can reach a component's data without knowing its class. The string and the pointer are
 * independent: renaming a member breaks the build here, but a changed string compiles unnoticed.
 * Class-wide state such as SuporteSubir::fim has no entry, because the address of a static member
 * is an ordinary pointer and not a pointer to member.
 */
#include "engine/physics/physics.h"
#include "engine/scene/json.h"
#include "engine/scene/registry.h"
#include "game/objects/caixa.h"
#include "game/objects/caixa_grande.h"
#include "game/objects/deslize.h"
#include "game/objects/elevador.h"
#include "game/objects/escada.h"
#include "game/objects/hit_record.h"
#include "game/objects/pega_caixa.h"
#include "game/objects/suporte_subir.h"

namespace tressidor {

// Registers this subsystem's components, their fields and button handlers.
void register_objects(te::Registry& r) {
  // The ray record hit is a whole struct, so it goes through custom with hitRecord instead of
  // field, here and in the other chains that have one. Pegar and Soltar are entered as handlers,
  // which makes these two methods callable by name.
  r.add<PegaCaixa>("PegaCaixa")
      .field("fwd", &PegaCaixa::fwd)
      .field("alvo", &PegaCaixa::alvo)
      .custom("hit", hitRecord<PegaCaixa>)
      .field("dist", &PegaCaixa::dist)
      .field("distfurtivo", &PegaCaixa::distfurtivo)
      .field("objpega", &PegaCaixa::objpega)
      .field("colisorcaixa", &PegaCaixa::colisorcaixa)
      .field("tempo", &PegaCaixa::tempo)
      .field("posmao", &PegaCaixa::posmao)
      .field("osso", &PegaCaixa::osso)
      .field("blockcaixa", &PegaCaixa::blockcaixa)
      .field("lado", &PegaCaixa::lado)
      .field("distblock", &PegaCaixa::distblock)
      .handler("Pegar", &PegaCaixa::Pegar)
      .handler("Soltar", &PegaCaixa::Soltar);

  r.add<Caixa>("Caixa")
      .field("jogador", &Caixa::jogador)
      .field("distanciainicial", &Caixa::distanciainicial)
      .field("ir", &Caixa::ir)
      .field("toTarget", &Caixa::toTarget)
      .field("mao", &Caixa::mao)
      .field("tempo", &Caixa::tempo)
      .field("som", &Caixa::som)
      .field("s", &Caixa::s)
      .field("t", &Caixa::t)
      .field("colisor", &Caixa::colisor)
      .field("lancada", &Caixa::lancada)
      .field("segue1", &Caixa::segue1)
      .field("segue2", &Caixa::segue2)
      .field("sugada1", &Caixa::sugada1)
      .field("sugada2", &Caixa::sugada2)
      .field("t2", &Caixa::t2);

  // CaixaGrande::ok, which the player's push sound depends on, is shared by the class and
  // therefore not in this list.
  r.add<CaixaGrande>("CaixaGrande")
      .field("s", &CaixaGrande::s)
      .field("t", &CaixaGrande::t)
      .field("som", &CaixaGrande::som)
      .field("fwd", &CaixaGrande::fwd)
      .field("fwe", &CaixaGrande::fwe)
      .custom("hit", hitRecord<CaixaGrande>)
      .field("dist", &CaixaGrande::dist);

  // The same holds for Deslize::desliza, the switch that the player's slide and jump checks read:
  // only per-instance values are named here.
  r.add<Deslize>("Deslize")
      .field("fwd", &Deslize::fwd)
      .custom("hit", hitRecord<Deslize>)
      .field("dist", &Deslize::dist)
      .field("tdesliza", &Deslize::tdesliza)
      .field("max", &Deslize::max);

  r.add<Escada>("Escada")
      .field("escadacima", &Escada::escadacima)
      .field("escadadireita", &Escada::escadadireita)
      .field("escadaesquerda", &Escada::escadaesquerda)
      .field("jogador", &Escada::jogador)
      .field("olhar", &Escada::olhar)
      .field("base", &Escada::base)
      .field("distanciainicial", &Escada::distanciainicial)
      .field("distanciafinal", &Escada::distanciafinal)
      .field("bsobe", &Escada::bsobe)
      .field("fsobe", &Escada::fsobe)
      .field("normaliza", &Escada::normaliza)
      .field("posmeio", &Escada::posmeio)
      .field("posfim", &Escada::posfim)
      .field("posretorno", &Escada::posretorno)
      .field("posdese", &Escada::posdese)
      .field("emcima", &Escada::emcima)
      .field("toTarget", &Escada::toTarget);

  r.add<EscadaGerente>("EscadaGerente")
      .field("jogador", &EscadaGerente::jogador)
      .field("dist", &EscadaGerente::dist)
      .field("escadafilho", &EscadaGerente::escadafilho);

  // Being listed does not mean a value lasts. start() resets parte1, parte2 and t, and update()
  // recomputes fwu and fwe every frame. vel counts only until a glide has run for one frame: with
  // the default 0.5 the first frame moves at 0.5 * dt, then update() sets 1.1 for the first glide
  // and 1.5 for the second. distancia and distanciaini have no effect on the climb.
  r.add<SuporteSubir>("SuporteSubir")
      .field("jogador", &SuporteSubir::jogador)
      .field("distancia", &SuporteSubir::distancia)
      .field("distanciaini", &SuporteSubir::distanciaini)
      .field("obj1", &SuporteSubir::obj1)
      .field("obj2", &SuporteSubir::obj2)
      .field("obj3", &SuporteSubir::obj3)
      .field("obj4", &SuporteSubir::obj4)
      .field("vel", &SuporteSubir::vel)
      .field("parte1", &SuporteSubir::parte1)
      .field("parte2", &SuporteSubir::parte2)
      .field("fwu", &SuporteSubir::fwu)
      .field("fwe", &SuporteSubir::fwe)
      .custom("hit", hitRecord<SuporteSubir>)
      .field("dist1", &SuporteSubir::dist1)
      .field("dist2", &SuporteSubir::dist2)
      .field("t", &SuporteSubir::t);

  r.add<Elevador>("Elevador")
      .field("chao", &Elevador::chao)
      .field("dist", &Elevador::dist)
      .field("fwd", &Elevador::fwd)
      .custom("hit", hitRecord<Elevador>)
      .field("qualquer", &Elevador::qualquer);
}

}  // namespace tressidor
