#pragma once
// The mixer: sums the playing voices into interleaved stereo float frames.
// The game thread describes what plays with snapshots (submit); the thread that
// pulls audio (the device callback, or a test) calls mix. The hand-over is a
// short lock that mix only tries: it never waits for the game thread, never
// allocates or frees, and never touches scene objects.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/recipe.h"

namespace te {

// One activation of a sound, shared by the game thread and the mixer.
struct Voice {
  // Samples known now (null: plays nothing).
  explicit Voice(std::shared_ptr<const Pcm> clip) : audible(clip != nullptr), pcm(std::move(clip)) {}
  // Samples made by `source` the first time the voice is mixed, on the thread
  // that mixes: for a mix nobody may ever pull (the null backend), where
  // rendering the clip up front would be wasted.
  explicit Voice(std::function<std::shared_ptr<const Pcm>()> source) : audible(true), source_(std::move(source)) {}
  // Whether the voice has, or will have, samples to play. The game thread
  // reads this, never `pcm`.
  const bool audible;
  // The mixer's: may be filled in by the first mix (see above).
  std::shared_ptr<const Pcm> pcm;
  // Written by the mixer, read by the game thread.
  std::atomic<int64_t> position{0};      // frames into the clip
  std::atomic<bool> finished{false};     // a one-shot reached its end
  std::atomic<bool> faded{false};        // a stopped voice has faded out
  // The mixer's own state.
  int64_t pos = 0;
  float gain = -1;                       // <0: not mixed yet
  std::function<std::shared_ptr<const Pcm>()> source_;  // called once, then cleared
};

struct VoiceEntry {
  std::shared_ptr<Voice> voice;
  float volume = 1;
  bool loop = true;
  bool stopping = false;  // fade out, then fall silent
};

struct MixSnapshot {
  std::vector<VoiceEntry> voices;  // mixed in this order
  float listenerVolume = 1;
};

class Mixer {
 public:
  static constexpr int kChannels = 2;
  // Volume changes, listener changes and stops ramp over this many frames (5 ms).
  static constexpr int kRampFrames = 240;
  // The limiter keeps the sum within this peak.
  static constexpr float kCeiling = 0.98f;

  // Game thread: what plays from the next mix on.
  void submit(MixSnapshot snapshot);

  // Fills `frames` interleaved stereo frames. Deterministic: the same
  // snapshots and the same calls give the same samples. Not reentrant.
  void mix(float* out, int frames);

  uint64_t framesMixed() const { return framesMixed_.load(std::memory_order_relaxed); }

 private:
  void mixVoice(const VoiceEntry& e, float* out, int frames);

  std::mutex handover_;
  MixSnapshot pending_;
  bool hasPending_ = false;
  MixSnapshot retired_;  // the mixer's previous snapshot, freed by the game thread

  // The pulling thread's own state.
  MixSnapshot current_;
  float listenerGain_ = -1;
  float limiterGain_ = 1;
  std::atomic<uint64_t> framesMixed_{0};
};

}  // namespace te
