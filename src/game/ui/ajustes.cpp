/*
 * Loads the stored sound and graphics choices at start, then pushes them on each update to the
 * light, the quality settings and the panel. A button handler changes its value and leaves the
 * visible effect to the next update. Application::qualityOption can override the stored graphics
 * level, and Traducao::i picks the language of the state words. Pausa reads the static isom to
 * decide whether the game is audible.
 */
#include "game/ui/ajustes.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/platform/preferences.h"
#include "engine/render/parts.h"
#include "engine/ui/ui.h"
#include "game/progress/keys.h"
#include "game/ui/traducao.h"

namespace tressidor {

namespace {

struct Row {
  const char* english;
  const char* portuguese;
};

// The state words by value, English and Portuguese.
const Row kGraphics[] = {{"Low", "Leve"}, {"beautiful", "bonito"}};
// Indexed by isom, where 0 means sound on, so the word for "on" comes first.
const Row kSound[] = {{"Switched on", "Ligado"}, {"off", "desligado"}};

void writeWord(te::TextLabel* label, const Row& row) {
  if (!label) return;
  if (Traducao::i == 0) label->setText(row.english);
  else if (Traducao::i == 1) label->setText(row.portuguese);
}

}  // namespace

bool applyQualityLevel(te::Application& app, int32_t level) {
  te::QualitySettings& q = app.quality;
  if (level == 0) {
    q.pixelLightCount = 0;
    q.anisotropicFiltering = 0;  // disabled
    q.antiAliasing = 0;
    q.blendWeights = 1;          // one bone
  } else if (level == 1) {
    q.pixelLightCount = 1;
    q.anisotropicFiltering = 1;  // enabled, as each texture asks
    q.antiAliasing = 1;
    q.blendWeights = 2;          // two bones
  } else {
    return false;
  }
  q.level = level;
  return true;
}

void Ajustes::start() {
  isom = world().prefs().getInt(keys::kSoundOff);
  igraficos = world().prefs().getInt(keys::kHighGraphics);
}

void Ajustes::update() {
  applyShadows();
  applyGraphics();
  applySound();
}

void Ajustes::applyShadows() {
  te::setActive(obliga, ligado);
  te::setActive(obdesliga, !ligado);
  if (luz) luz->setShadowMode(ligado ? te::ShadowMode::None : te::ShadowMode::Soft);
}

void Ajustes::applyGraphics() {
  // A level chosen for this run alone wins over the stored one.
  const int option = world().app().qualityOption;
  // With option -1 and igraficos 1 the level is 1; with option 0 and igraficos 1 it is 0.
  const int32_t level = option == 0 || option == 1 ? option : igraficos;
  // The level indexes a two-entry table, so any other stored value stops here and the panel and
  // quality stay as they were.
  if (level != 0 && level != 1) return;
  writeWord(txtgraficos, kGraphics[level]);
  te::setActive(objgrafico1, level == 0);
  te::setActive(objgrafico2, level == 1);
  applyQualityLevel(world().app(), level);
}

void Ajustes::applySound() {
  if (isom != 0 && isom != 1) return;
  writeWord(txtsom, kSound[isom]);
  te::setActive(objsom1, isom == 0);
  te::setActive(objsom2, isom == 1);
}

void Ajustes::SomLiga() {
  keys::store(world().prefs(), keys::kSoundOff, isom, 0);
}

void Ajustes::SomDesliga() {
  keys::store(world().prefs(), keys::kSoundOff, isom, 1);
}

void Ajustes::Graficoleve() {
  // Without this, an option of 1 would keep winning in applyGraphics and the button would save 0
  // with no visible effect.
  world().app().qualityOption = -1;  // the menu takes over from the run's own level
  keys::store(world().prefs(), keys::kHighGraphics, igraficos, 0);
}

void Ajustes::GraficoBom() {
  world().app().qualityOption = -1;
  keys::store(world().prefs(), keys::kHighGraphics, igraficos, 1);
}

void Ajustes::Liga() { ligado = true; }

void Ajustes::Desliga() { ligado = false; }

}  // namespace tressidor
