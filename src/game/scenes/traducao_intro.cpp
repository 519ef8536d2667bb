/*
 * Chooses a language index at start and writes the three hint texts to their labels every frame.
 */
#include "game/scenes/traducao_intro.h"

#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/ui/ui.h"

namespace tressidor {

namespace {
// Both constants below fill these members by position, so a reordered member must move in each of
// them.
struct Hints {
  const char* brightness;
  const char* darkPlace;
  const char* autosave;
};
constexpr Hints kEnglish{"Increase the Brightness of Your Device", "look for a dark place to play",
                         "The game saves data automatically."};
constexpr Hints kPortuguese{"Aumente o Brilho do seu Aparelho", "procure por um lugar escuro para jogar",
                            "O jogo salva dados automaticamente."};

// A label the scene leaves out is skipped.
void write(te::TextLabel* label, const char* text) {
  if (label) label->setText(text);
}
}  // namespace

void TraducaoIntro::start() {
  // Any other language keeps the value it has: English in a fresh component.
  te::Language lang = world().platform().language;
  if (lang == te::Language::English) i = 0;
  if (lang == te::Language::Portuguese) i = 1;
}

void TraducaoIntro::update() {
  // Not just 1: an i of 2 also selects Portuguese.
  const Hints& h = i != 0 ? kPortuguese : kEnglish;
  write(pausado, h.brightness);
  write(continuar, h.darkPlace);
  write(reiniciar, h.autosave);
}

}  // namespace tressidor
