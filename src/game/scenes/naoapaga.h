#pragma once
#include <cstdint>

#include "engine/core/component.h"

namespace te {
class Animator;
class Object;
}  // namespace te

namespace tressidor {

// Loads the title-menu and stage keys from the store at start-up. The
// instance with `cenario` set drives a stage's title menu: shown until its
// start button calls Inicia, once per launch; `anim` takes it away and
// `menuobj` goes 0.2 s after.
class Naoapaga : public te::Component {
 public:
  // Shared game state: one value for the whole run, kept across scene loads.
  static inline int32_t i = 0;
  static inline bool uso = false;
  static inline int32_t fazeatual = 0;

  static constexpr float kMenuHiddenAfter = 0.2f;

  te::Object* menuobj = nullptr;
  te::Animator* anim = nullptr;
  bool cenario = false;
  float t = 0;

  void start() override;
  void update() override;

  // Button handler of the title menu's start button.
  void Inicia();
};

}  // namespace tressidor
