#pragma once
#include <string>

#include "engine/core/component.h"

namespace te {
class Object;
}

namespace tressidor {

// Keeps a surviving object (the advertisement offer) out of the scenes where
// it must never show: `tela` is hidden in the scenes named in `cenas`
// (comma-separated) and shown in every other. After start-up and each load it
// stays hidden for the scene's first frame, while the new scene's pause
// component tells whether the player lives (the cue left by the last scene
// would otherwise flash the offer for a frame).
class AnuncioCenas : public te::Component {
 public:
  te::Object* tela = nullptr;
  std::string cenas = "Intro,2,Creditos";

  void start() override;
  void update() override;
  void onLevelLoaded(int index) override;

  bool hiddenIn(const std::string& scene) const;

 private:
  void hold();
  int held_ = 0;  // frame updates left before `tela` may show
};

}  // namespace tressidor
