#pragma once
// Sound recipes: small JSON descriptions of a synthesized sound (noise bursts,
// filtered noise, tones, sweeps, pads, crackle; envelopes; repetition) and the
// offline synthesizer that renders one to a mono PCM buffer.
#include <cstdint>
#include <string>
#include <vector>

namespace te {

// The engine's audio rate: recipes render at it and the mixer runs at it.
inline constexpr int kAudioRate = 48000;

// A rendered clip: mono 16-bit samples at kAudioRate, full scale ±32767 for
// [-1, 1]. Half the memory of floats, and far below what can be heard.
struct Pcm {
  static constexpr float kUnit = 1.0f / 32767;
  std::vector<int16_t> samples;
  float at(size_t i) const { return float(samples[i]) * kUnit; }
  double seconds() const { return double(samples.size()) / kAudioRate; }
  size_t bytes() const { return samples.size() * sizeof(int16_t); }
};

enum class SoundGenerator { Noise, Tone, Sweep, Pad, Crackle };
enum class Waveform { Sine, Triangle, Saw, Square };
enum class NoiseColor { White, Pink, Brown };
enum class FilterKind { Lowpass, Highpass, Bandpass };

struct FilterSpec {
  FilterKind kind = FilterKind::Lowpass;
  float cutoff = 1000;     // Hz at the start of each event
  float cutoffEnd = 0;     // Hz at its end (0: no sweep)
  float q = 0.707f;
};

// Attack, hold, decay to the sustain level while the event lasts, release at
// its end. Decay and release fall along (1 - u)^curve.
struct EnvelopeSpec {
  float attack = 0.005f;
  float hold = 0;
  float decay = 0;
  float sustain = 1;
  float release = 0.02f;
  float curve = 3;
};

struct LfoSpec {
  float rate = 0;   // Hz
  float depth = 0;  // semitones for vibrato, 0..1 for tremolo
};

struct LayerSpec {
  SoundGenerator generator = SoundGenerator::Noise;
  NoiseColor color = NoiseColor::White;
  Waveform wave = Waveform::Sine;
  float frequency = 440;             // tone
  float from = 440, to = 440;        // sweep, Hz
  bool linearSweep = false;          // sweep curve (default exponential)
  std::vector<float> notes;          // pad: MIDI note numbers
  int voices = 3;                    // pad: oscillators per note
  float detune = 10;                 // pad: spread of the voices, cents
  float drift = 0.1f;                // pad: rate of the slow pitch drift, Hz
  float density = 60;                // crackle: clicks per second
  float clickDecay = 0.003f;         // crackle: click length, seconds
  LfoSpec vibrato, tremolo;
  std::vector<FilterSpec> filters;
  EnvelopeSpec envelope;
  float duration = -1;               // seconds per event; <0: attack+hold+decay+release
  float gain = 1;
  float at = 0;                      // first event, seconds
  float every = 0;                   // period of repetition, seconds (0: once)
  int count = 1;                     // events; -1: repeat to the end of the sound
  float jitter = 0;                  // random timing offset, ± seconds
  float gainJitter = 0;              // random gain loss, 0..1
  float pitchJitter = 0;             // random pitch offset, ± semitones
  std::vector<float> accents;        // gain per repetition, cycled
};

struct SoundRecipe {
  float length = -1;     // seconds; <0: the end of the last event
  float level = 0.8f;    // peak level after rendering
  bool seamless = false; // tails past the end wrap to the start (clean loops)
  uint32_t seed = 1;
  std::vector<LayerSpec> layers;
};

// Parses recipe text. `displayName` stands for the file in messages. On a
// fault returns false with one line "file:line: layer N: field 'x': what".
bool parseRecipe(const std::string& text, const std::string& displayName, SoundRecipe& out, std::string& error);

// Renders a recipe. Deterministic: the same recipe gives the same samples.
// False (with the reason) when it renders silent or not finite. The clip holds
// the full-precision render (the float overload) rounded to 16 bits.
bool renderRecipe(const SoundRecipe& recipe, Pcm& out, std::string& error);
bool renderRecipe(const SoundRecipe& recipe, std::vector<float>& out, std::string& error);

// The recipe's length in seconds as rendered.
double recipeLength(const SoundRecipe& recipe);

}  // namespace te
