/*
 * Ties the string names used in scene data to the member pointers of the two pursuer classes, so a
 * loader can fill a component without knowing its type. Plain members go through `field`, while
 * `hit` goes through `custom` with a handler that accepts nothing but null. Each class has its own
 * chain because the pointers are typed to it, so a member both share has to be listed twice. A
 * name changed here no longer matches scenes that use the old one.
 */
#include "engine/scene/json.h"
#include "engine/scene/registry.h"
#include "game/pursuers/ia_cachorro.h"
#include "game/pursuers/ia_humano.h"

namespace tressidor {

namespace {
// The last ray hit is run-time state: scene data may only leave it empty.
template <class C>
bool emptyHit(C&, const te::JsonValue& v, std::string& error) {
  // Null succeeds without touching the component, which is why the parameter has no name; `hit`
  // keeps its current value.
  if (v.isNull()) return true;
  error = "a ray hit is filled at run time; write null or leave it out";
  return false;
}
}  // namespace

// Registers this subsystem's components, their fields and button handlers.
void register_pursuers(te::Registry& r) {
  r.add<IaCachorro>("IaCachorro")
      .field("jogador", &IaCachorro::jogador)
      .field("dist", &IaCachorro::dist)
      .field("passivo", &IaCachorro::passivo)
      .field("rotacao", &IaCachorro::rotacao)
      .field("vel", &IaCachorro::vel)
      .field("mindist", &IaCachorro::mindist)
      .field("distpega", &IaCachorro::distpega)
      .field("deitado", &IaCachorro::deitado)
      .field("ativa", &IaCachorro::ativa)
      .field("fwd", &IaCachorro::fwd)
      .custom("hit", emptyHit<IaCachorro>)
      .field("distancia", &IaCachorro::distancia)
      .field("para", &IaCachorro::para)
      .field("scorre", &IaCachorro::scorre)
      .field("sataque", &IaCachorro::sataque)
      .field("scabeca", &IaCachorro::scabeca)
      .field("scheira", &IaCachorro::scheira)
      .field("schora", &IaCachorro::schora)
      .field("ataque", &IaCachorro::ataque)
      .field("tataque", &IaCachorro::tataque)
      .field("posacerto", &IaCachorro::posacerto)
      .field("filho", &IaCachorro::filho)
      .field("sono", &IaCachorro::sono)
      .field("vigia", &IaCachorro::vigia)
      .field("ouve", &IaCachorro::ouve)
      .field("tsono", &IaCachorro::tsono);

  // Not every value set here outlives start-up: `IaHumano::start` overwrites `passivo`, `ataque`,
  // `ouvindo`, `volta` and `truido`. `tataque` is left alone, so a scene value of 0.4 would bring
  // the kill check at 0.5 s forward by 0.4 s.
  r.add<IaHumano>("IaHumano")
      .field("jogador", &IaHumano::jogador)
      .field("dist", &IaHumano::dist)
      .field("passivo", &IaHumano::passivo)
      .field("rotacao", &IaHumano::rotacao)
      .field("vel", &IaHumano::vel)
      .field("mindist", &IaHumano::mindist)
      .field("distpega", &IaHumano::distpega)
      .field("deitado", &IaHumano::deitado)
      .field("ativa", &IaHumano::ativa)
      .field("fwd", &IaHumano::fwd)
      .custom("hit", emptyHit<IaHumano>)
      .field("distancia", &IaHumano::distancia)
      .field("para", &IaHumano::para)
      .field("scorre", &IaHumano::scorre)
      .field("sataque", &IaHumano::sataque)
      .field("scabeca", &IaHumano::scabeca)
      .field("ataque", &IaHumano::ataque)
      .field("tataque", &IaHumano::tataque)
      .field("posacerto", &IaHumano::posacerto)
      .field("filho", &IaHumano::filho)
      .field("segue", &IaHumano::segue)
      .field("transitavel", &IaHumano::transitavel)
      .field("pegavel", &IaHumano::pegavel)
      .field("ruido", &IaHumano::ruido)
      .field("posruido", &IaHumano::posruido)
      .field("espera", &IaHumano::espera)
      .field("velruido", &IaHumano::velruido)
      .field("ouvindo", &IaHumano::ouvindo)
      .field("volta", &IaHumano::volta)
      .field("truido", &IaHumano::truido);
}

}  // namespace tressidor
