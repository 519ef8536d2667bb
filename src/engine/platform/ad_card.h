#pragma once
// The advertising provider of desktop builds: no network serves them, so an
// advertisement is the studio's own announcement, a full-screen card drawn
// with the UI over the game, which is suspended meanwhile (no game time, no
// sound), as a phone suspends a game that an advertisement covers. It counts
// down, offers to skip after a few seconds and reports finished or skipped; a
// placement it does not know, or a request while a card is up, fails at once.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/platform/platform.h"

namespace te {

class Image;
class TextLabel;
class World;

// The card on screen: counts real (unscaled) seconds, so it runs on while the
// game is paused, and goes away when it reports.
class AdCard : public Component {
 public:
  float length = 6;     // seconds until it has finished
  float skipAfter = 3;  // seconds until the skip button shows
  float elapsed = 0;
  std::function<void(AdResult)> done;
  TextLabel* countdown = nullptr;
  Object* skip = nullptr;          // the skip button, shown from `skipAfter` on
  const Image* skipImage = nullptr;

  void update() override;
  // Skips the advertisement (the skip button's tap does this).
  void Skip();
  bool reported() const { return reported_; }

 private:
  void report(AdResult r);
  bool reported_ = false;
};

class LocalCardAds : public AdsService {
 public:
  LocalCardAds(World& world, Language language) : world_(world), language_(language) {}
  std::vector<std::string> placements{"video", "rewardedVideo"};
  float length = 6;
  float skipAfter = 3;
  // The card showing now, or nullptr.
  AdCard* card() const;

 protected:
  void present(const std::string& placement, std::function<void(AdResult)> done) override;

 private:
  World& world_;
  Language language_;
};

}  // namespace te
