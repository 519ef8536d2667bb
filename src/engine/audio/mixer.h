#pragma once
// The mixer: sums the playing voices into interleaved stereo float frames.
// The game thread describes what plays with snapshots (submit); the thread that
// pulls audio (the device callback, or a test) calls mix. The hand-over is a
// short lock that mix only tries: it never waits for the game thread, never
// allocates or frees, and never touches scene objects.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/recipe.h"

namespace te {

// One activation of a sound, shared by the game thread and the mixer.
struct Voice {
  explicit Voice(std::shared_ptr<const Pcm> clip) : pcm(std::move(clip)) {}
  const std::shared_ptr<const Pcm> pcm;  // may be null: plays nothing
  // Written by the mixer, read by the game thread.
  std::atomic<int64_t> position{0};      // frames into the clip
  std::atomic<bool> finished{false};     // a one-shot reached its end
  std::atomic<bool> faded{false};        // a stopped voice has faded out
  // The mixer's own state.
  int64_t pos = 0;
  float gain = -1;                       // <0: not mixed yet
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
