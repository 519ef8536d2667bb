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

void AnuncioCenas::apply() { te::setActive(tela, !hiddenIn(world().scenes().currentName())); }

void AnuncioCenas::start() { apply(); }

void AnuncioCenas::onLevelLoaded(int) { apply(); }

}  // namespace tressidor
