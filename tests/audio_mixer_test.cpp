// The mixer's output as the game drives it: activation, deactivation, one-shots,
// volumes, the listener, pause, many sources at once.
#include <gtest/gtest.h>

#include "audio_support.h"
#include "engine/audio/recipe.h"
#include "engine/audio/sound_library.h"
#include "engine/scene/loader.h"

using audiotest::AudioWorld;
using audiotest::pull;
using audiotest::pullLevel;
using audiotest::soundScene;

namespace {

// Drives sounds through a real world and checks the samples that come out. A test changes objects,
// sounds or app settings, then calls frame(), which hands the new state to the mixer; pull() then
// mixes the asked number of frames and returns them as interleaved left and right floats. Another
// frame() after a pull brings the progress back to the Sound, so playhead and playing() are read
// after it. Stops and gain changes are ramped, which is why many tests throw away one short pull
// before they expect exact silence.
constexpr int kBlock = 1024;  // one device buffer

TEST(AudioMixer, SoundIsHeardWhileItsObjectIsActiveAndStopsWhenDeactivated) {
  AudioWorld w;
  // The fields of a spec are name, clip, loop, volume and active at load. The last is left out
  // here, so the object starts inactive.
  w.load(soundScene({{"Motor", "motor_portao"}}));
  w.frame();
  EXPECT_EQ(pullLevel(*w.audio, 4800).peak, 0.0f) << "inactive at load: silent";

  w.object("Motor").setActive(true);
  // The Sound's own state flips inside setActive(), before any frame; the mixer learns of it at
  // the frame() that follows.
  EXPECT_TRUE(w.sound("Motor").playing());
  w.frame();
  EXPECT_GT(pullLevel(*w.audio, 4800).rms, 0.05);

  w.object("Motor").setActive(false);
  EXPECT_FALSE(w.sound("Motor").playing());
  w.frame();
  pull(*w.audio, kBlock);  // the stop fades out within this buffer
  EXPECT_EQ(pullLevel(*w.audio, 4800).peak, 0.0f);
  EXPECT_EQ(w.audio->playingCount(), 0);
}

TEST(AudioMixer, ActivationOfAParentStartsAndStopsTheSoundsBelowIt) {
  AudioWorld w;
  // The child carries no active flag of its own, so it is the parent's state alone that keeps the
  // motor silent at first.
  w.load(R"({"objects": [{"name": "Area", "active": false, "children": [
    {"name": "Motor", "components": [{"type": "Sound", "clip": "motor_grade"}]}]}]})");
  w.frame();
  EXPECT_EQ(pullLevel(*w.audio, 2400).peak, 0.0f);
  w.object("Area").setActive(true);
  w.frame();
  EXPECT_GT(pullLevel(*w.audio, 2400).rms, 0.05);
  w.object("Area").setActive(false);
  w.frame();
  pull(*w.audio, kBlock);
  EXPECT_EQ(pullLevel(*w.audio, 2400).peak, 0.0f);
}

TEST(AudioMixer, ActivationStartsFromTheBeginningAtTheSoundsVolume) {
  // The reference samples are mono, one per frame, so clip->at(i) is compared with out[2 * i] on
  // the left and out[2 * i + 1] on the right.
  auto clip = te::SoundLibrary::global().clip("motor_portao");
  ASSERT_TRUE(clip);
  for (float volume : {1.0f, 0.5f}) {
    SCOPED_TRACE(volume);
    AudioWorld w;
    w.load(soundScene({{"Motor", "motor_portao", true, volume}}));
    w.object("Motor").setActive(true);
    w.frame();
    pull(*w.audio, 3000);  // somewhere into the clip
    w.frame();
    // The playhead is in seconds of mixed audio, not of game time: two frames of the world have
    // passed, yet it stands at exactly the 3000 frames pulled.
    EXPECT_NEAR(w.sound("Motor").playhead, 3000.0 / te::kAudioRate, 1e-9);

    // Off for a frame, then on again: it starts over.
    w.object("Motor").setActive(false);
    // This frame between the two switches is what makes it a restart. Without it the mixer would
    // see a sound that stayed on, and playback would go on from frame 3000.
    w.frame();
    w.object("Motor").setActive(true);
    w.frame();
    // Nothing was pulled since the switch-off, so the old voice's fade and the new start share
    // this block. From kRampFrames on only the new voice is left, and frame i must equal clip
    // sample i times the volume.
    std::vector<float> out = pull(*w.audio, 2000);
    // The previous activation fades out over the first few milliseconds.
    for (int i = te::Mixer::kRampFrames; i < 2000; i += 97) {
      ASSERT_FLOAT_EQ(out[2 * i], clip->at(size_t(i)) * volume) << "frame " << i;
      ASSERT_FLOAT_EQ(out[2 * i + 1], out[2 * i]);
    }
  }
}

