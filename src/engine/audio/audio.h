#pragma once
// Sound objects: a sound plays while its object is active in the hierarchy.
#include <string>

#include "engine/core/component.h"

namespace te {

class AudioSystem;

class Sound : public Component {
 public:
  std::string clip;      // name of a synthesized sound recipe (assets/sounds/)
  bool loop = true;
  float volume = 1.0f;
  // Activation starts the sound from the beginning; deactivation stops it.
  // A one-shot clip (loop false) plays once per activation.
  void onEnable() override;
  void onDisable() override;
  void onLoaded() override;
  // True from activation until deactivation, or until a one-shot has played out.
  bool playing() const { return playing_; }
  double playhead = 0;   // seconds into the clip, kept by the mixer

 private:
  friend class AudioSystem;
  bool playing_ = false;
};

}  // namespace te
