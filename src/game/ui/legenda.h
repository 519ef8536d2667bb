#pragma once
#include <string>

#include "engine/core/component.h"

namespace te {
class TextLabel;
}

namespace tressidor {

// A caption of the menus beyond the fixed texts of `Traducao` (a cancel
// button's word, what the advertisement button does, a toggle's state): its
// English and Portuguese texts come from the scene, and it writes the one of
// the game's language (`Traducao::i`) into its label every frame.
class Legenda : public te::Component {
 public:
  te::TextLabel* rotulo = nullptr;  // the label; empty: the one on its own object
  std::string ingles;
  std::string portugues;

  void start() override;
  void update() override;
};

}  // namespace tressidor