// A clip is kept in 16 bits: what plays is the full-precision render within
// half a step of 16 bits, over the whole of a one-shot, a loop and a long
// seamless music.
TEST(AudioMixer, AClipPlaysTheSamplesItsRecipeRendersToWithinSixteenBitRounding) {
  for (const char* name : {"pulo", "motor_portao", "musica_tensao"}) {
    SCOPED_TRACE(name);
    std::string text, error;
    ASSERT_TRUE(te::readTextFile(te::SoundLibrary::global().folder() + "/" + name + ".json", text));
    te::SoundRecipe recipe;
    ASSERT_TRUE(te::parseRecipe(text, name, recipe, error)) << error;
    std::vector<float> exact;
    ASSERT_TRUE(te::renderRecipe(recipe, exact, error)) << error;

    AudioWorld w;
    w.load(soundScene({{"S", name, false, 1.0f}}));
    w.object("S").setActive(true);
    w.frame();
    // The 100 frames beyond the clip give the check after the loop something to read: out[2 *
    // exact.size()] is the left sample of the first frame past the end.
    std::vector<float> out = pull(*w.audio, int(exact.size()) + 100);
    for (size_t i = 0; i < exact.size(); ++i) {
      // Half a step of 16 bits is 0.5 / 32767, about 0.000015; the extra 0.000001 allows for float
      // rounding.
      ASSERT_NEAR(out[2 * i], exact[i], 0.5f / 32767 + 1e-6f) << "frame " << i;
      ASSERT_EQ(out[2 * i + 1], out[2 * i]) << "frame " << i;
    }
    EXPECT_EQ(out[2 * exact.size()], 0.0f) << "a one-shot ends with its clip";
  }
}

// Activation as the audio hand-over sees it: switched off and on again within
// a frame (once or several times) a sound stayed on and plays on where it was,
// a one-shot that has played out stays played out; switched on and off again
// within a frame it was never on.
TEST(AudioMixer, OffAndOnAgainWithinAFramePlaysOn) {
  auto clip = te::SoundLibrary::global().clip("motor_portao");
  ASSERT_TRUE(clip);
  // Both counts end with the object on, so one toggle and three must give the same result: the
  // hand-over goes by the state at the frame, not by how many switches led there.
  for (int toggles : {1, 3}) {
    SCOPED_TRACE(toggles);
    AudioWorld w;
    w.load(soundScene({{"Motor", "motor_portao", true, 1, true}}));
    w.frame();
    pull(*w.audio, 3000);
    for (int i = 0; i < toggles; ++i) {
      w.object("Motor").setActive(false);
      w.object("Motor").setActive(true);
    }
    w.frame();
    EXPECT_NEAR(w.sound("Motor").playhead, 3000.0 / te::kAudioRate, 1e-9);
    std::vector<float> out = pull(*w.audio, 2000);
    // The check starts at i = 0, with no ramp skipped: even a short fade around the toggle would
    // fail it. At i = 97 the expected sample is number 3097 of the clip.
    for (int i = 0; i < 2000; i += 97) ASSERT_FLOAT_EQ(out[2 * i], clip->at(size_t(3000 + i))) << "frame " << i;
    EXPECT_EQ(w.audio->playingCount(), 1);
  }
  {
    SCOPED_TRACE("a one-shot played out");
    auto shot = te::SoundLibrary::global().clip("impacto_caixa");
    AudioWorld w;
    w.load(soundScene({{"Impacto", "impacto_caixa", false, 1, true}}));
    w.frame();
    // Pulling past the clip's length plays the one-shot out, and the frame() after it lets the
    // Sound learn that it has ended before the toggle.
    pull(*w.audio, int(shot->samples.size()) + 100);
    w.frame();
    w.object("Impacto").setActive(false);
    w.object("Impacto").setActive(true);
    w.frame();
    EXPECT_EQ(pullLevel(*w.audio, 4800).peak, 0.0f) << "not played again";
    EXPECT_FALSE(w.sound("Impacto").playing());
  }
  {
    SCOPED_TRACE("on and off again");
    AudioWorld w;
    w.load(soundScene({{"Motor", "motor_portao"}}));
    w.frame();
    w.object("Motor").setActive(true);
    w.object("Motor").setActive(false);
    w.frame();
    EXPECT_EQ(pullLevel(*w.audio, 4800).peak, 0.0f);
    EXPECT_EQ(w.audio->playingCount(), 0);
  }
}

