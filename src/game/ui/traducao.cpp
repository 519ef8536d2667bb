/*
 * Picks a language index at start, then walks one table each frame and rewrites the labels whose
 * text differs. Because the index is static, the settings panel reads the same choice, and a label
 * that appears or is altered later is put right on the next update.
 */
#include "game/ui/traducao.h"

#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/ui/ui.h"

namespace tressidor {

// Each row pairs a pointer to member with the name used to register that field, so one table
// serves both registration and translation.
const Traducao::Entry Traducao::kTexts[17] = {
    {&Traducao::pausado, "pausado", "Game Paused", "Jogo Pausado"},
    {&Traducao::continuar, "continuar", "Continue", "Continuar"},
    {&Traducao::reiniciar, "reiniciar", "Restart current level", "Reiniciar nível atual"},
    {&Traducao::config, "config", "Settings", "Configurações"},
    {&Traducao::sair, "sair", "exit", "Sair"},
    {&Traducao::nota, "nota", "Rate this game!", "De uma nota para este jogo !"},
    {&Traducao::opcoes, "opcoes", "Settings", "Configurações"},
    {&Traducao::sombras, "sombras", "Shadows", "Sombras"},
    {&Traducao::qualidade, "qualidade", "Quality", "Qualidade"},
    {&Traducao::graficos, "graficos", "Graphics", "Gráficos"},
    {&Traducao::som, "som", "Sound", "Som"},
    {&Traducao::apaga, "apaga", "Delete data", "Apagar dados"},
    {&Traducao::certeza, "certeza", "Are you sure you want to delete all saved data?",
     "Tem certeza que deseja apagar todos os dados salvos ?"},
    {&Traducao::apaga2, "apaga2", "Delete data", "Apagar dados"},
    {&Traducao::indie, "indie", "An indie game", "Um jogo indie"},
    {&Traducao::precione, "precione", "Press to start", "Precione para iniciar"},
    {&Traducao::nota2, "nota2", "Rate this game!", "De uma nota para este jogo !"},
};

void Traducao::start() {
  te::Language l = world().platform().language;
  if (l == te::Language::English) i = 0;
  else if (l == te::Language::Portuguese) i = 1;
  // Any other language keeps the value: English in a new run.
}

void Traducao::update() {
  // The choice below takes any value but 0 as Portuguese, so other values must leave here.
  if (i != 0 && i != 1) return;
  // Compared in place: a text already shown costs no string per frame.
  for (const Entry& e : kTexts) {
    te::TextLabel* label = this->*e.label;
    const char* text = i == 0 ? e.english : e.portuguese;
    // Labels that were not bound stay null and are passed over.
    if (label && label->text != text) label->text = text;
  }
}

}  // namespace tressidor
