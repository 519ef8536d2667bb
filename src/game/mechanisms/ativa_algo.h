#pragma once
#include <cstdint>

#include "engine/core/component.h"

namespace te {
class Object;
}

namespace tressidor {

// Shows `algo` when the player's body first touches this object.
class AtivaAlgo : public te::Component {
 public:
  te::Object* algo = nullptr;

  void start() override;
  void onContactStart(te::Object& other) override;
};

// Lives for the whole run: sets the frame-rate target, keeps its (root)
// object across scene loads, shows `objanuncio` while the pause menu cues an
// advertisement (`mais`), and keeps `objaudio` off in the scene of index 0
// and on in every other (`fps`).
class AtivaAlgo1 : public te::Component {
 public:
  bool mais = false;
  te::Object* objanuncio = nullptr;
  bool fps = false;
  te::Object* objaudio = nullptr;

  void start() override;
  void update() override;
  void onLevelLoaded(int index) override;

 private:
  bool spare_ = false;  // a copy brought by a reloaded scene while the first lives on
};

// Opens the scene with the pause menu shown.
class AtivaAlgo2 : public te::Component {
 public:
  void start() override;
};

}  // namespace tressidor
