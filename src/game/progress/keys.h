#pragma once
// The preferences keys: everything the game keeps from one run to the next.
// Each key has a mirror in memory, read from the store only at its owner's
// start-up; every change sets the mirror first and then writes the key at once.
#include <cstdint>

#include "engine/platform/preferences.h"

namespace tressidor::keys {

// "i": the title menu was dismissed in this launch (mirror Naoapaga.i).
inline constexpr const char* kTitleDismissed = "i";
// "isave": the highest checkpoint marker taken, 0 for none (mirror Salvar.isave).
inline constexpr const char* kCheckpoint = "isave";
// "fazeatual1": the stage the next launch resumes, as a scene code: 0 for
// scene "1", 3 for scene "3" (mirror Naoapaga.fazeatual).
inline constexpr const char* kResumeStage = "fazeatual1";
// "isom": 0 sound on, 1 off (mirror Ajustes.isom).
inline constexpr const char* kSoundOff = "isom";
// "igraficos": 0 low, 1 high graphics quality (each Ajustes' own igraficos).
inline constexpr const char* kHighGraphics = "igraficos";

// Write-through: the mirror takes the value, then the key takes the mirror's.
inline void store(te::Preferences& prefs, const char* key, int32_t& mirror, int32_t value) {
  mirror = value;
  prefs.setInt(key, mirror);
}

}  // namespace tressidor::keys
