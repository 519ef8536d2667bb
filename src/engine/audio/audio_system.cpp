#include "engine/audio/audio_system.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "engine/audio/audio.h"
#include "engine/audio/sound_library.h"
#include "engine/core/world.h"

namespace te {

namespace {
// Stopped voices fade within a few milliseconds of the next mix; one that no
// mix reaches (nothing pulls the null backend) is dropped after this many frames.
constexpr int kStoppingFrames = 30;

// Whether this machine has anything to play sound on: a sound server or a
// sound card. Without either, asking SDL would only fill the terminal with the
// sound library's complaints. An explicit SDL_AUDIODRIVER is always tried.
bool soundOutputLikely() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  if (driver && *driver) return true;
  if (const char* p = std::getenv("PULSE_SERVER"); p && *p) return true;
  std::error_code ec;
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
    std::string r(run);
    if (std::filesystem::exists(r + "/pulse/native", ec) || std::filesystem::exists(r + "/pipewire-0", ec)) return true;
  }
  for (const auto& e : std::filesystem::directory_iterator("/dev/snd", ec))
    if (e.path().filename().string().rfind("pcm", 0) == 0) return true;
  return false;
}
}  // namespace

AudioSystem::AudioSystem(AudioBackend backend, SoundLibrary* library)
    : requested_(backend), library_(library ? library : &SoundLibrary::global()) {
  if (backend != AudioBackend::Device) return;
  if (!soundOutputLikely()) {
    deviceError_ = "no sound card or sound server";
    return;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    deviceError_ = SDL_GetError();
    return;
  }
  SDL_AudioSpec want{};
  SDL_AudioSpec have{};
  want.freq = kAudioRate;
  want.format = AUDIO_F32SYS;
  want.channels = Mixer::kChannels;
  want.samples = kDeviceBufferFrames;
  want.callback = &AudioSystem::deviceCallback;
  want.userdata = this;
  // No changes allowed: SDL converts our format to whatever the device takes.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    deviceError_ = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  if (const char* d = SDL_GetCurrentAudioDriver()) driver_ = d;
  SDL_PauseAudioDevice(device_, 0);
}

AudioSystem::~AudioSystem() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);  // waits for the callback to return
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device_ = 0;
  }
}

void AudioSystem::deviceCallback(void* self, unsigned char* stream, int len) {
  auto* sys = static_cast<AudioSystem*>(self);
  sys->mixer_.mix(reinterpret_cast<float*>(stream), len / int(sizeof(float) * Mixer::kChannels));
}

void AudioSystem::mix(float* out, int frames) {
  if (frames <= 0) return;
  if (device_ != 0) {
    std::fill(out, out + size_t(frames) * Mixer::kChannels, 0.0f);
    return;
  }
  mixer_.mix(out, frames);
}

void AudioSystem::report(const Sound& s, const std::string& why) {
  if (std::find(reported_.begin(), reported_.end(), s.clip) != reported_.end()) return;
  reported_.push_back(s.clip);
  std::fprintf(stderr, "tressidor: sound on '%s' plays nothing: clip '%s': %s\n", s.object().path().c_str(),
               s.clip.c_str(), why.c_str());
}

// A voice of the sound's clip. Nothing renders on this thread: without a
// device the samples are made only if something mixes them; with one, a clip
// not rendered yet gives a silent voice, started over once it is (see publish).
std::shared_ptr<Voice> AudioSystem::voiceFor(const Sound& s, bool& waiting) {
  waiting = false;
  if (s.clip.empty()) return std::make_shared<Voice>(std::shared_ptr<const Pcm>());
  std::string why;
  if (device_ == 0) {
    if (!library_->check(s.clip, why)) {
      report(s, why);
      return std::make_shared<Voice>(std::shared_ptr<const Pcm>());
    }
    SoundLibrary* library = library_;
    return std::make_shared<Voice>(std::function<std::shared_ptr<const Pcm>()>(
        [library, clip = s.clip] { return library->clip(clip); }));
  }
  std::shared_ptr<const Pcm> pcm;
  switch (library_->poll(s.clip, pcm, &why)) {
    case SoundLibrary::Readiness::Ready:
      return std::make_shared<Voice>(std::move(pcm));
    case SoundLibrary::Readiness::Pending:
      waiting = true;
      return std::make_shared<Voice>(std::shared_ptr<const Pcm>());
    case SoundLibrary::Readiness::Failed:
      report(s, why);
      break;
  }
  return std::make_shared<Voice>(std::shared_ptr<const Pcm>());
}

