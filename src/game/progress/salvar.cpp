#include "game/progress/salvar.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "game/player/jogador.h"
#include "game/progress/keys.h"
#include "game/progress/store_page.h"
#include "game/scenes/naoapaga.h"
#include "game/ui/pausa.h"

namespace tressidor {

te::Object* Salvar::marker(int n) const {
  te::Object* const markers[kMarkers] = {save1, save2, save3, save4,  save5,  save6,
                                         save7, save8, save9, save10, save11, save12};
  return n >= 1 && n <= kMarkers ? markers[n - 1] : nullptr;
}

void Salvar::placePlayerOn(int n) {
  te::Object* m = marker(n);
  if (jogador && m) jogador->setPosition(m->position());
}

void Salvar::start() {
  te::setActive(aviso, false);
  isave = world().prefs().getInt(keys::kCheckpoint);
  // A stored number the game never writes (a hand-edited or damaged store)
  // would stop every later marker: it counts as no checkpoint at all.
  if (isave < 0 || isave > kMarkers) isave = 0;
  // A stage-1 checkpoint places the player in either stage; a stage-3 one
  // only in stage 3.
  if (isave >= 1 && isave <= kLastStage1Marker) placePlayerOn(isave);
  if (cena3 && isave > kLastStage1Marker && isave <= kMarkers) placePlayerOn(isave);
}

void Salvar::takeMarkers(int first, int last) {
  for (int n = first; n <= last; ++n) {
    te::Object* m = marker(n);
    if (!jogador || !m || isave > n - 1) continue;
    if (te::distance(jogador->position(), m->position()) > dist) continue;
    keys::store(world().prefs(), keys::kCheckpoint, isave, n);
    if (n > kLastStage1Marker) keys::store(world().prefs(), keys::kResumeStage, Naoapaga::fazeatual, 3);
  }
}

void Salvar::update() {
  if (!Jogador::vivo) return;
  if (!cena3) takeMarkers(1, kLastStage1Marker);
  else takeMarkers(kLastStage1Marker + 1, kMarkers);
}

void Salvar::Aviso() { te::setActive(aviso, true); }

void Salvar::FechaAviso() { te::setActive(aviso, false); }

void Salvar::resetProgress() {
  // "isave" before "fazeatual1", as every two-key write of the game.
  world().prefs().setInt(keys::kCheckpoint, isave);
  world().prefs().setInt(keys::kResumeStage, Naoapaga::fazeatual);
}

void Salvar::Apaga() {
  te::setActive(aviso, false);
  Jogador::fazeatual = 1;
  Naoapaga::fazeatual = 0;
  isave = 0;
  Jogador::vivo = false;
  Pausa::pausado = false;
  resetProgress();
}

void Salvar::Link() { world().platform().openUrl(kStorePage); }

void Salvar::LinkeRestaura() {
  Jogador::fazeatual = 1;
  Naoapaga::fazeatual = 0;
  isave = 0;
  resetProgress();
  Link();
}

}  // namespace tressidor
