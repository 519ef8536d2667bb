#include "game/scenes/faze3.h"

#include "engine/animation/animation.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "game/player/jogador.h"
#include "game/scenes/reach.h"

namespace tressidor {

void Faze3::start() {
  Jogador::fazeatual = 3;
  tfogo = 0;
  fogo = false;
  // A player placed at the start point wakes up where the truck left him; one
  // put back at a checkpoint farther on is already on his feet.
  if (within(jogador, pinicio, kStandUpReach)) Jogador::levantar = true;
  tajoelhar = 0;
  ajoelhar = false;
  engatinhar = false;
  engatinhar2 = false;
  tengatinhar2 = 0;
  arma2 = true;
  engatinhar3 = false;
  tengatinhar3 = 0;
  arma3 = true;
  te::deactivate(fundo);
  te::deactivate(objfogo);
  te::deactivate(objfogo2);
  te::deactivate(objfogo3);
}

void Faze3::update() {
  const float dt = time().delta();
  kneel(dt);
  crawl(dt);
  fire(dt);
}

// The ending: within reach the kneel is ordered again every frame, so it only
// drops for the one frame in which its 20 s run out.
void Faze3::kneel(float dt) {
  if (within(jogador, pajoelha2, kKneelReach)) {
    ajoelhar = true;
    te::activate(fundo);
  }
  if (ajoelhar) tajoelhar += dt;
  if (tajoelhar >= kKneelLength) {
    ajoelhar = false;
    tajoelhar = 0;
  }
}

// The fence's crawl runs once per load: its timer is never reset while the
// scene runs. The hoarding's runs whenever he comes into its reach while its
// gap is open, once each time; he crawls while either runs.
void Faze3::crawl(float dt) {
  // The shared flag as the frame finds it, less the hoarding's part, is the
  // fence's crawl (the two places lie far apart).
  bool fence = engatinhar && !engatinhar2 && !engatinhar3;
  if (within(jogador, pengatinhar, kCrawlReach) && tengatinhar <= kCrawlLength) fence = true;
  if (fence) tengatinhar += dt;
  if (tengatinhar >= kCrawlLength) fence = false;

  gapCrawl(dt, pengatinhar2, aberta2, tengatinhar2, engatinhar2, arma2);
  gapCrawl(dt, pengatinhar3, aberta3, tengatinhar3, engatinhar3, arma3);
  engatinhar = fence || engatinhar2 || engatinhar3;
}

// A crawl under a gap that opens and shuts: it starts within reach while the
// gap is open, once each time he comes into reach.
void Faze3::gapCrawl(float dt, te::Object* point, te::Object* open, float& t, bool& on, bool& armed) {
  const bool near = within(jogador, point, kCrawlReach);
  if (!near && !on) armed = true;
  if (near && armed && !on && open && open->activeInHierarchy()) {
    on = true;
    armed = false;
    t = 0;
  }
  if (on) t += dt;
  if (t >= kCrawlLength) {
    on = false;
    t = 0;
  }
}

// The rope pull lights the fire; it spreads on its own after the pull ends.
void Faze3::fire(float dt) {
  te::ClipAnimation* clips = boneco ? boneco->get<te::ClipAnimation>() : nullptr;
  const Jogador* j = jogador ? jogador->get<Jogador>() : nullptr;
  const bool suaCorda = !corda || (j && j->cordaobj == corda);
  if (clips && clips->isPlaying("PuxaCorda") && suaCorda) {
    fogo = true;
    tfogo += dt;
  } else if (fogo) {
    tfogo += dt;
  }
  if (tfogo >= kFire1) te::activate(objfogo);
  if (tfogo >= kFire2) te::activate(objfogo2);
  if (tfogo >= kFire3) te::activate(objfogo3);
}

}  // namespace tressidor
