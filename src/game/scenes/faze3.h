#pragma once
#include <cstdint>

#include "engine/core/component.h"

namespace te {
class Object;
}

namespace tressidor {

// The scripted events of stage 3: the stand-up at the start point, the kneel
// at the end with its backdrop, the crawl under the fallen fence (once per
// load), the crawls under things hoisted and dropped again (`pengatinhar2`
// and `pengatinhar3`: only while `aberta2` / `aberta3` is active, again each
// time he comes back into its reach), and the
// fire that spreads in three steps once the rope `corda` has been pulled (any
// rope when it is not set).
class Faze3 : public te::Component {
 public:
  // Shared game state: one value for the whole run, kept across scene loads.
  static inline bool ajoelhar = false;
  static inline bool engatinhar = false;

  float tajoelhar = 0;
  float tengatinhar = 0;
  te::Object* jogador = nullptr;
  te::Object* pajoelha = nullptr;  // not read
  te::Object* pajoelha2 = nullptr;
  te::Object* pengatinhar = nullptr;
  te::Object* fundo = nullptr;
  te::Object* pinicio = nullptr;
  te::Object* boneco = nullptr;
  te::Object* objfogo = nullptr;
  te::Object* objfogo2 = nullptr;
  te::Object* objfogo3 = nullptr;
  bool fogo = false;
  float tfogo = 0;
  te::Object* corda = nullptr;        // the rope that lights the fire
  te::Object* pengatinhar2 = nullptr;
  te::Object* aberta2 = nullptr;      // active while the second crawl's gap is open
  float tengatinhar2 = 0;
  bool engatinhar2 = false;           // crawling there
  bool arma2 = true;                  // the second crawl may start (he left its reach since the last)
  te::Object* pengatinhar3 = nullptr; // a third, the same way
  te::Object* aberta3 = nullptr;
  float tengatinhar3 = 0;
  bool engatinhar3 = false;
  bool arma3 = true;

  static constexpr float kStandUpReach = 8;
  static constexpr float kKneelReach = 3;
  static constexpr float kKneelLength = 20;
  static constexpr float kCrawlReach = 3;
  static constexpr float kCrawlLength = 3.7f;
  static constexpr float kFire1 = 5.7f;
  static constexpr float kFire2 = 9.7f;
  static constexpr float kFire3 = 12.7f;

  void start() override;
  void update() override;

 private:
  void kneel(float dt);
  void crawl(float dt);
  void gapCrawl(float dt, te::Object* point, te::Object* open, float& t, bool& on, bool& armed);
  void fire(float dt);
};

}  // namespace tressidor
