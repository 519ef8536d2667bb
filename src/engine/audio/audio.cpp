/*
 * Sounds set their own playing state and report each switch to the world's AudioSystem, if
 * present, which starts or stops voices when it next publishes.
 */
#include "engine/audio/audio.h"

#include "engine/audio/audio_system.h"
#include "engine/core/world.h"

namespace te {

void Sound::onEnable() {
  playing_ = true;
  playhead = 0;
  if (AudioSystem* a = world().system<AudioSystem>()) a->soundSwitched(*this);
}

void Sound::onDisable() {
  playing_ = false;
  if (AudioSystem* a = world().system<AudioSystem>()) a->soundSwitched(*this);
}

void Sound::onLoaded() {
  if (AudioSystem* a = world().system<AudioSystem>()) a->prepare(*this);
}

}  // namespace te
