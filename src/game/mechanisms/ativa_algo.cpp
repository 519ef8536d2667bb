#include "game/mechanisms/ativa_algo.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/ui/pausa.h"

namespace tressidor {

void AtivaAlgo::start() { te::deactivate(algo); }

void AtivaAlgo::onContactStart(te::Object& other) {
  if (other.tag == "jogador") te::activate(algo);
}

void AtivaAlgo1::start() {
  world().app().targetFrameRate = 300;
  // The object lives across scene loads, so every reload of its scene brings
  // it again: the copy that has lived on stays, the newcomer of the same name
  // goes, or its sounds and images would double with every reload.
  for (te::Component* c : world().ofType<AtivaAlgo1>()) {
    if (c == this || !c->object().survivesLoads() || c->object().name != object().name) continue;
    spare_ = true;
    world().destroy(&object());
    return;
  }
}

void AtivaAlgo1::update() {
  if (spare_) return;
  object().dontDestroyOnLoad();
  if (mais) {
    if (Pausa::sorteio == 6) te::activate(objanuncio);
    else te::deactivate(objanuncio);
  }
}

void AtivaAlgo1::onLevelLoaded(int index) {
  if (spare_ || !fps) return;
  if (index != 0) te::activate(objaudio);
  else te::deactivate(objaudio);
}

void AtivaAlgo2::start() { Pausa::pausado = true; }

}  // namespace tressidor
