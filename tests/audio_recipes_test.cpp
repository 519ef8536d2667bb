// Sound recipes: the game's sound set, the recipe language and its faults,
// and the synthesizer's main behaviours.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/audio/recipe.h"
#include "engine/audio/sound_library.h"

namespace {

// The sounds the game's scenes name.
const char* const kGameSounds[] = {
    "passos_terra", "passos_concreto", "passos_agua", "corre_terra", "corre_concreto", "tropica_terra",
    "tropica_concreto", "colide_terra", "colide_forte_terra", "colide_concreto", "colide_forte_concreto", "pulo",
    "escada", "empurra", "passos_furtivo", "respiracao", "sobe", "corda", "motor_portao", "motor_grade",
    "motor_andaime", "impacto_caixa", "impacto_caixa_grande", "sugada", "cachorro_corre", "cachorro_late",
    "cachorro_ataque", "cachorro_morde", "cachorro_fareja", "cachorro_chora", "golpe", "pancada", "quebra",
    "musica_sombria", "musica_noite", "musica_tensao"};

// Missing names are collected with EXPECT, so one run reports them together. Being listed is not
// enough: check() must also accept the recipe, and it explains a refusal through error.
TEST(AudioRecipes, EverySoundTheGameNamesHasARecipe) {
  std::vector<std::string> names = te::SoundLibrary::global().names();
  for (const char* n : kGameSounds) {
    EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
    std::string error;
    EXPECT_TRUE(te::SoundLibrary::global().check(n, error)) << error;
  }
}

// This walks the library's own list, not kGameSounds, so a recipe added without a matching entry
// above is still measured.
TEST(AudioRecipes, EveryRecipeRendersFiniteAudibleAudioOfSensibleLength) {
  std::vector<std::string> names = te::SoundLibrary::global().names();
  // With an empty list the loop below would run zero times and the test would pass without
  // measuring anything.
  ASSERT_FALSE(names.empty());
  for (const std::string& n : names) {
    SCOPED_TRACE(n);
    std::string error;
    auto pcm = te::SoundLibrary::global().clip(n, &error);
    // The clip is dereferenced from here on, so a null one has to stop the test instead of merely
    // being noted.
    ASSERT_TRUE(pcm) << error;
    EXPECT_GE(pcm->seconds(), 0.05);
    EXPECT_LE(pcm->seconds(), 30.0);
    double sum = 0;
    float peak = 0;
    // One pass gathers both measures: the largest absolute sample and the sum of squares, from
    // which the root mean square is taken below. The sum is kept in double because long clips add
    // up very many small terms.
    for (size_t i = 0; i < pcm->samples.size(); ++i) {
      const float x = pcm->at(i);
      sum += double(x) * x;
      peak = std::max(peak, std::fabs(x));
    }
    EXPECT_LE(peak, 1.0f);
    EXPECT_GT(peak, 0.2f);
    // The mean level catches what the peak check lets through. One full-scale sample among 20000
    // silent ones has peak 1, but its root mean square is sqrt(1/20000), about 0.007, which fails
    // here.
    EXPECT_GT(std::sqrt(sum / double(pcm->samples.size())), 0.01) << "barely audible";
  }
}

// Two separate libraries are needed: asking one library twice shows the cache, while comparing two
// libraries shows that independent renders agree.
TEST(AudioRecipes, ClipsAreRenderedOnceAndTheSameEachTime) {
  te::SoundLibrary a, b;
  auto first = a.clip("passos_agua");
  ASSERT_TRUE(first);
  // This compares pointers, not samples: the second request must hand back the very same clip
  // object.
  EXPECT_EQ(a.clip("passos_agua"), first) << "cached";
  auto other = b.clip("passos_agua");
  ASSERT_TRUE(other);
  // Different objects prove that b did its own render. Without this, equal samples on the next
  // check could just mean a shared clip.
  EXPECT_NE(other, first);
  EXPECT_TRUE(other->samples == first->samples) << "rendering is deterministic";
}

// A clip asked for ahead renders once, on the library's thread or on the
// first caller's, whoever comes first: everyone gets the same samples.
TEST(AudioRecipes, ClipsAskedForAheadAndAtOnceAreRenderedOnce) {
  te::SoundLibrary lib;
  std::shared_ptr<const te::Pcm> polled;
  // Nothing has asked for this sound yet, so the answer has to be Pending and the output pointer
  // stays null. Waiting for the render here would give Ready instead.
  EXPECT_EQ(lib.poll("golpe", polled), te::SoundLibrary::Readiness::Pending) << "a poll never renders in place";
  EXPECT_EQ(polled, nullptr);
  lib.request("corda");
  std::vector<std::shared_ptr<const te::Pcm>> got(6);
  std::vector<std::thread> callers;
  // Even callers ask for "corda", which was requested ahead, and odd ones for "golpe", which was
  // polled. The vector already has its final size and each thread writes its own element, so no
  // lock is needed. The index is captured by value because the loop goes on changing it.
  for (size_t i = 0; i < got.size(); ++i) callers.emplace_back([&, i] { got[i] = lib.clip(i % 2 ? "golpe" : "corda"); });
  // The joins must come before got is read, since they are what makes the threads' writes visible
  // here.
  for (std::thread& t : callers) t.join();
  for (size_t i = 0; i < got.size(); ++i) {
    ASSERT_NE(got[i], nullptr);
    // got[0] holds "corda" and got[1] holds "golpe", so index 4 is compared with 0 and index 5
    // with 1. Equal pointers mean the callers share one clip.
    EXPECT_EQ(got[i], got[i % 2]) << "rendered once";
  }
  EXPECT_EQ(lib.poll("golpe", polled), te::SoundLibrary::Readiness::Ready);
  EXPECT_EQ(polled, got[1]);
  // Six callers, a request and a poll covered two distinct names, so the count is 2, not 6 or 8.
  EXPECT_EQ(lib.renderedCount(), 2);
  std::string error;
  // A name without a recipe is reported as Failed at once with its reason. Staying Pending would
  // leave a polling caller waiting for good.
  EXPECT_EQ(lib.poll("nao_existe", polled, &error), te::SoundLibrary::Readiness::Failed);
  EXPECT_NE(error.find("no sound named 'nao_existe'"), std::string::npos) << error;
  // A render under way when the library forgets everything finishes harmlessly.
  lib.request("musica_noite");
  // Nothing here controls how far the render has got, so the zero count must hold whether it
  // finished before the clear or is still running. The library is also destroyed right after this,
  // possibly with that work unfinished.
  lib.clear();
  EXPECT_EQ(lib.renderedCount(), 0);
}

// A name becomes part of a path, sounds/NAME.json, so one with folders in it is refused as a name
// before the question of a missing recipe comes up.
TEST(AudioRecipes, LibraryRefusesNamesThatAreNotRecipes) {
  struct Case {
    std::string name, expected;
  } cases[] = {
      {"", "empty"},
      {"nao_existe", "no sound named 'nao_existe' (no recipe sounds/nao_existe.json)"},
      {"../scenes/Sandbox", "not a plain clip name"},
      {"/etc/passwd", "not a plain clip name"},
  };
  te::SoundLibrary lib;
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(lib.check(c.name, error)) << c.name;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    // Without an error pointer the refusal is still a plain null result, so callers that do not
    // ask for the reason have to test the pointer.
    EXPECT_EQ(lib.clip(c.name), nullptr);
  }
}