TEST(AudioMixer, ChangingTheClipWhilePlayingStartsTheNewClip) {
  auto clip = te::SoundLibrary::global().clip("motor_grade");
  ASSERT_TRUE(clip);
  AudioWorld w;
  w.load(soundScene({{"Motor", "motor_portao", true, 1, true}}));
  w.frame();
  pull(*w.audio, 5000);
  // Only the field is written; the object stays active throughout. The change is picked up at the
  // next frame(), and the new clip starts at its first sample, not at the 5000 frames the old one
  // had reached.
  w.sound("Motor").clip = "motor_grade";
  w.frame();
  std::vector<float> out = pull(*w.audio, 2000);
  for (int i = te::Mixer::kRampFrames; i < 2000; i += 89) ASSERT_FLOAT_EQ(out[2 * i], clip->at(size_t(i)));
  w.sound("Motor").clip = "nao_existe";  // a clip that is not there plays nothing
  w.frame();
  // Exactly one ramp is dropped here, so the old clip's fade must be over within kRampFrames and
  // the measurement after it must be pure zero.
  pull(*w.audio, te::Mixer::kRampFrames);
  EXPECT_EQ(pullLevel(*w.audio, 2400).peak, 0.0f);
  EXPECT_EQ(w.audio->playingCount(), 0);
}

TEST(AudioMixer, OneShotPlaysOncePerActivation) {
  auto clip = te::SoundLibrary::global().clip("impacto_caixa");
  ASSERT_TRUE(clip);
  // A count of frames, since the clip is mono. Offsets into the pulled stereo buffer therefore use
  // 2 * length.
  const int length = int(clip->samples.size());
  AudioWorld w;
  w.load(soundScene({{"Impacto", "impacto_caixa", false}}));
  for (int activation = 0; activation < 2; ++activation) {
    SCOPED_TRACE(activation);
    w.object("Impacto").setActive(true);
    w.frame();
    // The pull runs 48000 frames past the clip, so a second playing would show up in the tail that
    // is measured apart from the first part.
    std::vector<float> out = pull(*w.audio, length + 48000);
    EXPECT_GT(audiotest::measure({out.begin(), out.begin() + 2 * length}).rms, 0.02);
    EXPECT_EQ(audiotest::measure({out.begin() + 2 * length, out.end()}).peak, 0.0f) << "played more than once";
    // The mixer reached the end during the pull, but playing() turns false only after this
    // hand-over.
    w.frame();
    EXPECT_FALSE(w.sound("Impacto").playing()) << "a finished one-shot is no longer playing";
    EXPECT_EQ(pullLevel(*w.audio, 4800).peak, 0.0f);
    w.object("Impacto").setActive(false);
    w.frame();
  }
}

