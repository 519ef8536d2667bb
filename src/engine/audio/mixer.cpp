/*
 * Turns the voices the game thread lists into one limited stereo buffer. A submitted snapshot
 * waits in a pending slot until the next mix swaps it in, and the one it replaces goes to a
 * retired slot for the game thread to free. Each mix then adds the voices one by one, applies the
 * listener volume and limits the peaks. Gains and positions live on between calls, so a sound
 * continues smoothly across buffers.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace te {

void Mixer::submit(MixSnapshot snapshot) {
  MixSnapshot oldPending, oldRetired;
  {
    std::lock_guard<std::mutex> lock(handover_);
    std::swap(oldRetired, retired_);
    if (hasPending_) std::swap(oldPending, pending_);
    // A pending snapshot that no mix picked up is replaced, not queued: only the newest state
    // counts.
    std::swap(pending_, snapshot);
    hasPending_ = true;
  }
  // The snapshots the mixer no longer uses are freed here, on the game thread.
}

namespace {
// Moves `g` toward `target` by at most `step`.
inline float approach(float g, float target, float step) {
  if (g < target) return std::min(target, g + step);
  return std::max(target, g - step);
}
}  // namespace

void Mixer::mixVoice(const VoiceEntry& e, float* out, int frames) {
  Voice& v = *e.voice;
  if (v.source_) {
    v.pcm = v.source_();
    v.source_ = nullptr;
  }
  if (!v.pcm || v.finished.load(std::memory_order_relaxed) || v.faded.load(std::memory_order_relaxed)) return;
  const int16_t* s = v.pcm->samples.data();
  const int64_t n = int64_t(v.pcm->samples.size());
  if (n == 0) return;
  // A volume that is not finite counts as silence, since one NaN would spoil the whole sum.
  const float target = e.stopping ? 0.0f : std::clamp(std::isfinite(e.volume) ? e.volume : 0.0f, 0.0f, 4.0f);
  // The first mix starts at full target, without a fade-in, so attacks stay sharp.
  if (v.gain < 0) v.gain = target;
  const float step = 1.0f / kRampFrames;
  int i = 0;
  while (i < frames) {
    if (v.pos >= n) {
      if (!e.loop) {
        v.finished.store(true, std::memory_order_relaxed);
        break;
      }
      v.pos = 0;
    }
    // Runs end at the clip's end: at frame 47900 of 48000 with 1024 wanted, 100 are mixed before
    // the loop wraps or finishes.
    int run = int(std::min<int64_t>(frames - i, n - v.pos));
    if (v.gain == target) {
      const float g = target * Pcm::kUnit;
      for (int k = 0; k < run; ++k) {
        float x = float(s[v.pos + k]) * g;
        out[2 * (i + k)] += x;
        out[2 * (i + k) + 1] += x;
      }
    } else {
      for (int k = 0; k < run; ++k) {
        v.gain = approach(v.gain, target, step);
        float x = float(s[v.pos + k]) * (v.gain * Pcm::kUnit);
        out[2 * (i + k)] += x;
        out[2 * (i + k) + 1] += x;
      }
    }
    v.pos += run;
    i += run;
    if (e.stopping && v.gain == 0) break;
  }
  if (e.stopping && v.gain == 0) v.faded.store(true, std::memory_order_relaxed);
  v.position.store(v.pos, std::memory_order_relaxed);
}

void Mixer::mix(float* out, int frames) {
  if (frames <= 0) return;
  // When the game thread holds the lock, this buffer plays the old snapshot and the next call
  // tries again.
  if (handover_.try_lock()) {
    if (hasPending_) {
      std::swap(current_, pending_);   // pending_ now holds the old snapshot
      std::swap(pending_, retired_);   // which the game thread frees later
      hasPending_ = false;
    }
    handover_.unlock();
  }
  std::fill(out, out + size_t(frames) * kChannels, 0.0f);
  for (const VoiceEntry& e : current_.voices) mixVoice(e, out, frames);

  const float listener = std::clamp(std::isfinite(current_.listenerVolume) ? current_.listenerVolume : 0.0f, 0.0f, 1.0f);
  if (listenerGain_ < 0) listenerGain_ = listener;
  const float step = 1.0f / kRampFrames;
  // Peak limiter, both channels together: the gain drops at once to keep a
  // peak under the ceiling and recovers over about 50 ms.
  const float recover = 1.0f / (0.05f * kAudioRate);
  for (int i = 0; i < frames; ++i) {
    listenerGain_ = approach(listenerGain_, listener, step);
    float l = out[2 * i] * listenerGain_;
    float r = out[2 * i + 1] * listenerGain_;
    float peak = std::max(std::fabs(l), std::fabs(r));
    // Written as a negation because a NaN peak fails every comparison.
    if (!(peak <= 1e30f)) {  // not finite: drop the frame
      l = r = 0;
      peak = 0;
    }
    // A peak of 1.96 sets the gain to 0.5, which takes 1200 frames to climb back to 1.
    if (peak * limiterGain_ > kCeiling) limiterGain_ = kCeiling / peak;
    out[2 * i] = std::clamp(l * limiterGain_, -1.0f, 1.0f);
    out[2 * i + 1] = std::clamp(r * limiterGain_, -1.0f, 1.0f);
    limiterGain_ = std::min(1.0f, limiterGain_ + recover);
  }
  framesMixed_.fetch_add(uint64_t(frames), std::memory_order_relaxed);
}

}  // namespace te
