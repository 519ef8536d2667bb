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
  // A one-shot clip (loop false) plays once per activation. The audio
  // hand-over at the end of the frame decides: a sound switched off and on
  // again since the last one stayed on, and plays on.
  void onEnable() override;
  void onDisable() override;
  void onLoaded() override;
  // True from activation until deactivation, or until a one-shot has played out.
  bool playing() const { return playing_; }
  double playhead = 0;   // seconds into the clip, kept by the mixer

 private:
  friend class AudioSystem;
  bool playing_ = false;
  bool switched_ = false;  // waits for the audio hand-over
};

}  // namespace te