TEST(AudioMixer, LoopingSoundRepeatsPastTheEndOfItsClip) {
  auto clip = te::SoundLibrary::global().clip("impacto_caixa");
  ASSERT_TRUE(clip);
  AudioWorld w;
  w.load(soundScene({{"Impacto", "impacto_caixa", true, 1, true}}));
  w.frame();
  const int length = int(clip->samples.size());
  // Three passes in one pull, so both seams fall inside the buffer. The second and third passes
  // must repeat the first sample for sample, which a gap or a fade at the seam would break.
  std::vector<float> out = pull(*w.audio, 3 * length);
  for (int i = 0; i < length; i += 61) {
    ASSERT_FLOAT_EQ(out[2 * (i + length)], out[2 * i]);
    ASSERT_FLOAT_EQ(out[2 * (i + 2 * length)], out[2 * i]);
  }
}

TEST(AudioMixer, ListenerVolumeZeroSilencesEverything) {
  AudioWorld w;
  w.load(soundScene({{"A", "motor_portao", true, 1, true}, {"B", "musica_sombria", true, 1, true},
                     {"C", "passos_terra", true, 1, true}}));
  w.world->app().listenerVolume = 0;
  w.frame();
  EXPECT_EQ(pullLevel(*w.audio, 9600).peak, 0.0f) << "muted from the start";

  w.world->app().listenerVolume = 1;
  w.frame();
  EXPECT_GT(pullLevel(*w.audio, 4800).rms, 0.05);

  w.world->app().listenerVolume = 0;
  w.frame();
  pull(*w.audio, kBlock);  // the change ramps over a few milliseconds
  EXPECT_EQ(pullLevel(*w.audio, 9600).peak, 0.0f);
  // Sounds started while muted stay silent too.
  w.object("A").setActive(false);
  w.object("A").setActive(true);
  w.frame();
  EXPECT_EQ(pullLevel(*w.audio, 4800).peak, 0.0f);
}

TEST(AudioMixer, ASuspendedGameIsSilentAndHeardAgainAfterwards) {
  AudioWorld w;
  w.load(soundScene({{"A", "motor_portao", true, 1, true}}));
  // The listener volume is left alone, so the silence comes from the suspended flag by itself.
  w.world->app().suspended = true;
  w.frame();
  EXPECT_EQ(pullLevel(*w.audio, 9600).peak, 0.0f);
  w.world->app().suspended = false;
  w.frame();
  EXPECT_GT(pullLevel(*w.audio, 4800).rms, 0.05);
}

TEST(AudioMixer, ListenerVolumeScalesTheMix) {
  auto level = [](float listener) {
    AudioWorld w;
    w.load(soundScene({{"A", "motor_portao", true, 1, true}}));
    w.world->app().listenerVolume = listener;
    w.frame();
    return pullLevel(*w.audio, 9600).rms;
  };
  // Each level comes from a fresh world pulled over the same first 9600 frames, so the material is
  // identical and the ratio shows nothing but the gain.
  double full = level(1), half = level(0.5f);
  EXPECT_NEAR(half / full, 0.5, 1e-4);
}

TEST(AudioMixer, SoundsKeepPlayingWhileTheGameIsPaused) {
  AudioWorld w;
  w.load(soundScene({{"Musica", "musica_noite", true, 1, true}, {"Pulo", "pulo", false}}));
  // Stops game time while world frames still run, so sounds must advance by what is pulled rather
  // than by scaled time.
  w.world->time().timeScale = 0;
  w.frame();
  EXPECT_GT(pullLevel(*w.audio, 4800).rms, 0.01);
  w.object("Pulo").setActive(true);  // starting a sound works while paused too
  w.frame();
  EXPECT_EQ(w.audio->playingCount(), 2);
  w.frame();
  pull(*w.audio, 4800);
  w.frame();
  // The music was pulled twice, 4800 + 4800 frames; the jump joined after the first pull and has
  // only the second 4800.
  EXPECT_NEAR(w.sound("Musica").playhead, 9600.0 / te::kAudioRate, 1e-9);
  EXPECT_NEAR(w.sound("Pulo").playhead, 4800.0 / te::kAudioRate, 1e-9);
}

