#pragma once
#include <cstdint>

#include "engine/core/component.h"

namespace te {
class TextLabel;
}

namespace tressidor {

// The credits' own words (the tagline, the roles, the thanks and the two
// buttons), in Portuguese on a Portuguese device and in English otherwise,
// rewritten every frame as the intro's hints are. The names stay as they are.
class TraducaoCreditos : public te::Component {
 public:
  te::TextLabel* indie = nullptr;        // "An indie game"
  te::TextLabel* feito = nullptr;        // "Made by"
  te::TextLabel* design = nullptr;       // "Game design"
  te::TextLabel* programacao = nullptr;  // "Programming"
  te::TextLabel* niveis = nullptr;       // "Level design"
  te::TextLabel* arte = nullptr;         // "Art and animation"
  te::TextLabel* musica = nullptr;       // "Sound and music"
  te::TextLabel* testes = nullptr;       // "Testing"
  te::TextLabel* obrigado = nullptr;     // "Thank you for playing"
  te::TextLabel* nota = nullptr;         // "Rate this game!"
  te::TextLabel* sair = nullptr;         // "exit"
  int32_t i = 0;                         // 0 English, otherwise Portuguese

  struct Entry {
    te::TextLabel* TraducaoCreditos::*label;
    const char* english;
    const char* portuguese;
  };
  static const Entry kTexts[11];

  void start() override;
  void update() override;
};

}  // namespace tressidor
