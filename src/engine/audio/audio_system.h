#pragma once
// The audio system: follows the live sound parts of the world, hands what
// plays to the mixer each frame, and (with the device backend) plays the mix
// on an SDL audio device, 48 kHz float stereo, pulled by SDL's callback.
//
// Sounds ignore the time scale: they keep playing while the game is paused
// (the pause menu mutes through Application::listenerVolume).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/mixer.h"
#include "engine/core/system.h"

namespace te {

class Sound;
class SoundLibrary;

enum class AudioBackend {
  Null,    // opens no device; nothing pulls the mixer but mix() (headless runs, tests)
  Device,  // an SDL audio device (SDL_AUDIODRIVER picks the driver)
};

class AudioSystem : public System {
 public:
  static constexpr int kDeviceBufferFrames = 1024;

  // With Device, opens the default SDL audio device. When it cannot be opened
  // the system carries on as the null backend: see deviceOpen()/deviceError().
  // `library` (default: the asset folder's) supplies the clips.
  explicit AudioSystem(AudioBackend backend = AudioBackend::Null, SoundLibrary* library = nullptr);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  AudioBackend requestedBackend() const { return requested_; }
  bool deviceOpen() const { return device_ != 0; }
  const std::string& deviceError() const { return deviceError_; }
  // The SDL driver in use ("pulseaudio", "alsa", "dummy", "disk"...), empty without a device.
  const std::string& deviceDriver() const { return driver_; }

  // Mixes `frames` interleaved stereo float frames from what the last frame
  // handed over. For the null backend (tests, tools); with an open device the
  // device pulls the mix and this writes silence.
  void mix(float* out, int frames);
  // Frames the mixer has produced so far (device or mix()).
  uint64_t framesMixed() const { return mixer_.framesMixed(); }

  // Sounds playing now (live, with a clip, and not a finished one-shot).
  int playingCount() const;
  // Voices held now, playing or fading out.
  int voiceCount() const { return int(active_.size() + stopping_.size()); }

  // The frame's output stage: hands the playing set to the mixer. Each sound
  // switched on or off since the last hand-over is compared with what that
  // hand-over saw: on now and off then starts from the beginning, off now and
  // on then stops, on at both (off and on again in between) plays on.
  void render(World& world) override;
  void objectsDestroyed(World& world, const std::vector<Object*>& objects) override;

  // Called by the sound parts when they go live or stop being live.
  void soundSwitched(Sound& s);
  // Has the clip rendered ahead of its first play. After the sounds of a
  // load are prepared, the library lets go of the clips no sound in the
  // world names any more (at the next hand-over).
  void prepare(const Sound& s);

 private:
  struct Active {
    Sound* sound;
    std::string clip;  // the clip the voice plays
    std::shared_ptr<Voice> voice;
    bool waiting;  // silent until the library has rendered the clip (device only)
  };
  struct Stopping {
    VoiceEntry entry;
    int framesLeft;
  };
  void publish(World& world);
  void adoptLiveSounds(World& world);
  void applySwitches();
  void startVoice(Sound& s);
  void stopVoice(Sound& s);
  std::shared_ptr<Voice> voiceFor(const Sound& s, bool& waiting);
  void report(const Sound& s, const std::string& why);
  static void deviceCallback(void* self, unsigned char* stream, int len);

  AudioBackend requested_;
  SoundLibrary* library_;
  Mixer mixer_;
  std::vector<Active> active_;       // activation order
  std::vector<Stopping> stopping_;   // fading out
  std::vector<Sound*> switched_;     // switched on or off since the last hand-over
  std::vector<std::string> reported_;  // clips whose fault was printed
  bool adopted_ = false;
  bool prepared_ = false;  // sounds were prepared since the last hand-over
  void forgetUnnamedClips(World& world);
  uint32_t device_ = 0;
  std::string deviceError_;
  std::string driver_;
};

}  // namespace te
