#include "game/progress/salvar.h"

#include <algorithm>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "game/player/jogador.h"
#include "game/progress/keys.h"
#include "game/progress/store_page.h"
#include "game/scenes/naoapaga.h"
#include "game/ui/pausa.h"

namespace tressidor {

int Salvar::placeInPlay(int n) {
  // Each checkpoint's place, worked out once from the play order (asked for
  // every marker of every frame).
  static const std::vector<int> places = [] {
    int top = 0;
    for (int m : kPlayOrder) top = std::max(top, m);
    std::vector<int> p(size_t(top) + 1, 0);
    int place = 1;
    for (int m : kPlayOrder) {
      if (m >= 0 && p[size_t(m)] == 0) p[size_t(m)] = place;
      ++place;
    }
    return p;
  }();
  return n >= 0 && size_t(n) < places.size() ? places[size_t(n)] : 0;
}

te::Object* Salvar::marker(int n) const {
  switch (n) {
    case 1: return save1;
    case 2: return save2;
    case 3: return save3;
    case 4: return save4;
    case 5: return save5;
    case 6: return save6;
    case 7: return save7;
    case 8: return save8;
    case 9: return save9;
    case 10: return save10;
    case 11: return save11;
    case 12: return save12;
    case 13: return save13;
    case 14: return save14;
    case 15: return save15;
    case 16: return save16;
    case 17: return save17;
    case 18: return save18;
    case 19: return save19;
    case 20: return save20;
    case 21: return save21;
    case 22: return save22;
    case 23: return save23;
    case 24: return save24;
    case 25: return save25;
    case 26: return save26;
    case 27: return save27;
    default: return nullptr;
  }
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
  if (placeInPlay(isave) == 0) isave = 0;
  // A stage-1 checkpoint places the player in either stage; a stage-3 one
  // only in stage 3.
  if (stage1Marker(isave) || (cena3 && stage3Marker(isave))) placePlayerOn(isave);
}

void Salvar::takeMarkers() {
  for (int n : kPlayOrder) {
    if (cena3 ? !stage3Marker(n) : !stage1Marker(n)) continue;
    te::Object* m = marker(n);
    if (!jogador || !m || placeInPlay(isave) >= placeInPlay(n)) continue;
    if (te::distance(jogador->position(), m->position()) > dist) continue;
    keys::store(world().prefs(), keys::kCheckpoint, isave, n);
    if (cena3) keys::store(world().prefs(), keys::kResumeStage, Naoapaga::fazeatual, 3);
  }
}

void Salvar::update() {
  if (Jogador::vivo) takeMarkers();
}

void Salvar::Aviso() { te::setActive(aviso, true); }

void Salvar::FechaAviso() { te::setActive(aviso, false); }

// Copies the mirrors as they stand, so callers must clear them first.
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
  // Also makes update() return early, so a marker beside the player cannot be taken again right
  // after the reset.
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
