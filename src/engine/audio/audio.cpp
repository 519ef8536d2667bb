#include "engine/audio/audio.h"

namespace te {

void Sound::onEnable() {
  playing_ = true;
  playhead = 0;
}

void Sound::onDisable() { playing_ = false; }

}  // namespace te
