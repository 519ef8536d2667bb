#pragma once
#include <cstdint>

#include "engine/core/component.h"

namespace te {
class Object;
}

namespace tressidor {

// The pause menu, and the global switches that follow from it: the time
// scale (0 while paused), the listener volume (muted while paused or while
// the sound is switched off) and the play controls (hidden while paused and
// while the title menu is up). Its handlers only set flags, except `Sair`;
// the frame update applies them. It also publishes the advertisement cue.
class Pausa : public te::Component {
 public:
  // Shared game state: one value for the whole run, kept across scene loads.
  static inline bool pausado = false;
  static inline int32_t sorteio = 0;  // 6 while the player is dead, 0 while he lives

  te::Object* menu = nullptr;     // the pause menu panel
  te::Object* objetos = nullptr;  // the play controls
  te::Object* config = nullptr;   // the settings panel inside the menu
  bool opcoes = false;            // the settings panel is open
  te::Object* som = nullptr;      // the listener; the volume is set on the global one
  bool comsom = false;            // sound audible from the next frame update on

  void start() override;
  void update() override;

  // Button handlers.
  void Pausa_();  // registered as "Pausa"
  void Continua();
  void Reinicia();
  void Configuracoes();
  void FechaConfiguracoes();
  void Sair();

 private:
  void applyPause();
  void applyRunning();
};

}  // namespace tressidor