TEST(AudioRecipes, FaultsNameTheFileLineAndField) {
  struct Case {
    const char* text;
    // Looked for as a part of the message, so a case may leave out the file and line and state
    // just the field and the reason.
    const char* expected;
  } cases[] = {
      {R"({"layers": [{"generator": "nois", "duration": 0.1}]})",
       "x.json:1: layer 1: field 'generator': unknown generator 'nois' (noise, tone, sweep, pad, crackle)"},
      {"{\n  \"layers\": [\n    {\"generator\": \"noise\", \"colour\": \"pink\", \"duration\": 0.1}]}",
       "x.json:3: layer 1: field 'colour': unknown field"},
      {R"({"layers": [{"generator": "noise", "duration": 0.1}], "lenght": 1})", "x.json:1: field 'lenght': unknown field"},
      {R"({"layers": [)", "x.json:1: syntax error"},
      {R"([1, 2])", "x.json:1: a sound recipe is an object"},
      {R"({"layers": []})", "field 'layers': must be a list of one or more layers"},
      {R"({"length": 1})", "field 'layers': missing"},
      {R"({"layers": [{"generator": "noise", "duration": 0.1}, {"duration": 0.1}]})",
       "layer 2: field 'generator': missing"},
      {R"({"layers": [{"generator": 3, "duration": 0.1}]})", "layer 1: field 'generator': must be one of"},
      {R"({"layers": [{"generator": "pad", "duration": 1}]})", "field 'notes': missing"},
      {R"({"layers": [{"generator": "noise", "duration": 0.1, "count": 3}]})",
       "field 'count': repeating events need 'every'"},
      {R"({"layers": [{"generator": "noise", "duration": 0.1, "every": 0.2}]})",
       "field 'count': a layer that repeats to the end needs the recipe's 'length'"},
      {R"({"layers": [{"generator": "tone", "frequency": -5, "duration": 0.1}]})",
       "field 'frequency': must be between 20 and 20000"},
      {R"({"layers": [{"generator": "tone", "frequency": "la", "duration": 0.1}]})",
       "field 'frequency': must be a number"},
      {R"({"layers": [{"generator": "noise", "frequency": 100, "duration": 0.1}]})",
       "field 'frequency': only for tone layers"},
      {R"({"layers": [{"generator": "noise", "filter": {"type": "notch", "cutoff": 100}, "duration": 0.1}]})",
       "field 'filter.type': unknown value 'notch' (lowpass, highpass, bandpass)"},
      {R"({"layers": [{"generator": "noise", "filter": {"type": "lowpass"}, "duration": 0.1}]})",
       "field 'filter.cutoff': missing"},
      {R"({"layers": [{"generator": "noise", "envelope": {"attack": 0, "release": 0}}]})",
       "field 'duration': missing"},
      {R"({"layers": [{"generator": "noise", "envelope": {"sustain": 2}, "duration": 0.1}]})",
       "field 'envelope.sustain': must be between 0 and 1"},
      {R"({"layers": [{"generator": "noise", "duration": 0.1, "count": 2.5, "every": 0.1}]})",
       "field 'count': must be a whole number"},
      {R"({"length": 1, "layers": [{"generator": "noise", "duration": 0.001, "every": 0.005, "at": 0}],
           "seed": 1, "level": 0.5, "seamless": true, "x": 0})",
       "field 'x': unknown field"},
  };
  for (const Case& c : cases) {
    // A fresh recipe and message for each case keep one refusal from leaking into the next check.
    te::SoundRecipe r;
    std::string error;
    EXPECT_FALSE(te::parseRecipe(c.text, "x.json", r, error)) << c.text;
    EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error << "\nwanted: " << c.expected;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
  }
}

