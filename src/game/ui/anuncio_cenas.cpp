#include "game/ui/anuncio_cenas.h"

#include <string_view>

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace tressidor {

bool AnuncioCenas::hiddenIn(const std::string& scene) const {
  // Walked in place: asked every frame, so it builds no strings.
  // An empty tail (after a last comma, or an empty list) names no scene.
  std::string_view rest = cenas;
  for (std::size_t comma; (comma = rest.find(',')) != std::string_view::npos; rest.remove_prefix(comma + 1))
    if (rest.substr(0, comma) == scene) return true;
  return !rest.empty() && rest == scene;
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
