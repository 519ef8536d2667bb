/*
 * Binds the mechanism classes to string names, and their members to field names, through one
 * chained call per class on the registry passed in. Each string is paired with a member pointer,
 * so the two can differ without the compiler noticing. Static state shared across scenes and
 * private run-time state are left out. Some of the listed fields are still overwritten by their
 * component's start() or update().
 */
#include "engine/animation/animation.h"
#include "engine/physics/physics.h"
#include "engine/scene/json.h"
#include "engine/scene/registry.h"
#include "game/mechanisms/andaime.h"
#include "game/mechanisms/ativa_algo.h"
#include "game/mechanisms/ativador.h"
#include "game/mechanisms/ativar_botao.h"
#include "game/mechanisms/colisores.h"
#include "game/mechanisms/local_corda.h"
#include "game/mechanisms/movers.h"
#include "game/mechanisms/muralha.h"
#include "game/mechanisms/obj_morte.h"
#include "game/objects/hit_record.h"

namespace tressidor {

// Registers this subsystem's components, their fields and button handlers.
void register_mechanisms(te::Registry& r) {
  // start() clears ok and each update() rewrites fwd from the plate's up axis, so neither works as
  // a lasting setting.
  r.add<Ativador>("Ativador")
      .field("jogador", &Ativador::jogador)
      .field("dist", &Ativador::dist)
      .field("portao", &Ativador::portao)
      .field("fwd", &Ativador::fwd)
      .custom("hit", hitRecord<Ativador>)
      .field("ok", &Ativador::ok)
      .field("add1", &Ativador::add1)
      .field("add2", &Ativador::add2)
      .field("s", &Ativador::s)
      .field("cachorro", &Ativador::cachorro);

  // Both plate tests receive the same hit in turn, the second plate's last, so it is no record of
  // the first plate.
  r.add<Ativador2>("Ativador2")
      .field("jogador", &Ativador2::jogador)
      .field("caixa2", &Ativador2::caixa2)
      .field("dist", &Ativador2::dist)
      .field("portao", &Ativador2::portao)
      .field("fwd", &Ativador2::fwd)
      .custom("hit", hitRecord<Ativador2>)
      .field("ok", &Ativador2::ok)
      .field("ok2", &Ativador2::ok2)
      .field("add1", &Ativador2::add1)
      .field("add2", &Ativador2::add2)
      .field("add3", &Ativador2::add3)
      .field("add4", &Ativador2::add4)
      .field("s", &Ativador2::s);

  // inicio is not listed because start() takes it from the rope's own local position; start() also
  // resets puxada.
  r.add<LocalCorda>("LocalCorda")
      .field("jogador", &LocalCorda::jogador)
      .field("corda", &LocalCorda::corda)
      .field("anim", &LocalCorda::anim)
      .field("puxada", &LocalCorda::puxada)
      .field("denovo", &LocalCorda::denovo);

  // garagem defaults to true, so an animator button must set it to false: that branch runs only
  // with garagem, ultimagaragem and grade all off. start() leaves foi alone, so a button given
  // true begins pressed.
  r.add<AtivarBotao>("AtivarBotao")
      .field("jogador", &AtivarBotao::jogador)
      .field("dist", &AtivarBotao::dist)
      .field("portao", &AtivarBotao::portao)
      .field("foi", &AtivarBotao::foi)
      .field("s", &AtivarBotao::s)
      .field("anim", &AtivarBotao::anim)
      .field("garagem", &AtivarBotao::garagem)
      .field("ultimagaragem", &AtivarBotao::ultimagaragem)
      .field("grade", &AtivarBotao::grade)
      .field("objgrade", &AtivarBotao::objgrade)
      .field("sgrade", &AtivarBotao::sgrade)
      .field("repete", &AtivarBotao::repete);

  r.add<AtivaAlgo>("AtivaAlgo").field("algo", &AtivaAlgo::algo);

  // fps gates only the objaudio switch on a level load; the frame-rate target of 300 is set either
  // way.
  r.add<AtivaAlgo1>("AtivaAlgo1")
      .field("mais", &AtivaAlgo1::mais)
      .field("objanuncio", &AtivaAlgo1::objanuncio)
      .field("fps", &AtivaAlgo1::fps)
      .field("objaudio", &AtivaAlgo1::objaudio);

  r.add<AtivaAlgo2>("AtivaAlgo2");

  // dist is an integer here, so the reach changes in whole units, while AumentaDist holds a float
  // that defaults to 0.
  r.add<ObjMorte>("ObjMorte").field("jogador", &ObjMorte::jogador).field("dist", &ObjMorte::dist);

  r.add<AumentaDist>("AumentaDist").field("jogador", &AumentaDist::jogador).field("dist", &AumentaDist::dist);

  // The slots are typed: c1, c2 and c12 are boxes, c3 to c10 capsules, c11 a sphere.
  r.add<Colisores>("Colisores")
      .field("c1", &Colisores::c1)
      .field("c2", &Colisores::c2)
      .field("c12", &Colisores::c12)
      .field("c3", &Colisores::c3)
      .field("c4", &Colisores::c4)
      .field("c5", &Colisores::c5)
      .field("c6", &Colisores::c6)
      .field("c7", &Colisores::c7)
      .field("c8", &Colisores::c8)
      .field("c9", &Colisores::c9)
      .field("c10", &Colisores::c10)
      .field("c11", &Colisores::c11)
      .field("j1", &Colisores::j1)
      .field("j2", &Colisores::j2)
      .field("j3", &Colisores::j3)
      .field("j4", &Colisores::j4)
      .field("coluna", &Colisores::coluna)
      .field("tempo", &Colisores::tempo)
      .field("boneco", &Colisores::boneco);

  // With inclina at 4, 0.35 s of blowing leans the wall 4 * 0.35 / 0.7 = 2 degrees; at the default
  // 0 it stays upright until it falls.
  r.add<Muralha>("Muralha")
      .field("concreto1", &Muralha::concreto1)
      .field("concreto2", &Muralha::concreto2)
      .field("concreto3", &Muralha::concreto3)
      .field("concreto4", &Muralha::concreto4)
      .field("concreto5", &Muralha::concreto5)
      .field("concreto6", &Muralha::concreto6)
      .field("tempo", &Muralha::tempo)
      .field("squebra", &Muralha::squebra)
      .field("inclina", &Muralha::inclina)
      .field("pe", &Muralha::pe)
      .field("poeira", &Muralha::poeira);

  // Setting any one of the three plates makes ownPlates() true.
  r.add<Andaime>("Andaime")
      .field("anim", &Andaime::anim)
      .field("esfera", &Andaime::esfera)
      .field("concreto", &Andaime::concreto)
      .field("smove1", &Andaime::smove1)
      .field("smove2", &Andaime::smove2)
      .field("smove3", &Andaime::smove3)
      .field("squebra", &Andaime::squebra)
      .field("luz1", &Andaime::luz1)
      .field("luz2", &Andaime::luz2)
      .field("luz3", &Andaime::luz3)
      .field("escombros", &Andaime::escombros)
      .field("raio", &Andaime::raio)
      .field("placa1", &Andaime::placa1)
      .field("placa2", &Andaime::placa2)
      .field("placa3", &Andaime::placa3)
      .field("dist", &Andaime::dist);

  r.add<Transit>("Transit")
      .field("movel", &Transit::movel)
      .field("tempo", &Transit::tempo)
      .field("pos1", &Transit::pos1)
      .field("pos2", &Transit::pos2)
      .field("pos3", &Transit::pos3)
      .field("pos4", &Transit::pos4)
      .field("pos5", &Transit::pos5)
      .field("pos6", &Transit::pos6);

  // At the default 45 degrees per second a full turn takes 8 s.
  r.add<Rotor>("Rotor").field("vel", &Rotor::vel);
  r.add<Rotor1>("Rotor1").field("vel", &Rotor1::vel);
}

}  // namespace tressidor
