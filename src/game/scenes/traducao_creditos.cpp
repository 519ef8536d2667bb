#include "game/scenes/traducao_creditos.h"

#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/ui/ui.h"

namespace tressidor {

// The tagline and the two buttons say what the menus say for them.
const TraducaoCreditos::Entry TraducaoCreditos::kTexts[11] = {
    {&TraducaoCreditos::indie, "An indie game", "Um jogo indie"},
    {&TraducaoCreditos::feito, "Made by", "Feito por"},
    {&TraducaoCreditos::design, "Game design", "Design do jogo"},
    {&TraducaoCreditos::programacao, "Programming", "Programação"},
    {&TraducaoCreditos::niveis, "Level design", "Design de níveis"},
    {&TraducaoCreditos::arte, "Art and animation", "Arte e animação"},
    {&TraducaoCreditos::musica, "Sound and music", "Som e música"},
    {&TraducaoCreditos::testes, "Testing", "Testes"},
    {&TraducaoCreditos::obrigado, "Thank you for playing", "Obrigado por jogar"},
    {&TraducaoCreditos::nota, "Rate this game!", "De uma nota para este jogo !"},
    {&TraducaoCreditos::sair, "exit", "Sair"},
};

void TraducaoCreditos::start() {
  // Any other language keeps the value it has: English in a fresh component.
  te::Language lang = world().platform().language;
  if (lang == te::Language::English) i = 0;
  if (lang == te::Language::Portuguese) i = 1;
}

void TraducaoCreditos::update() {
  for (const Entry& e : kTexts)
    if (te::TextLabel* label = this->*e.label) label->setText(i != 0 ? e.portuguese : e.english);
}

}  // namespace tressidor
