/*
 * Ties Sound's members to named scene fields, with a validator that stops at the first bad value,
 * testing volume before clip.
 */
#include "engine/audio/register_audio.h"

#include <cmath>

#include "engine/audio/audio.h"
#include "engine/audio/sound_library.h"
#include "engine/scene/registry.h"

namespace te {

void registerAudio(Registry& r) {
  r.add<Sound>("Sound")
      .field("clip", &Sound::clip)
      .field("loop", &Sound::loop)
      .field("volume", &Sound::volume)
      .validate([](Sound& s, std::string& e) {
        // NaN compares false against both bounds, so only the isfinite test catches it; 0 and 4
        // themselves pass.
        if (!std::isfinite(s.volume) || s.volume < 0 || s.volume > 4) {
          e = "field 'volume': must be between 0 and 4";
          return false;
        }
        std::string why;
        if (!SoundLibrary::global().check(s.clip, why)) {
          e = "field 'clip': " + why;
          return false;
        }
        return true;
      });
}

}  // namespace te