// ---- the synthesizer

// A render at full precision (what a clip holds in 16 bits).
struct Signal {
  std::vector<float> samples;
  // There is one float per moment in time, so dividing the sample count by the rate gives seconds
  // directly.
  double seconds() const { return double(samples.size()) / te::kAudioRate; }
};

// Parses and renders in one step. The checks are EXPECT because ASSERT cannot be used in a
// function that returns a value, so after a failure the calling test carries on with whatever
// samples there are.
Signal render(const std::string& text) {
  te::SoundRecipe r;
  std::string error;
  EXPECT_TRUE(te::parseRecipe(text, "t.json", r, error)) << error;
  Signal out;
  EXPECT_TRUE(te::renderRecipe(r, out.samples, error)) << error;
  return out;
}

// Sum of squares over the samples from `from` up to, but not including, `to`, both in seconds. The
// end is cut to the signal's length, and a start beyond it gives 0. The sum is not divided by the
// window's length, so compare windows of equal length.
double energy(const Signal& p, double from, double to) {
  size_t a = size_t(from * te::kAudioRate), b = std::min(p.samples.size(), size_t(to * te::kAudioRate));
  double s = 0;
  for (size_t i = a; i < b; ++i) s += double(p.samples[i]) * p.samples[i];
  return s;
}

// Counts sign changes between neighbouring samples, with zero taken as positive so that touching
// it is not counted twice. A plain tone crosses twice a cycle, so hertz is crossings / seconds /
// 2.
int zeroCrossings(const Signal& p, double from, double to) {
  size_t a = size_t(from * te::kAudioRate), b = std::min(p.samples.size(), size_t(to * te::kAudioRate));
  int n = 0;
  for (size_t i = a + 1; i < b; ++i)
    if ((p.samples[i - 1] < 0) != (p.samples[i] < 0)) ++n;
  return n;
}

// How much of the signal's energy sits in fast changes: high for bright sounds.
double brightness(const Signal& p) {
  // Squared steps between neighbours divided by squared samples. A slow wave gives nearly 0,
  // independent random samples about 2, and a signal flipping between 1 and -1 gives 4, since each
  // step of 2 squares to 4.
  double d = 0, s = 0;
  for (size_t i = 1; i < p.samples.size(); ++i) {
    double x = p.samples[i], y = p.samples[i - 1];
    d += (x - y) * (x - y);
    s += x * x;
  }
  return d / s;
}