void AudioSystem::prepare(const Sound& s) {
  prepared_ = true;
  // Only a device needs the clip ready before its first play: the library's
  // thread renders it from the scene's load on.
  if (device_ != 0 && !s.clip.empty()) library_->request(s.clip);
}

void AudioSystem::forgetUnnamedClips(World& world) {
  std::set<std::string> named;
  for (Component* c : world.ofType<Sound>()) named.insert(static_cast<Sound*>(c)->clip);
  for (const Active& a : active_) named.insert(a.clip);
  library_->keepOnly(named);
}

void AudioSystem::soundSwitched(Sound& s) {
  if (s.switched_) return;
  s.switched_ = true;
  switched_.push_back(&s);
}

void AudioSystem::applySwitches() {
  for (Sound* s : switched_) {
    s->switched_ = false;
    const bool playingThen =
        std::any_of(active_.begin(), active_.end(), [&](const Active& a) { return a.sound == s; });
    if (s->live() && !playingThen) startVoice(*s);
    if (!s->live() && playingThen) stopVoice(*s);
  }
  switched_.clear();
}

void AudioSystem::objectsDestroyed(World&, const std::vector<Object*>& objects) {
  for (Object* o : objects)
    for (Sound* s : o->getAll<Sound>()) {
      stopVoice(*s);
      if (s->switched_) {
        s->switched_ = false;
        switched_.erase(std::remove(switched_.begin(), switched_.end(), s), switched_.end());
      }
    }
}

void AudioSystem::startVoice(Sound& s) {
  stopVoice(s);  // a sound plays once at a time
  Active a{&s, s.clip, nullptr, false};
  a.voice = voiceFor(s, a.waiting);
  active_.push_back(std::move(a));
}

void AudioSystem::stopVoice(Sound& s) {
  for (auto it = active_.begin(); it != active_.end(); ++it) {
    if (it->sound != &s) continue;
    if (it->voice->audible && !it->voice->finished.load(std::memory_order_relaxed))
      stopping_.push_back({{it->voice, s.volume, s.loop, true}, kStoppingFrames});
    active_.erase(it);
    return;
  }
}

int AudioSystem::playingCount() const {
  int n = 0;
  for (const Active& a : active_)
    if ((a.voice->audible || a.waiting) && !a.voice->finished.load(std::memory_order_relaxed)) ++n;
  return n;
}

void AudioSystem::adoptLiveSounds(World& world) {
  // Sounds that went live before this system joined the world.
  for (const auto& o : world.objects())
    for (Sound* s : o->getAll<Sound>())
      if (s->live() && std::none_of(active_.begin(), active_.end(), [&](const Active& a) { return a.sound == s; }))
        startVoice(*s);
}

void AudioSystem::publish(World& world) {
  if (!adopted_) {
    adopted_ = true;
    adoptLiveSounds(world);
  }
  applySwitches();
  if (prepared_) {
    prepared_ = false;
    forgetUnnamedClips(world);
  }
  MixSnapshot snap;
  snap.listenerVolume = world.app().suspended ? 0.f : world.app().listenerVolume;
  snap.voices.reserve(active_.size() + stopping_.size());
  for (Active& a : active_) {
    Sound& s = *a.sound;
    if (a.clip != s.clip) {  // the clip was changed while playing: fade the old one, start the new one
      if (a.voice->audible && !a.voice->finished.load(std::memory_order_relaxed))
        stopping_.push_back({{a.voice, s.volume, s.loop, true}, kStoppingFrames});
      a.clip = s.clip;
      a.voice = voiceFor(s, a.waiting);
    } else if (a.waiting) {  // its samples were not ready when it started: it starts once they are
      a.voice = voiceFor(s, a.waiting);
    }
    s.playhead = double(a.voice->position.load(std::memory_order_relaxed)) / kAudioRate;
    if (a.voice->finished.load(std::memory_order_relaxed)) {
      s.playing_ = false;
      continue;
    }
    if (!a.voice->audible) continue;
    snap.voices.push_back({a.voice, s.volume, s.loop, false});
  }
  for (size_t i = 0; i < stopping_.size();) {
    Stopping& st = stopping_[i];
    if (st.entry.voice->faded.load(std::memory_order_relaxed) || --st.framesLeft < 0) {
      stopping_.erase(stopping_.begin() + long(i));
      continue;
    }
    snap.voices.push_back(st.entry);
    ++i;
  }
  mixer_.submit(std::move(snap));
}

void AudioSystem::render(World& world) { publish(world); }

}  // namespace te
