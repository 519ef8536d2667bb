/*
 * Ties text names to the fields and button handlers of four components, so that scene data can
 * fill the fields and buttons can reach the handlers. One registry passes through four chains, one
 * for each component. Plain names lead straight to a member through its pointer, while names of
 * run-time records lead to a reader that refuses whatever it is given. The values set this way are
 * what the components' own update code later works from, so a name, its member and the scene data
 * have to agree.
 */
#include "engine/animation/animation.h"
#include "engine/scene/json.h"
#include "engine/scene/registry.h"
#include "engine/ui/ui.h"
#include "game/objects/cond_move.h"
#include "game/player/jogador.h"
#include "game/player/mostra_controles.h"
#include "game/player/touch_script.h"

namespace tressidor {

namespace {
// Fields that hold run-time records (ray hits, touches): known by name, never
// written in scene data.
template <class C>
auto runTimeOnly() {
  // Neither the component nor the value is looked at, so even a well-formed entry is refused and
  // the component stays as it was. The template parameter only gives the reader the component type
  // its chain needs.
  return [](C&, const te::JsonValue&, std::string& error) {
    error = "this field is filled at run time and cannot be set in scene data";
    // False goes together with the filled error text, so the caller learns both that the entry
    // failed and why.
    return false;
  };
}
}  // namespace

// Registers this subsystem's components, their fields and button handlers.
void register_player(te::Registry& r) {
  // The flags that other classes read as Jogador::vivo, parado, contador and fazeatual belong to
  // the class rather than to one object, and have no name here. Scene data therefore cannot set
  // them through this chain. "hit" keeps its name but takes no value.
  r.add<Jogador>("Jogador")
      .field("travadoz", &Jogador::travadoz)
      .field("boneco", &Jogador::boneco)
      .field("olhar", &Jogador::olhar)
      .field("rotacao", &Jogador::rotacao)
      .field("vel", &Jogador::vel)
      .field("taperta", &Jogador::taperta)
      .field("tpulo", &Jogador::tpulo)
      .field("tanimaqueda", &Jogador::tanimaqueda)
      .field("ttropica", &Jogador::ttropica)
      .field("dist", &Jogador::dist)
      .field("fwd", &Jogador::fwd)
      .field("velar", &Jogador::velar)
      .custom("hit", runTimeOnly<Jogador>())
      .field("gravity", &Jogador::gravity)
      .field("jumpHeight", &Jogador::jumpHeight)
      .field("grounded", &Jogador::grounded)
      .field("encosta", &Jogador::encosta)
      .field("tsobe", &Jogador::tsobe)
      .field("fsobe", &Jogador::fsobe)
      .field("spassos", &Jogador::spassos)
      .field("scorre", &Jogador::scorre)
      .field("stropica", &Jogador::stropica)
      .field("scolide", &Jogador::scolide)
      .field("scolide2", &Jogador::scolide2)
      .field("spassosconcreto", &Jogador::spassosconcreto)
      .field("scorreconcreto", &Jogador::scorreconcreto)
      .field("stropicaconcreto", &Jogador::stropicaconcreto)
      .field("scolideconcreto", &Jogador::scolideconcreto)
      .field("scolide2concreto", &Jogador::scolide2concreto)
      .field("spassosagua", &Jogador::spassosagua)
      .field("sescada", &Jogador::sescada)
      .field("sempurra", &Jogador::sempurra)
      .field("spassosfurtivo", &Jogador::spassosfurtivo)
      .field("srespiracao", &Jogador::srespiracao)
      .field("spulo", &Jogador::spulo)
      .field("ssobe", &Jogador::ssobe)
      .field("colisorgordo", &Jogador::colisorgordo)
      .field("animador", &Jogador::animador)
      .field("animcaixa", &Jogador::animcaixa)
      .field("concreto", &Jogador::concreto)
      .field("tmorto", &Jogador::tmorto)
      .field("fundomorte", &Jogador::fundomorte)
      .field("botao", &Jogador::botao)
      .field("tbotao", &Jogador::tbotao)
      .field("fumaca", &Jogador::fumaca)
      .field("agua", &Jogador::agua)
      .field("naagua", &Jogador::naagua)
      .field("parapique", &Jogador::parapique)
      .field("puxacorda", &Jogador::puxacorda)
      .field("tpuxacorda", &Jogador::tpuxacorda)
      .field("botaocorda", &Jogador::botaocorda)
      .field("cordaobj", &Jogador::cordaobj)
      .field("scorda", &Jogador::scorda)
      .field("tparado", &Jogador::tparado)
      .field("forcanoar", &Jogador::forcanoar)
      .field("final1", &Jogador::final1)
      .field("t3", &Jogador::t3)
      .handler("Apertabotao", &Jogador::Apertabotao)
      .handler("ApertabotaCorda", &Jogador::ApertabotaCorda);

  // While this stays null, update() returns early and no image is switched.
  r.add<MostraControles>("MostraControles").field("objetos", &MostraControles::objetos);
  // Five fields for each of six buttons, the first set without a number. The component's slots
  // point at these same members, so update() sees what is set here. For a button with an image,
  // centre and radius are measured again every frame, which overwrites values from scene data: a
  // scale of (1, 1, 1) on a screen 1000 wide gives 57.7 plus a tenth, about 63.5. Only the scale's
  // direction counts, so (2, 2, 2) gives the same radius.
  r.add<TouchScript>("TouchScript")
      .custom("toque", runTimeOnly<TouchScript>())
      .field("posclique", &TouchScript::posclique)
      .field("botao", &TouchScript::botao)
      .field("posbotao", &TouchScript::posbotao)
      .field("raio", &TouchScript::raio)
      .field("distancia", &TouchScript::distancia)
      .field("posclique2", &TouchScript::posclique2)
      .field("botao2", &TouchScript::botao2)
      .field("posbotao2", &TouchScript::posbotao2)
      .field("raio2", &TouchScript::raio2)
      .field("distancia2", &TouchScript::distancia2)
      .field("posclique3", &TouchScript::posclique3)
      .field("botao3", &TouchScript::botao3)
      .field("posbotao3", &TouchScript::posbotao3)
      .field("raio3", &TouchScript::raio3)
      .field("distancia3", &TouchScript::distancia3)
      .field("posclique4", &TouchScript::posclique4)
      .field("botao4", &TouchScript::botao4)
      .field("posbotao4", &TouchScript::posbotao4)
      .field("raio4", &TouchScript::raio4)
      .field("distancia4", &TouchScript::distancia4)
      .field("posclique5", &TouchScript::posclique5)
      .field("botao5", &TouchScript::botao5)
      .field("posbotao5", &TouchScript::posbotao5)
      .field("raio5", &TouchScript::raio5)
      .field("distancia5", &TouchScript::distancia5)
      .field("posclique6", &TouchScript::posclique6)
      .field("botao6", &TouchScript::botao6)
      .field("posbotao6", &TouchScript::posbotao6)
      .field("raio6", &TouchScript::raio6)
      .field("distancia6", &TouchScript::distancia6)
      .field("objpega", &TouchScript::objpega);

  // This component is declared under game/objects but gets its names here, so a new field that
  // scenes should set needs its line in this chain.
  r.add<CondMove>("CondMove")
      .field("direita", &CondMove::direita)
      .field("esquerda", &CondMove::esquerda)
      .field("fwd", &CondMove::fwd)
      .field("fwe", &CondMove::fwe)
      .custom("hit", runTimeOnly<CondMove>())
      .field("contador", &CondMove::contador)
      .field("dist", &CondMove::dist)
      .field("t", &CondMove::t);
}

}  // namespace tressidor