TEST(AudioSynth, ToneHasItsFrequencyAndTheRecipeItsLengthAndLevel) {
  Signal p = render(R"({"level": 0.5, "layers": [{"generator": "tone", "frequency": 440, "duration": 1.0,
                        "envelope": {"attack": 0, "release": 0}}]})");
  // With attack and release at 0 the envelope adds no time and no fade, so one second is exactly
  // kAudioRate samples.
  EXPECT_EQ(p.samples.size(), size_t(te::kAudioRate));
  // 440 cycles cross zero 880 times. The margin of 2 covers crossings that fall on the very first
  // or last sample.
  EXPECT_NEAR(zeroCrossings(p, 0, 1), 880, 2);
  float peak = 0;
  for (float x : p.samples) peak = std::max(peak, std::fabs(x));
  // The recipe's level is the peak of the finished sound, not a factor applied to an unknown
  // loudness.
  EXPECT_NEAR(peak, 0.5f, 1e-6);
}

TEST(AudioSynth, SweepMovesFromItsStartToItsEndFrequency) {
  Signal p = render(R"({"layers": [{"generator": "sweep", "from": 200, "to": 800, "duration": 1.0,
                        "envelope": {"attack": 0, "release": 0}}]})");
  // In a window of 0.1 s one crossing is worth 5 Hz. A geometric sweep averages about 215 Hz here
  // and a straight one 230, and both fit the margin. In the last tenth they average about 747 and
  // 770.
  EXPECT_NEAR(zeroCrossings(p, 0, 0.1) / 0.1 / 2, 215, 25);
  EXPECT_NEAR(zeroCrossings(p, 0.9, 1.0) / 0.1 / 2, 760, 40);
}

TEST(AudioSynth, FiltersShapeTheNoise) {
  // The recipes differ in nothing but the filter text spliced in, so a change in brightness comes
  // from the filter.
  auto noise = [](const char* filter) {
    return render(std::string(R"({"layers": [{"generator": "noise", "duration": 0.5, "filter": )") + filter +
                  "}]}");
  };
  double low = brightness(noise(R"({"type": "lowpass", "cutoff": 300})"));
  double band = brightness(noise(R"({"type": "bandpass", "cutoff": 2000, "q": 2})"));
  double high = brightness(noise(R"({"type": "highpass", "cutoff": 8000})"));
  EXPECT_LT(low, 0.05);
  EXPECT_LT(low, band);
  EXPECT_LT(band, high);
  // Unfiltered white noise measures about 2 on this scale, so removing the lows must leave the
  // result near or above that.
  EXPECT_GT(high, 1.5);
}

TEST(AudioSynth, RepeatedEventsFallOnTheirBeats) {
  Signal p = render(R"({"length": 1.0, "layers": [{"generator": "noise", "every": 0.25,
                        "envelope": {"attack": 0.001, "decay": 0.03, "sustain": 0, "release": 0.01}}]})");
  // No count is given, so the layer repeats until the recipe's length: four beats in one second.
  // With no duration either, each burst lasts as long as its envelope, 0.001 + 0.03 + 0.01 = 0.041
  // s.
  for (double beat : {0.0, 0.25, 0.5, 0.75}) {
    SCOPED_TRACE(beat);
    EXPECT_GT(energy(p, beat, beat + 0.04), 1.0);
    // The window starts after the 0.041 s burst and ends before the next beat. The comparison is
    // exact because nothing at all may be written there.
    EXPECT_EQ(energy(p, beat + 0.05, beat + 0.24), 0.0);
  }
}

TEST(AudioSynth, SeamlessSoundsWrapTheirTailsToTheStart) {
  // The layer runs from 0.9 to 1.2 s in a sound one second long. Seamless, the extra 0.2 s lands
  // at the start; otherwise it is cut off. Nothing else plays early, so energy there can come only
  // from the wrapped tail.
  auto tailAtStart = [](bool seamless) {
    Signal p = render(std::string(R"({"length": 1.0, "seamless": )") + (seamless ? "true" : "false") +
                       R"(, "layers": [{"generator": "noise", "at": 0.9, "duration": 0.3,
                          "envelope": {"attack": 0.01, "release": 0.01}}]})");
    EXPECT_EQ(p.samples.size(), size_t(te::kAudioRate));
    return energy(p, 0, 0.15);
  };
  EXPECT_GT(tailAtStart(true), 1.0);
  EXPECT_EQ(tailAtStart(false), 0.0);
}

