/*
 * Drives a world's audio by hand and reduces the mixed samples to numbers a test can compare.
 * AudioWorld pairs a world with an audio system on the null backend, so a test decides when
 * samples are made by calling pull(). The samples then go through measure(), or pullLevel() does
 * both in one call. soundScene() writes scene text that AudioWorld::load() can take.
 */
#pragma once
// Helpers for the audio tests: a world with the null audio backend and
// measurements of the mixer's output.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/audio_system.h"
#include "support.h"

namespace audiotest {

struct Level {
  double rms = 0;
  float peak = 0;
  bool finite = true;
};

// Works over the samples of both channels together. For {0.5, -1} the peak is 1 and the rms is
// sqrt(1.25 / 2), about 0.79. An empty buffer gives 0 instead of dividing by zero.
inline Level measure(const std::vector<float>& buf) {
  Level l;
  double sum = 0;
  for (float x : buf) {
    // A NaN turns the rms into NaN but leaves the peak as it was, because std::max keeps its first
    // argument when the comparison is false. `finite` is what reveals it.
    if (!std::isfinite(x)) l.finite = false;
    sum += double(x) * x;
    l.peak = std::max(l.peak, std::fabs(x));
  }
  l.rms = buf.empty() ? 0 : std::sqrt(sum / double(buf.size()));
  return l;
}

// Mixes `frames` stereo frames.
inline std::vector<float> pull(te::AudioSystem& a, int frames) {
  // The buffer holds one float per channel and frame, while mix() is told the number of frames.
  std::vector<float> buf(size_t(frames) * te::Mixer::kChannels);
  a.mix(buf.data(), frames);
  return buf;
}

inline Level pullLevel(te::AudioSystem& a, int frames) { return measure(pull(a, frames)); }

struct AudioWorld {
  std::unique_ptr<te::World> world = testutil::makeWorld();
  // Must stay below `world`: members are initialised in order of declaration and this one uses it.
  // The world owns the system, and this pointer is just a view of it.
  te::AudioSystem* audio = &world->addSystem(std::make_unique<te::AudioSystem>(te::AudioBackend::Null));

  void load(const std::string& text) { testutil::loadText(*world, text); }
  void frame() { world->frame(1.0f / 60.0f); }
  te::Object& object(const std::string& path) {
    te::Object* o = world->find(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  te::Sound& sound(const std::string& path) { return *object(path).get<te::Sound>(); }
};

// A scene of sound objects: {name, clip, loop, volume, active}.
struct SoundSpec {
  std::string name, clip;
  bool loop = true;
  float volume = 1;
  bool active = false;
};

inline std::string soundScene(const std::vector<SoundSpec>& specs) {
  std::string s = "{\"objects\": [";
  for (size_t i = 0; i < specs.size(); ++i) {
    const SoundSpec& p = specs[i];
    if (i) s += ",";
    // Names and clips are pasted in without escaping, so they must not contain quotes or
    // backslashes. std::to_string writes six decimals, so 0.7 becomes 0.700000.
    s += "{\"name\": \"" + p.name + "\", \"active\": " + (p.active ? "true" : "false") +
         ", \"components\": [{\"type\": \"Sound\", \"clip\": \"" + p.clip + "\", \"loop\": " +
         (p.loop ? "true" : "false") + ", \"volume\": " + std::to_string(p.volume) + "}]}";
  }
  return s + "]}";
}

}  // namespace audiotest
