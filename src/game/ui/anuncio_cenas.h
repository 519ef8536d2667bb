#pragma once
#include <string>

#include "engine/core/component.h"

namespace te {
class Object;
}

namespace tressidor {

// Keeps a surviving object (the advertisement offer) out of the scenes where
// it must never show: `tela` is hidden in the scenes named in `cenas`
// (comma-separated) and shown in every other, at start-up and at each load.
class AnuncioCenas : public te::Component {
 public:
  te::Object* tela = nullptr;
  std::string cenas = "Intro,2,Creditos";

  void start() override;
  void onLevelLoaded(int index) override;

  bool hiddenIn(const std::string& scene) const;

 private:
  void apply();
};

}  // namespace tressidor