TEST(AudioMixer, ManyLoudSourcesStayWithinFullScale) {
  AudioWorld w;
  std::vector<audiotest::SoundSpec> specs;
  const char* clips[] = {"motor_portao", "motor_grade", "quebra", "colide_forte_concreto", "musica_tensao",
                         "cachorro_ataque", "empurra", "corre_concreto"};
  // Eight clips used three times each, at volume 4, add up to far more than full scale, which
  // forces the limiter to act.
  for (int i = 0; i < 24; ++i) specs.push_back({"S" + std::to_string(i), clips[i % 8], true, 4, true});
  w.load(soundScene(specs));
  w.frame();
  EXPECT_EQ(w.audio->playingCount(), 24);
  std::vector<float> out = pull(*w.audio, 48000);
  audiotest::Level l = audiotest::measure(out);
  EXPECT_TRUE(l.finite);
  // The slack is relative and covers float rounding only; the ceiling itself must hold for every
  // sample pulled.
  EXPECT_LE(l.peak, te::Mixer::kCeiling * (1 + 1e-6f));
  EXPECT_GT(l.rms, 0.2) << "limited, not silenced";
}

TEST(AudioMixer, VolumeChangesWhilePlayingReachTheMix) {
  AudioWorld w;
  w.load(soundScene({{"A", "motor_portao", true, 1, true}}));
  w.frame();
  double before = pullLevel(*w.audio, 96000).rms;  // one whole loop
  w.sound("A").volume = 0.25f;
  w.frame();
  pull(*w.audio, kBlock);
  // Measuring a whole loop again makes the start point irrelevant: this pull begins 1024 frames
  // into the loop but covers the same samples as the first, so the ratio is the volume.
  EXPECT_NEAR(pullLevel(*w.audio, 96000).rms / before, 0.25, 0.02);
  w.sound("A").volume = 0;
  w.frame();
  pull(*w.audio, kBlock);
  EXPECT_EQ(pullLevel(*w.audio, 4800).peak, 0.0f);
}

TEST(AudioMixer, DestroyedAndUnloadedSoundsFallSilent) {
  AudioWorld w;
  w.load(soundScene({{"A", "motor_portao", true, 1, true}, {"B", "motor_grade", true, 1, true}}));
  w.frame();
  EXPECT_EQ(w.audio->playingCount(), 2);
  w.world->destroy(&w.object("A"));
  w.frame();
  EXPECT_EQ(w.audio->playingCount(), 1);
  // The only sound in the new scene is inactive, so a count above zero afterwards could come only
  // from a voice left over from the old scene.
  w.load(soundScene({{"C", "pulo", false}}));  // a new scene: everything else goes
  w.frame();
  EXPECT_EQ(w.audio->playingCount(), 0);
  pull(*w.audio, kBlock);
  EXPECT_EQ(pullLevel(*w.audio, 4800).peak, 0.0f);
}

TEST(AudioMixer, SoundsLiveBeforeTheSystemJoinsAreHeard) {
  auto world = testutil::makeWorld();
  testutil::loadText(*world, soundScene({{"A", "motor_portao", true, 1, true}}));
  // The sound is already active when the system is added, so no activation follows that could
  // announce it; the system has to find it by itself.
  auto& audio = world->addSystem(std::make_unique<te::AudioSystem>());
  world->frame(1.0f / 60);
  EXPECT_EQ(audio.playingCount(), 1);
  EXPECT_GT(pullLevel(audio, 4800).rms, 0.05);
}

TEST(AudioMixer, SameFramesGiveTheSameSamples) {
  auto run = [] {
    AudioWorld w;
    w.load(soundScene({{"A", "passos_terra", true, 0.8f, true}, {"B", "cachorro_corre", true, 1, false},
                       {"C", "golpe", false, 1, false}}));
    std::vector<float> all;
    // 40 frames of 800 give 32000 stereo frames. The changes land on fixed frame numbers, which
    // makes both runs take identical steps.
    for (int f = 0; f < 40; ++f) {
      if (f == 5) w.object("B").setActive(true);
      if (f == 9) w.object("C").setActive(true);
      if (f == 20) w.object("A").setActive(false);
      if (f == 30) w.world->app().listenerVolume = 0.3f;
      w.frame();
      std::vector<float> out = pull(*w.audio, 800);
      all.insert(all.end(), out.begin(), out.end());
    }
    return all;
  };
  std::vector<float> a = run(), b = run();
  ASSERT_EQ(a.size(), b.size());
  EXPECT_TRUE(a == b);
  // Two silent runs would also compare equal, so the result must hold some sound.
  EXPECT_GT(audiotest::measure(a).rms, 0.01);
}

