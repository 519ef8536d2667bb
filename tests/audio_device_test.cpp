// The SDL device backend: a real audio device opened through SDL's dummy and
// disk drivers, pulled by SDL's own callback thread.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include <unistd.h>

#include "audio_support.h"
#include "engine/audio/sound_library.h"

namespace {

namespace fs = std::filesystem;

// Sets environment variables for one test and puts the old values back.
class ScopedEnv {
 public:
  void set(const char* name, const std::string& value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else ::unsetenv(it->first.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Waits (up to a generous limit) until the device has pulled `frames` frames.
bool waitForFrames(te::AudioSystem& a, uint64_t frames) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (a.framesMixed() < frames) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(AudioDevice, DummyDriverDevicePullsTheMixWhileTheGameRuns) {
  ScopedEnv env;
  env.set("SDL_AUDIODRIVER", "dummy");
  auto world = testutil::makeWorld();
  auto& audio = world->addSystem(std::make_unique<te::AudioSystem>(te::AudioBackend::Device));
  ASSERT_TRUE(audio.deviceOpen()) << audio.deviceError();
  EXPECT_EQ(audio.deviceDriver(), "dummy");
  testutil::loadText(*world, audiotest::soundScene({{"Motor", "motor_portao", true, 1, true},
                                                    {"Passos", "passos_concreto", true, 1, false}}));
  // The game thread keeps changing what plays while the device pulls.
  const uint64_t target = 8 * te::AudioSystem::kDeviceBufferFrames;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int f = 0;
  while (audio.framesMixed() < target && std::chrono::steady_clock::now() < until) {
    world->find("Passos")->setActive(f % 3 != 0);
    world->app().listenerVolume = (f % 5) / 4.0f;
    world->frame(1.0f / 60);
    ++f;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_GE(audio.framesMixed(), target);
  world->find("Passos")->setActive(true);
  world->find("Motor")->setActive(false);
  world->frame(1.0f / 60);
  EXPECT_EQ(audio.playingCount(), 1);
  // With an open device the device owns the mixer: a direct pull is silent.
  EXPECT_EQ(audiotest::pullLevel(audio, 256).peak, 0.0f);
}

TEST(AudioDevice, DiskDriverRecordsWhatTheSoundsPlay) {
  fs::path out = fs::temp_directory_path() / ("tressidor_audio_disk_" + std::to_string(::getpid()) + ".raw");
  ScopedEnv env;
  env.set("SDL_AUDIODRIVER", "disk");
  env.set("SDL_DISKAUDIOFILE", out.string());
  uint64_t mixed = 0;
  {
    auto world = testutil::makeWorld();
    auto& audio = world->addSystem(std::make_unique<te::AudioSystem>(te::AudioBackend::Device));
    ASSERT_TRUE(audio.deviceOpen()) << audio.deviceError();
    testutil::loadText(*world, audiotest::soundScene({{"Motor", "motor_portao", true, 1, true}}));
    // The clip renders on the library's thread from the scene's load; the
    // sound starts once it is ready. The device may pull a few buffers before
    // that hand-over reaches it (a slow machine, a sanitizer build): count
    // from after it.
    std::shared_ptr<const te::Pcm> pcm;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (te::SoundLibrary::global().poll("motor_portao", pcm) == te::SoundLibrary::Readiness::Pending &&
           std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_NE(pcm, nullptr);
    world->frame(1.0f / 60);
    uint64_t handedOver = audio.framesMixed() + te::AudioSystem::kDeviceBufferFrames;
    EXPECT_TRUE(waitForFrames(audio, handedOver + 6 * te::AudioSystem::kDeviceBufferFrames));
    mixed = audio.framesMixed();
  }  // closing the device ends the recording
  std::vector<char> bytes;
  {
    std::ifstream again(out, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(again), std::istreambuf_iterator<char>());
  }
  std::error_code ec;
  fs::remove(out, ec);
  ASSERT_GE(bytes.size(), size_t(2 * te::AudioSystem::kDeviceBufferFrames) * 2 * sizeof(float));
  // The device may pull a buffer or two more between the count and the close.
  EXPECT_LE(bytes.size(), size_t(mixed + 4 * te::AudioSystem::kDeviceBufferFrames) * 2 * sizeof(float));
  std::vector<float> recorded(bytes.size() / sizeof(float));
  std::memcpy(recorded.data(), bytes.data(), recorded.size() * sizeof(float));
  audiotest::Level l = audiotest::measure(recorded);
  EXPECT_TRUE(l.finite);
  EXPECT_LE(l.peak, 1.0f);
  EXPECT_GT(l.rms, 0.05) << "the recording holds the motor";
}

TEST(AudioDevice, UnknownDriverLeavesASilentNullBackend) {
  ScopedEnv env;
  env.set("SDL_AUDIODRIVER", "no_such_driver");
  auto world = testutil::makeWorld();
  auto& audio = world->addSystem(std::make_unique<te::AudioSystem>(te::AudioBackend::Device));
  EXPECT_FALSE(audio.deviceOpen());
  EXPECT_FALSE(audio.deviceError().empty());
  testutil::loadText(*world, audiotest::soundScene({{"Motor", "motor_portao", true, 1, true}}));
  world->frame(1.0f / 60);
  EXPECT_GT(audiotest::pullLevel(audio, 2400).rms, 0.05) << "it still mixes when pulled";
}

}  // namespace
