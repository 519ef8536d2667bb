#include "game/ui/anuncio_cenas.h"

#include <sstream>

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace tressidor {

bool AnuncioCenas::hiddenIn(const std::string& scene) const {
  std::stringstream list(cenas);
  for (std::string name; std::getline(list, name, ',');)
    if (name == scene) return true;
  return false;
}

void AnuncioCenas::hold() {
  te::deactivate(tela);
  held_ = 1;
}

void AnuncioCenas::start() { hold(); }

void AnuncioCenas::onLevelLoaded(int) { hold(); }

void AnuncioCenas::update() {
  if (held_ > 0) {
    --held_;
    return;
  }
  bool show = !hiddenIn(world().scenes().currentName());
  if (tela && tela->activeSelf() != show) tela->setActive(show);
}

}  // namespace tressidor