TEST(AudioSynth, SeamlessFilteredDroneJoinsItsEndToItsStart) {
  // 50 Hz for one second is 50 whole cycles, so the bare tone would already join. What could spoil
  // the join is the filter, which starts from rest and needs time to settle.
  Signal p = render(R"({"length": 1.0, "seamless": true, "layers": [{"generator": "tone", "wave": "sine",
                        "frequency": 50, "filter": {"type": "lowpass", "cutoff": 80, "q": 2},
                        "envelope": {"attack": 0, "release": 0}, "duration": 1.0}]})");
  float largest = 0;
  for (size_t i = 1; i < p.samples.size(); ++i)
    largest = std::max(largest, std::fabs(p.samples[i] - p.samples[i - 1]));
  // The last sample is followed by the first when the sound loops, so their difference is judged
  // like a step inside the signal, with half as much again allowed.
  float seam = std::fabs(p.samples.front() - p.samples.back());
  EXPECT_LE(seam, largest * 1.5f) << "a click where the loop joins";
}

TEST(AudioSynth, EnvelopeRisesThroughTheAttackAndDecays) {
  Signal p = render(R"({"layers": [{"generator": "tone", "frequency": 500,
                        "envelope": {"attack": 0.1, "decay": 0.4, "sustain": 0, "release": 0.01}}]})");
  // Without a duration the length is the sum of the envelope's parts: 0.1 + 0.4 + 0.01 = 0.51 s.
  EXPECT_NEAR(p.seconds(), 0.51, 1e-3);
  // The windows are all 0.02 s long, ten cycles of the tone, so their energies compare directly:
  // the start of the attack, just before its top, and three quarters through the decay.
  double early = energy(p, 0, 0.02), top = energy(p, 0.08, 0.1), late = energy(p, 0.4, 0.42);
  EXPECT_LT(early * 10, top);
  EXPECT_LT(late * 10, top);
}

TEST(AudioSynth, SeedAndJitterVaryRepetitionsDeterministically) {
  // The text starts after the seed's value, so the callers supply the opening brace and seed and
  // the rest stays identical.
  const std::string body = R"(, "length": 1.0, "layers": [{"generator": "noise", "every": 0.1,
      "gainJitter": 0.5, "pitchJitter": 3, "jitter": 0.01, "filter": {"type": "bandpass", "cutoff": 1000},
      "envelope": {"attack": 0.001, "decay": 0.05, "sustain": 0, "release": 0.01}}]})";
  Signal a = render(R"({"seed": 1)" + body), a2 = render(R"({"seed": 1)" + body), b = render(R"({"seed": 2)" + body);
  // Gain, pitch and timing all vary here, yet equal seeds must match sample for sample; a
  // different seed must not.
  EXPECT_TRUE(a.samples == a2.samples);
  EXPECT_FALSE(a.samples == b.samples);
}

TEST(AudioSynth, PadAndCrackleRender) {
  Signal pad = render(R"({"layers": [{"generator": "pad", "notes": [57, 64], "voices": 3, "wave": "saw",
                          "duration": 1.0, "filter": {"type": "lowpass", "cutoff": 2000}}]})");
  // Around 220 and 330 Hz: the lowest partial sets the crossing rate.
  int crossings = zeroCrossings(pad, 0.2, 0.8);
  // Over the 0.6 s window these bounds mean more than 240 and fewer than 1800 crossings, enough
  // room for the detuned, filtered saw waves while still ruling out silence and plain hiss.
  EXPECT_GT(crossings / 0.6 / 2, 200);
  EXPECT_LT(crossings / 0.6 / 2, 1500);
  Signal crackle = render(R"({"layers": [{"generator": "crackle", "density": 20, "duration": 1.0}]})");
  // Sparse clicks: most of the second is near silence.
  int quiet = 0;
  for (float x : crackle.samples)
    if (std::fabs(x) < 0.01f) ++quiet;
  EXPECT_GT(quiet, int(crackle.samples.size()) / 2);
}

TEST(AudioSynth, SilentRecipeIsAnError) {
  te::SoundRecipe r;
  std::string error;
  // A gain of 0 is valid to the parser, so the error can come only from rendering, once the result
  // is known to be silent.
  ASSERT_TRUE(te::parseRecipe(R"({"layers": [{"generator": "noise", "duration": 0.1, "gain": 0}]})", "s.json", r,
                              error))
      << error;
  te::Pcm p;
  EXPECT_FALSE(te::renderRecipe(r, p, error));
  // The renderer's message is bare, with no file or line, unlike those of the parser.
  EXPECT_EQ(error, "renders silent");
}

}  // namespace
