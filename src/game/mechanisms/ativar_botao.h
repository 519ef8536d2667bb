#pragma once
#include <cstdint>

#include "engine/core/component.h"

namespace te {
class Object;
class Animator;
}  // namespace te

namespace tressidor {

// A wall button the player presses with the action button, within `dist` of
// it. Once pressed it stays pressed. Its modes are independent: `garagem`
// drives the gate `portao`, `grade` removes the grille `objgrade`,
// `ultimagaragem` marks the end of the scene, and with none of the three it
// switches the animator `anim` on. With `repete`, an animator-mode button is
// pressed again once its (not looping) animator has played to its end: a
// buzzer that can be rung as often as the player likes, one ring at a time.
class AtivarBotao : public te::Component {
 public:
  te::Object* jogador = nullptr;
  float dist = 0.5f;              // reach, between the button and the player
  te::Object* portao = nullptr;   // garage gate
  bool foi = false;               // pressed; never cleared
  te::Object* s = nullptr;        // gate sound
  te::Animator* anim = nullptr;   // animator mode
  bool garagem = true;
  bool ultimagaragem = false;
  bool grade = false;
  te::Object* objgrade = nullptr; // the grille
  te::Object* sgrade = nullptr;   // grille sound
  bool repete = false;            // animator mode: pressed again after each run

  // Shared game state: one value for the whole run, kept across scene loads.
  static inline bool fimdecena = false;

  void start() override;
  void update() override;

 private:
  bool rearmed_ = false;  // repeat: waits for the press that ended to be over
  bool justOn_ = false;   // repeat: the animator was switched on by the last update
};

}  // namespace tressidor
