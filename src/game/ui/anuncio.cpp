#include "game/ui/anuncio.h"

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace tressidor {

void Anuncio::ShowAds() { world().platform().ads().show(); }

void AnuncioControle::start() {
  // A scene loaded again brings its controller again: the one that has lived
  // on stays, the newcomer of the same name goes, or the offer would double.
  for (te::Component* c : world().ofType<AnuncioControle>()) {
    if (c == this || !c->object().survivesLoads() || c->object().name != object().name) continue;
    spare_ = true;
    world().destroy(&object());
    return;
  }
  te::deactivate(Foi);
}

void AnuncioControle::update() {
  if (!spare_) object().dontDestroyOnLoad();
}

void AnuncioControle::OnShow(const std::string& zonaId) {
  std::string placement = zonaId.empty() ? id : zonaId;
  te::ShowOptions options;
  std::weak_ptr<AnuncioControle*> self = self_;
  options.resultCallback = [self](te::AdResult r) {
    if (auto alive = self.lock()) (*alive)->HandleShowResult(r);
  };
  world().platform().ads().show(placement, options);
}

void AnuncioControle::HandleShowResult(te::AdResult result) {
  switch (result) {
    case te::AdResult::Failed:
    case te::AdResult::Skipped:
    case te::AdResult::Finished:
      te::activate(Foi);
      break;
  }
}

}  // namespace tressidor