// Headless runs never mix: their sounds keep their playing state without
// samples. Once something pulls, the mix is what it would have been with the
// clip rendered at the start.
TEST(AudioMixer, WithoutADeviceClipsAreRenderedOnlyWhenMixed) {
  auto run = [](bool renderedAhead) {
    // Declared before the world so that it is destroyed after it: the audio system inside the
    // world is given this library's address.
    te::SoundLibrary lib;
    if (renderedAhead) {
      // EXPECT rather than ASSERT, because a fatal assertion returns without a value and would not
      // compile in a lambda that returns the samples.
      EXPECT_NE(lib.clip("passos_terra"), nullptr);
    }
    auto world = testutil::makeWorld();
    auto& audio = world->addSystem(std::make_unique<te::AudioSystem>(te::AudioBackend::Null, &lib));
    testutil::loadText(*world, soundScene({{"A", "passos_terra", true, 1, true}, {"B", "pulo", false, 1, false}}));
    for (int f = 0; f < 10; ++f) {
      if (f == 4) world->find("B")->setActive(true);
      world->frame(1.0f / 60);
    }
    EXPECT_EQ(audio.playingCount(), 2);
    EXPECT_TRUE(world->find("B")->get<te::Sound>()->playing());
    // Ten frames with two playing sounds have rendered nothing: the count is 1 only where the clip
    // was asked for beforehand. The pull below brings it to 2 in both cases.
    EXPECT_EQ(lib.renderedCount(), renderedAhead ? 1 : 0);
    std::vector<float> out = pull(audio, 4800);
    EXPECT_EQ(lib.renderedCount(), 2);
    return out;
  };
  std::vector<float> lazy = run(false), ahead = run(true);
  EXPECT_GT(audiotest::measure(lazy).rms, 0.01);
  EXPECT_TRUE(lazy == ahead);
}

// The library holds the clips the world's sounds name: a load lets go of the
// others and keeps (without rendering again) those the new scene names too.
TEST(AudioMixer, ALoadLetsGoOfTheClipsNoSoundNamesAndKeepsTheRest) {
  te::SoundLibrary lib;
  auto world = testutil::makeWorld();
  auto& audio = world->addSystem(std::make_unique<te::AudioSystem>(te::AudioBackend::Null, &lib));
  const std::string street = soundScene({{"A", "passos_terra", true, 1, true}, {"B", "motor_portao", true, 1, true}});
  testutil::loadText(*world, street, "street");
  world->frame(1.0f / 60);
  pull(audio, 480);
  ASSERT_EQ(lib.renderedCount(), 2);
  // Keeping this pointer holds the samples alive, so a clip rendered anew could not land at the
  // same address. That makes the pointer comparison at the end proof that it is the same object.
  const std::shared_ptr<const te::Pcm> steps = lib.clip("passos_terra");

  testutil::loadText(*world, street, "street");  // a restart
  world->frame(1.0f / 60);
  EXPECT_EQ(lib.renderedCount(), 2);

  testutil::loadText(*world, soundScene({{"C", "passos_terra", true, 1, false}}), "yard");
  world->frame(1.0f / 60);
  // The count falls from 2 to 1, so it tells the clips held now and not the renders done so far.
  EXPECT_EQ(lib.renderedCount(), 1) << "the gate's motor is let go";
  EXPECT_EQ(lib.clip("passos_terra"), steps) << "the footsteps are kept, not rendered again";
}

TEST(AudioMixer, SoundWithoutAudioSystemStillTracksItsState) {
  auto world = testutil::makeWorld();
  testutil::loadText(*world, soundScene({{"A", "pulo", false}}));
  te::Sound* s = world->find("A")->get<te::Sound>();
  EXPECT_FALSE(s->playing());
  world->find("A")->setActive(true);
  // No audio system was added to this world, so the answer comes from the Sound alone; the frame
  // that follows must also run without one.
  EXPECT_TRUE(s->playing());
  world->frame(1.0f / 60);
}

}  // namespace
