#pragma once
#include <cstdint>

#include "engine/core/component.h"

namespace te {
class TextLabel;
}

namespace tressidor {

// Fills the menus' labels in English or Portuguese, chosen once per run from
// the device's language, and publishes the language for the settings panel.
class Traducao : public te::Component {
 public:
  // Shared game state: one value for the whole run, kept across scene loads.
  static inline int32_t i = 0;  // 0 English, 1 Portuguese

  te::TextLabel* pausado = nullptr;
  te::TextLabel* continuar = nullptr;
  te::TextLabel* reiniciar = nullptr;
  te::TextLabel* config = nullptr;
  te::TextLabel* sair = nullptr;
  te::TextLabel* nota = nullptr;
  te::TextLabel* opcoes = nullptr;
  te::TextLabel* sombras = nullptr;
  te::TextLabel* qualidade = nullptr;
  te::TextLabel* graficos = nullptr;
  te::TextLabel* som = nullptr;
  te::TextLabel* apaga = nullptr;
  te::TextLabel* certeza = nullptr;
  te::TextLabel* apaga2 = nullptr;
  te::TextLabel* indie = nullptr;
  te::TextLabel* precione = nullptr;
  te::TextLabel* nota2 = nullptr;

  void start() override;
  void update() override;

  // The labels in table order, with their English and Portuguese texts.
  struct Entry {
    te::TextLabel* Traducao::*label;
    const char* name;
    const char* english;
    const char* portuguese;
  };
  static const Entry kTexts[17];
};

}  // namespace tressidor
