/*
 * Turns a JSON description of a sound into a clip of float samples, one channel, in two steps.
 * parseRecipe reads the text, checks each field against its range and the layer's generator, and
 * stops at the first fault with a message naming the place. renderRecipe then plays out the events
 * of each layer: a raw signal is generated, run through the layer's filters, shaped by envelope
 * and tremolo, and added into one mix that is finally scaled to the recipe's level. The synthesis
 * divides by frequencies, decays and durations without testing them, so it relies on the ranges
 * the parser enforces. Randomness comes only from the recipe's seed, so a recipe renders the same
 * way each time.
 */
#include "engine/audio/recipe.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "engine/scene/json.h"

namespace te {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr int kMaxLayers = 32;
// Checked by the parser for the whole recipe and again by layerEventCount for one layer. An event
// is rendered in a buffer of its own, so this bounds the rendering work.
constexpr int kMaxEvents = 4000;
// Bounds the clip length and the times inside a layer, and with them the buffers: 30 s at 48 kHz
// is 1,440,000 samples.
constexpr float kMaxSeconds = 30;

// ---------------------------------------------------------------- parsing

const char* generatorNames = "noise, tone, sweep, pad, crackle";

// Leaves `g` alone when the name is unknown. A name added here also belongs in generatorNames,
// which the error messages print.
bool generatorFromName(const std::string& s, SoundGenerator& g) {
  static const std::map<std::string, SoundGenerator> names = {{"noise", SoundGenerator::Noise},
                                                              {"tone", SoundGenerator::Tone},
                                                              {"sweep", SoundGenerator::Sweep},
                                                              {"pad", SoundGenerator::Pad},
                                                              {"crackle", SoundGenerator::Crackle}};
  auto it = names.find(s);
  if (it == names.end()) return false;
  g = it->second;
  return true;
}

// Walks the parsed JSON and fills a SoundRecipe. Each check returns false through fail(), and
// callers pass that straight up, so the first fault ends the parse and its message is the one
// kept. It holds references to the file name and the error string, which must outlive it.
class RecipeParser {
 public:
  RecipeParser(const std::string& file, std::string& error) : file_(file), error_(error) {}

  bool recipe(const JsonValue& doc, SoundRecipe& out) {
    where_.clear();
    if (!doc.isObject()) return fail(doc.line, "", "a sound recipe is an object with a \"layers\" list");
    bool countFills = false;
    int fillLine = 0;
    for (const auto& [k, v] : doc.members) {
      if (k == "length") {
        if (!number(v, k, 0.001, kMaxSeconds, out.length)) return false;
      } else if (k == "level") {
        if (!number(v, k, 0.001, 1, out.level)) return false;
      } else if (k == "seamless") {
        if (!boolean(v, k, out.seamless)) return false;
      } else if (k == "seed") {
        int s = 0;
        if (!integer(v, k, 0, 1 << 30, s)) return false;
        out.seed = uint32_t(s);
      } else if (k == "layers") {
        if (!v.isArray() || v.items.empty()) return fail(v.line, k, "must be a list of one or more layers");
        if (int(v.items.size()) > kMaxLayers)
          return fail(v.line, k, "at most " + std::to_string(kMaxLayers) + " layers");
        int index = 0;
        for (const JsonValue& l : v.items) {
          ++index;
          where_ = "layer " + std::to_string(index) + ": ";
          LayerSpec layer;
          if (!this->layer(l, layer)) return false;
          // A negative count means "repeat until the clip ends". The test for a length waits until
          // after the loop, because 'length' may stand after 'layers' in the file.
          if (layer.count < 0) {
            countFills = true;
            fillLine = l.line;
          }
          out.layers.push_back(std::move(layer));
        }
        // Without this, a fault in a later recipe field would be reported as belonging to the last
        // layer.
        where_.clear();
      } else {
        return fail(v.line, k, "unknown field (length, level, seamless, seed, layers)");
      }
    }
    if (out.layers.empty()) return fail(doc.line, "layers", "missing: a recipe needs at least one layer");
    if (countFills && out.length < 0)
      return fail(fillLine, "count", "a layer that repeats to the end needs the recipe's 'length'");
    // Adds up the events of all layers before anything is rendered. With length 10, at 1 and every
    // 0.25, an open-ended layer counts ceil(9 / 0.25) = 36. A layer that starts after the end
    // gives a negative number, which is raised to 0 so that it can't hide the events of others.
    long events = 0;
    for (const LayerSpec& l : out.layers) {
      long n = l.count;
      if (n < 0) n = l.every > 0 ? long(std::ceil((out.length - l.at) / l.every)) : 1;
      events += std::max(n, 0L);
    }
    if (events > kMaxEvents)
      return fail(doc.line, "layers", "more than " + std::to_string(kMaxEvents) + " events in all");
    return true;
  }

 private:
  const std::string& file_;
  std::string& error_;
  std::string where_;

  // Always returns false, so a check can report and leave in one statement. A message reads like
  // "wind.json:12: layer 2: field 'gain': must be between 0 and 10"; the layer part comes from
  // where_ and is empty outside the layers.
  bool fail(int line, const std::string& field, const std::string& what) {
    error_ = file_ + ":" + std::to_string(line) + ": " + where_;
    if (!field.empty()) error_ += "field '" + field + "': ";
    error_ += what;
    return false;
  }

  // %g keeps limits short in messages: 0.001 stays "0.001", where std::to_string would give
  // "0.001000".
  static std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
  }

  // Both limits are allowed values, and `out` changes only on success. The finite test has to come
  // first: a NaN compares false with both limits and would pass the range check.
  bool number(const JsonValue& v, const std::string& field, double lo, double hi, float& out) {
    if (!v.isNumber() || !std::isfinite(v.number)) return fail(v.line, field, "must be a number");
    if (v.number < lo || v.number > hi)
      return fail(v.line, field, "must be between " + num(lo) + " and " + num(hi));
    out = float(v.number);
    return true;
  }

  bool integer(const JsonValue& v, const std::string& field, int lo, int hi, int& out) {
    if (!v.isNumber() || !v.integral) return fail(v.line, field, "must be a whole number");
    // The range is tested on the double, before the cast, because converting a double that doesn't
    // fit an int is undefined.
    if (v.number < lo || v.number > hi)
      return fail(v.line, field, "must be between " + std::to_string(lo) + " and " + std::to_string(hi));
    out = int(v.number);
    return true;
  }

  bool boolean(const JsonValue& v, const std::string& field, bool& out) {
    if (!v.isBool()) return fail(v.line, field, "must be true or false");
    out = v.boolean;
    return true;
  }

  // Gives back the position of the name in `names`. Callers cast that position to an enum, so
  // their lists must stay in the order of the enumerators.
  bool choice(const JsonValue& v, const std::string& field, const std::vector<std::string>& names, int& out) {
    std::string list;
    for (size_t i = 0; i < names.size(); ++i) list += (i ? ", " : "") + names[i];
    if (!v.isString()) return fail(v.line, field, "must be one of " + list);
    for (size_t i = 0; i < names.size(); ++i)
      if (v.string == names[i]) {
        out = int(i);
        return true;
      }
    return fail(v.line, field, "unknown value '" + v.string + "' (" + list + ")");
  }

  bool numberList(const JsonValue& v, const std::string& field, double lo, double hi, size_t maxItems,
                  std::vector<float>& out) {
    if (!v.isArray() || v.items.empty() || v.items.size() > maxItems)
      return fail(v.line, field, "must be a list of 1 to " + std::to_string(maxItems) + " numbers");
    // The list replaces what `out` held, so any default values don't mix with those from the file.
    out.clear();
    for (const JsonValue& e : v.items) {
      float f;
      if (!number(e, field, lo, hi, f)) return false;
      out.push_back(f);
    }
    return true;
  }

  // `maxDepth` depends on the use: vibrato depth is in semitones (up to 12), tremolo depth is a
  // share of the level (up to 1).
  bool lfo(const JsonValue& v, const std::string& field, double maxDepth, LfoSpec& out) {
    if (!v.isObject()) return fail(v.line, field, "must be {\"rate\": Hz, \"depth\": amount}");
    for (const auto& [k, e] : v.members) {
      std::string f = field + "." + k;
      if (k == "rate") {
        if (!number(e, f, 0, 100, out.rate)) return false;
      } else if (k == "depth") {
        if (!number(e, f, 0, maxDepth, out.depth)) return false;
      } else {
        return fail(e.line, f, "unknown field (rate, depth)");
      }
    }
    return true;
  }

  bool filter(const JsonValue& v, FilterSpec& out) {
    if (!v.isObject()) return fail(v.line, "filter", "must be {\"type\": ..., \"cutoff\": Hz}");
    bool haveCutoff = false;
    for (const auto& [k, e] : v.members) {
      std::string f = "filter." + k;
      if (k == "type") {
        int t = 0;
        if (!choice(e, f, {"lowpass", "highpass", "bandpass"}, t)) return false;
        out.kind = FilterKind(t);
      } else if (k == "cutoff") {
        if (!number(e, f, 10, 20000, out.cutoff)) return false;
        // Remembered separately, since the value in `out` can't tell a given cutoff from the
        // default.
        haveCutoff = true;
      } else if (k == "cutoffEnd") {
        if (!number(e, f, 10, 20000, out.cutoffEnd)) return false;
      } else if (k == "q") {
        if (!number(e, f, 0.1, 30, out.q)) return false;
      } else {
        return fail(e.line, f, "unknown field (type, cutoff, cutoffEnd, q)");
      }
    }
    if (!haveCutoff) return fail(v.line, "filter.cutoff", "missing");
    return true;
  }

  // Attack, hold, decay and release are seconds, sustain is a level, and curve is the exponent
  // envelopeAt applies to the decay and release.
  bool envelope(const JsonValue& v, EnvelopeSpec& out) {
    if (!v.isObject()) return fail(v.line, "envelope", "must be an object");
    for (const auto& [k, e] : v.members) {
      std::string f = "envelope." + k;
      if (k == "attack") {
        if (!number(e, f, 0, kMaxSeconds, out.attack)) return false;
      } else if (k == "hold") {
        if (!number(e, f, 0, kMaxSeconds, out.hold)) return false;
      } else if (k == "decay") {
        if (!number(e, f, 0, kMaxSeconds, out.decay)) return false;
      } else if (k == "sustain") {
        if (!number(e, f, 0, 1, out.sustain)) return false;
      } else if (k == "release") {
        if (!number(e, f, 0, kMaxSeconds, out.release)) return false;
      } else if (k == "curve") {
        if (!number(e, f, 0.1, 10, out.curve)) return false;
      } else {
        return fail(e.line, f, "unknown field (attack, hold, decay, sustain, release, curve)");
      }
    }
    return true;
  }

  bool layer(const JsonValue& l, LayerSpec& out) {
    if (!l.isObject()) return fail(l.line, "", "a layer is written as {\"generator\": ..., ...}");
    // The generator is looked up before the other fields because JSON members may come in any
    // order and the checks below depend on it.
    const JsonValue* g = l.find("generator");
    if (!g) return fail(l.line, "generator", std::string("missing (") + generatorNames + ")");
    if (!g->isString()) return fail(g->line, "generator", std::string("must be one of ") + generatorNames);
    if (!generatorFromName(g->string, out.generator))
      return fail(g->line, "generator", "unknown generator '" + g->string + "' (" + generatorNames + ")");
    const SoundGenerator gen = out.generator;
    const bool osc = gen == SoundGenerator::Tone || gen == SoundGenerator::Sweep || gen == SoundGenerator::Pad;
    // Which generators a field belongs to; absent: every generator.
    auto only = [&](const JsonValue& e, const std::string& k, std::initializer_list<SoundGenerator> gens,
                    const char* which) {
      // Passes when the layer's generator is in the list; otherwise reports the field as
      // misplaced, so a setting that would have no effect is an error and is not silently ignored.
      for (SoundGenerator x : gens)
        if (x == gen) return true;
      return fail(e.line, k, std::string("only for ") + which + " layers");
    };
    bool countGiven = false, everyGiven = false;
    for (const auto& [k, e] : l.members) {
      if (k == "generator") continue;
      if (k == "color") {
        if (!only(e, k, {SoundGenerator::Noise}, "noise")) return false;
        int c = 0;
        if (!choice(e, k, {"white", "pink", "brown"}, c)) return false;
        out.color = NoiseColor(c);
      } else if (k == "wave") {
        if (!osc) return fail(e.line, k, "only for tone, sweep and pad layers");
        int w = 0;
        if (!choice(e, k, {"sine", "triangle", "saw", "square"}, w)) return false;
        out.wave = Waveform(w);
      } else if (k == "frequency") {
        if (!only(e, k, {SoundGenerator::Tone}, "tone")) return false;
        if (!number(e, k, 20, 20000, out.frequency)) return false;
      } else if (k == "from" || k == "to") {
        if (!only(e, k, {SoundGenerator::Sweep}, "sweep")) return false;
        if (!number(e, k, 20, 20000, k == "from" ? out.from : out.to)) return false;
      } else if (k == "curve") {
        if (!only(e, k, {SoundGenerator::Sweep}, "sweep")) return false;
        int c = 0;
        if (!choice(e, k, {"exponential", "linear"}, c)) return false;
        out.linearSweep = c == 1;
      } else if (k == "notes") {
        if (!only(e, k, {SoundGenerator::Pad}, "pad")) return false;
        if (!numberList(e, k, 12, 120, 8, out.notes)) return false;
      } else if (k == "voices") {
        if (!only(e, k, {SoundGenerator::Pad}, "pad")) return false;
        if (!integer(e, k, 1, 8, out.voices)) return false;
      } else if (k == "detune") {
        if (!only(e, k, {SoundGenerator::Pad}, "pad")) return false;
        if (!number(e, k, 0, 100, out.detune)) return false;
      } else if (k == "drift") {
        if (!only(e, k, {SoundGenerator::Pad}, "pad")) return false;
        if (!number(e, k, 0, 10, out.drift)) return false;
      } else if (k == "density") {
        if (!only(e, k, {SoundGenerator::Crackle}, "crackle")) return false;
        if (!number(e, k, 0.1, 20000, out.density)) return false;
      } else if (k == "clickDecay") {
        if (!only(e, k, {SoundGenerator::Crackle}, "crackle")) return false;
        if (!number(e, k, 0.0001, 1, out.clickDecay)) return false;
      } else if (k == "vibrato") {
        if (!osc) return fail(e.line, k, "only for tone, sweep and pad layers");
        if (!lfo(e, k, 12, out.vibrato)) return false;
      } else if (k == "tremolo") {
        if (!lfo(e, k, 1, out.tremolo)) return false;
      } else if (k == "filter") {
        // A single filter object and a list of filters both end up in this list. It points into
        // the parsed document, which stays alive through the call. The filters run one after
        // another in the order given.
        std::vector<const JsonValue*> list;
        if (e.isArray()) {
          if (e.items.empty() || e.items.size() > 4) return fail(e.line, k, "a list of 1 to 4 filters");
          for (const JsonValue& f : e.items) list.push_back(&f);
        } else {
          list.push_back(&e);
        }
        for (const JsonValue* f : list) {
          FilterSpec fs;
          if (!filter(*f, fs)) return false;
          out.filters.push_back(fs);
        }
      } else if (k == "envelope") {
        if (!envelope(e, out.envelope)) return false;
      } else if (k == "duration") {
        if (!number(e, k, 0.001, kMaxSeconds, out.duration)) return false;
      } else if (k == "gain") {
        if (!number(e, k, 0, 10, out.gain)) return false;
      } else if (k == "at") {
        if (!number(e, k, 0, kMaxSeconds, out.at)) return false;
      } else if (k == "every") {
        if (!number(e, k, 0.005, kMaxSeconds, out.every)) return false;
        everyGiven = true;
      } else if (k == "count") {
        if (!integer(e, k, 1, kMaxEvents, out.count)) return false;
        countGiven = true;
      } else if (k == "jitter") {
        if (!number(e, k, 0, 1, out.jitter)) return false;
      } else if (k == "gainJitter") {
        if (!number(e, k, 0, 1, out.gainJitter)) return false;
      } else if (k == "pitchJitter") {
        if (!number(e, k, 0, 12, out.pitchJitter)) return false;
      } else if (k == "accents") {
        if (!numberList(e, k, 0, 10, 64, out.accents)) return false;
      } else {
        return fail(e.line, k,
                    "unknown field (generator, color, wave, frequency, from, to, curve, notes, voices, detune, "
                    "drift, density, clickDecay, vibrato, tremolo, filter, envelope, duration, gain, at, every, "
                    "count, jitter, gainJitter, pitchJitter, accents)");
      }
    }
    // These rules join several fields, so they wait until all members have been read.
    if (gen == SoundGenerator::Pad && out.notes.empty()) return fail(l.line, "notes", "missing: a pad plays notes");
    if (countGiven && out.count > 1 && !everyGiven)
      return fail(l.line, "count", "repeating events need 'every'");
    // 'every' without 'count' becomes the open-ended -1 that recipe() and layerEventCount look
    // for.
    if (everyGiven && !countGiven) out.count = -1;
    const EnvelopeSpec& en = out.envelope;
    // A given duration is at least 0.001, so a negative one means it was left out. The envelope's
    // own length then stands in for it, and must not be zero because the synthesis divides by the
    // duration.
    if (out.duration < 0 && en.attack + en.hold + en.decay + en.release <= 0)
      return fail(l.line, "duration", "missing: give a duration or an envelope with some length");
    return true;
  }
};

// ---------------------------------------------------------------- synthesis

class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed) {}
  // The SplitMix64 generator: a counter stepped by a fixed odd constant, then scrambled. Any seed
  // works, 0 included. Changing it changes the sound of each recipe that uses random values.
  uint64_t next() {
    uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Dropping 11 of the 64 bits leaves 53, as many as a double holds exactly; the divisor is 2^53,
  // so the result never rounds up to 1.
  double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
  double bipolar() { return uniform() * 2 - 1; }                                     // [-1, 1)

 private:
  uint64_t s_;
};

// Band-limited step correction for the saw and square edges (`inv` is 1/dt).
inline double blep(double t, double dt, double inv) {
  // `t` is the phase within a cycle and dt the step per sample, so only the samples within one
  // step of the jump are corrected. For a saw at phase 0 this returns -1, and the raw value -1
  // becomes 0, the middle of the jump, which softens the edge and cuts aliasing.
  if (t < dt) {
    t *= inv;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) * inv;
    return t * t + t + t + 1;
  }
  return 0;
}

template <Waveform W>
inline double oscillator(double phase, double dt, double inv) {
  if constexpr (W == Waveform::Sine) {
    return std::sin(kTwoPi * phase);
  } else if constexpr (W == Waveform::Triangle) {
    return 4 * std::fabs(phase - 0.5) - 1;
  } else if constexpr (W == Waveform::Saw) {
    return 2 * phase - 1 - blep(phase, dt, inv);
  } else {
    // The square jumps twice a cycle, up at 0 and down at 0.5. The second phase, shifted by half a
    // cycle, puts the other correction at the falling edge.
    double p2 = phase + 0.5;
    if (p2 >= 1) p2 -= 1;
    return (phase < 0.5 ? 1.0 : -1.0) + blep(phase, dt, inv) - blep(p2, dt, inv);
  }
}

// Adds (or writes) an oscillator into buf[from, to) at a fixed phase step.
template <Waveform W, bool Add>
void runOscillator(double* buf, size_t from, size_t to, double& phase, double dt) {
  // `dt` must be above 0. Callers also cap it at 0.49, which keeps the two blep zones apart and
  // lets a single subtraction wrap the phase.
  const double inv = 1.0 / dt;
  for (size_t i = from; i < to; ++i) {
    double x = oscillator<W>(phase, dt, inv);
    if constexpr (Add) buf[i] += x;
    else buf[i] = x;
    phase += dt;
    if (phase >= 1) phase -= 1;
  }
}

// Picks the waveform once per run, so the sample loop holds no switch. `phase` goes by reference
// and carries on from one run to the next.
template <bool Add>
void runOscillator(Waveform w, double* buf, size_t from, size_t to, double& phase, double dt) {
  switch (w) {
    case Waveform::Sine: return runOscillator<Waveform::Sine, Add>(buf, from, to, phase, dt);
    case Waveform::Triangle: return runOscillator<Waveform::Triangle, Add>(buf, from, to, phase, dt);
    case Waveform::Saw: return runOscillator<Waveform::Saw, Add>(buf, from, to, phase, dt);
    case Waveform::Square: return runOscillator<Waveform::Square, Add>(buf, from, to, phase, dt);
  }
}

// A second-order filter. set() replaces the coefficients but keeps the state in z1_ and z2_, so
// the cutoff can move in the middle of a signal without restarting the filter.
class Biquad {
 public:
  void set(FilterKind kind, double f, double q) {
    // The event's pitch multiplies the cutoff, so it can land outside the range the parser allows.
    // At 48 kHz the upper bound is 21600 Hz, below the 24000 Hz where the formulas break down.
    f = std::clamp(f, 10.0, 0.45 * kAudioRate);
    double w0 = kTwoPi * f / kAudioRate;
    double c = std::cos(w0), alpha = std::sin(w0) / (2 * q);
    double a0 = 1 + alpha;
    switch (kind) {
      case FilterKind::Lowpass:
        b0_ = (1 - c) / 2, b1_ = 1 - c, b2_ = (1 - c) / 2;
        break;
      case FilterKind::Highpass:
        b0_ = (1 + c) / 2, b1_ = -(1 + c), b2_ = (1 + c) / 2;
        break;
      case FilterKind::Bandpass:
        b0_ = alpha, b1_ = 0, b2_ = -alpha;
        break;
    }
    a1_ = -2 * c;
    a2_ = 1 - alpha;
    b0_ /= a0, b1_ /= a0, b2_ /= a0, a1_ /= a0, a2_ /= a0;
  }
  double process(double x) {
    double y = b0_ * x + z1_;
    z1_ = b1_ * x - a1_ * y + z2_;
    z2_ = b2_ * x - a2_ * y;
    return y;
  }

 private:
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0, z1_ = 0, z2_ = 0;
};

// Without a duration the event lasts as long as its envelope stages. Sustain adds no time then: it
// is just the level at which the decay ends and the release begins.
double eventDuration(const LayerSpec& l) {
  if (l.duration > 0) return l.duration;
  const EnvelopeSpec& e = l.envelope;
  return e.attack + e.hold + e.decay + e.release;
}

// Level of the envelope at `t` seconds into an event of `dur` seconds.
double envelopeAt(const EnvelopeSpec& e, double t, double dur) {
  auto shaped = [&](double x) { return e.curve == 1 ? x : std::pow(x, double(e.curve)); };
  // The level before release. A stage of length 0 is skipped by its own test, so its division is
  // never reached. The attack is a straight line, and the curve bends the decay: with sustain 0.5
  // and curve 2, halfway through the decay gives 0.5 + 0.5 * 0.25 = 0.625.
  auto held = [&](double x) {
    if (x < e.attack) return x / e.attack;
    x -= e.attack;
    if (x < e.hold) return 1.0;
    x -= e.hold;
    if (x < e.decay) return e.sustain + (1 - e.sustain) * shaped(1 - x / e.decay);
    return double(e.sustain);
  };
  if (t < 0 || t >= dur) return 0;
  // The release starts from whatever level has been reached, so there is no jump. With attack 0.1,
  // release 0.25 and a duration of 0.3, it begins at 0.05 s from level 0.5, in the middle of the
  // attack.
  double off = std::max(0.0, dur - e.release);
  if (t < off || e.release <= 0) return held(t);
  double u = (t - off) / e.release;
  return held(off) * shaped(std::max(0.0, 1 - u));
}

int layerEventCount(const LayerSpec& l, double length) {
  if (l.count >= 0) return l.count;
  if (l.every <= 0) return 1;
  int n = 0;
  while (n < kMaxEvents && l.at + n * double(l.every) < length - 1e-9) ++n;
  return n;
}

// The raw signal of one event, before filters and envelope.
void generate(const LayerSpec& l, Rng& rng, double pitch, double dur, std::vector<double>& buf) {
  const size_t n = buf.size();
  const double inv = 1.0 / kAudioRate;
  // A factor on the frequency, with depth in semitones: depth 12 swings an octave up and down.
  // Without vibrato it is exactly 1.
  auto vibrato = [&](double t) {
    if (l.vibrato.depth <= 0 || l.vibrato.rate <= 0) return 1.0;
    return std::exp2(l.vibrato.depth * std::sin(kTwoPi * l.vibrato.rate * t) / 12.0);
  };
  switch (l.generator) {
    case SoundGenerator::Noise: {
      // Pink: a sum of random values held for doubling lengths; brown: leaky integral.
      double rows[8] = {0};
      double brown = 0;
      double pinkSum = 0;
      // All rows get a value up front, so the noise has its full strength from the first sample.
      // pinkSum is the running total of the rows.
      for (double& r : rows) {
        r = rng.bipolar();
        pinkSum += r;
      }
      for (size_t i = 0; i < n; ++i) {
        double w = rng.bipolar();
        switch (l.color) {
          case NoiseColor::White:
            buf[i] = w;
            break;
          case NoiseColor::Pink: {
            // The row to renew is the number of trailing zero bits in i + 1, capped at 7. For i =
            // 11, k is 12 (binary 1100), so row 2 changes. Row 0 changes every 2nd sample, row 1
            // every 4th, and so on, and slower rows add the low frequencies.
            int row = 0;
            size_t k = i + 1;
            while (row < 7 && (k & 1) == 0) {
              k >>= 1;
              ++row;
            }
            pinkSum -= rows[row];
            rows[row] = rng.bipolar();
            pinkSum += rows[row];
            buf[i] = (pinkSum + w) / 3.0;
            break;
          }
          case NoiseColor::Brown:
            // The factor below 1 pulls the sum back toward zero; a plain running sum would wander
            // off without limit.
            brown = brown * 0.996 + w * 0.06;
            buf[i] = brown;
            break;
        }
      }
      break;
    }
    case SoundGenerator::Tone:
    case SoundGenerator::Sweep: {
      // The pitch is held for blocks of 16 samples; sweeps and vibrato are slow beside that.
      double phase = 0;
      for (size_t i = 0; i < n; i += 16) {
        double t = double(i) * inv;
        double f;
        if (l.generator == SoundGenerator::Tone) {
          f = l.frequency;
        } else {
          double u = std::min(1.0, t / dur);
          // The exponential sweep covers equal musical intervals in equal times: from 200 to 800
          // Hz it passes 400 halfway, where the linear one passes 500.
          f = l.linearSweep ? l.from + (l.to - l.from) * u : l.from * std::pow(double(l.to) / l.from, u);
        }
        double dt = std::min(0.49, f * pitch * vibrato(t) * inv);
        runOscillator<false>(l.wave, buf.data(), i, std::min(n, i + 16), phase, dt);
      }
      break;
    }
    case SoundGenerator::Pad: {
      std::fill(buf.begin(), buf.end(), 0.0);
      int oscCount = 0;
      for (size_t ni = 0; ni < l.notes.size(); ++ni) {
        // Notes are MIDI numbers: 69 is A at 440 Hz, and 12 more is an octave up.
        double base = 440.0 * std::exp2((double(l.notes[ni]) - 69.0) / 12.0) * pitch;
        for (int v = 0; v < l.voices; ++v) {
          ++oscCount;
          // Spreads the voices evenly across `detune` cents: 3 voices at detune 20 sit at -10, 0
          // and +10. A single voice stays on the note.
          double spread = l.voices > 1 ? (double(v) / (l.voices - 1) * 2 - 1) * 0.5 * l.detune : 0.0;
          // Each voice and note drifts at a slightly different rate and from a random phase, so
          // they don't waver in step. The drift reaches a quarter of `detune` either way, so a
          // detune of 0 switches it off too.
          double driftRate = l.drift * (1 + 0.37 * v + 0.11 * double(ni));
          double driftPhase = rng.uniform();
          double phase = rng.uniform();
          for (size_t i = 0; i < n; i += 16) {
            double t = double(i) * inv;
            double cents = spread + 0.25 * l.detune * std::sin(kTwoPi * (driftRate * t + driftPhase));
            double dt = std::min(0.49, base * std::exp2(cents / 1200.0) * vibrato(t) * inv);
            runOscillator<true>(l.wave, buf.data(), i, std::min(n, i + 16), phase, dt);
          }
        }
      }
      // Voices with unrelated phases add up in power, so dividing by the square root keeps the
      // loudness about even: 3 notes of 4 voices are divided by about 3.46.
      double norm = 1.0 / std::sqrt(double(std::max(oscCount, 1)));
      for (double& x : buf) x *= norm;
      break;
    }
    case SoundGenerator::Crackle: {
      // The chance of a click in one sample: density 240 at 48 kHz gives 0.005. `fall` brings a
      // click down to 1/e after clickDecay seconds.
      const double p = l.density * inv;
      const double fall = std::exp(-inv / l.clickDecay);
      double env = 0;
      for (size_t i = 0; i < n; ++i) {
        // A new click has a height from 0.3 to 1. Taking the larger value means a weak click can't
        // cut short a louder one still ringing.
        if (rng.uniform() < p) env = std::max(env, 0.3 + 0.7 * rng.uniform());
        buf[i] = env * rng.bipolar();
        env *= fall;
      }
      break;
    }
  }
}

// `circular`: the event fills a seamless clip on its own, so its start follows
// its end; the filters start from the state the end of the event leaves.
void renderEvent(const LayerSpec& l, Rng& rng, double pitch, double dur, bool circular, std::vector<double>& buf) {
  generate(l, rng, pitch, dur, buf);
  const size_t n = buf.size();
  for (const FilterSpec& fs : l.filters) {
    Biquad bq;
    // The cutoffs follow the event's pitch, so a shifted tone keeps its colour. Noise and crackle
    // ignore pitch in generate(), so for them this is the only effect of pitchJitter.
    const double start = fs.cutoff * pitch;
    const double end = (fs.cutoffEnd > 0 ? fs.cutoffEnd : fs.cutoff) * pitch;
    const bool sweeps = end != start;
    bq.set(fs.kind, start, fs.q);
    // Runs up to the last quarter second through the filter and drops the output, keeping just the
    // state. The std::min keeps the unsigned start index from going below zero on short events.
    if (circular)
      for (size_t i = n - std::min<size_t>(n, kAudioRate / 4); i < n; ++i) bq.process(buf[i]);
    for (size_t i = 0; i < n; ++i) {
      // The cutoff moves every 32 samples, which saves recomputing the coefficients for each one.
      // It glides by ratio: from 400 to 1600 Hz it is at 800 halfway.
      if (sweeps && (i & 31) == 0) {
        double u = std::min(1.0, double(i) / kAudioRate / dur);
        bq.set(fs.kind, start * std::pow(end / start, u), fs.q);
      }
      buf[i] = bq.process(buf[i]);
    }
  }
  for (size_t i = 0; i < n; ++i) {
    double t = double(i) / kAudioRate;
    double g = envelopeAt(l.envelope, t, dur) * l.gain;
    // Tremolo starts at full level and only lowers it: depth 0.4 moves the level between 1 and
    // 0.6.
    if (l.tremolo.depth > 0 && l.tremolo.rate > 0)
      g *= 1 - l.tremolo.depth * (0.5 - 0.5 * std::cos(kTwoPi * l.tremolo.rate * t));
    buf[i] *= g;
  }
}

}  // namespace

bool parseRecipe(const std::string& text, const std::string& displayName, SoundRecipe& out, std::string& error) {
  OneLineError oneLineError{error};  // key names come from the file
  JsonValue doc;
  JsonError je;
  if (!parseJson(text, doc, je)) {
    error = displayName + ":" + std::to_string(je.line) + ": syntax error: " + je.message;
    return false;
  }
  // Parsed into a fresh recipe and moved out at the end, so `out` is unchanged when parsing fails.
  SoundRecipe r;
  RecipeParser p(displayName, error);
  if (!p.recipe(doc, r)) return false;
  out = std::move(r);
  return true;
}

double recipeLength(const SoundRecipe& r) {
  if (r.length > 0) return r.length;
  double end = 0;
  for (const LayerSpec& l : r.layers) {
    // The length passed is 0 because it isn't known yet. That works since the parser refuses an
    // open-ended layer without a 'length', so the count is fixed here.
    int n = layerEventCount(l, 0);
    // The latest moment the last event can end, with jitter at its full delay. For at 0.5, count
    // 3, every 0.2, jitter 0.05 and duration 0.3 that is 0.9 + 0.05 + 0.3 = 1.25 s.
    double last = l.at + std::max(0, n - 1) * double(l.every) + l.jitter + eventDuration(l);
    end = std::max(end, last);
  }
  return std::min(end, double(kMaxSeconds));
}

// `out` is written only once the whole mix has passed the checks at the end. On failure `error`
// holds just the reason, without a file name.
bool renderRecipe(const SoundRecipe& r, Pcm& out, std::string& error) {
  const double length = recipeLength(r);
  const long total = std::max(1L, std::lround(length * kAudioRate));
  std::vector<double> mix(size_t(total), 0.0);
  std::vector<double> buf;
  for (size_t li = 0; li < r.layers.size(); ++li) {
    const LayerSpec& l = r.layers[li];
    // Each layer has its own random stream, made from the seed and its index, so editing one layer
    // leaves the random values of the others alone. Reordering layers does change them.
    Rng rng(uint64_t(r.seed) * 0x100000001B3ull + li * 0x9E3779B9ull + 1);
    const double dur = eventDuration(l);
    const int events = layerEventCount(l, length);
    for (int e = 0; e < events; ++e) {
      double t0 = l.at + e * double(l.every);
      // Jitter, gain jitter and pitch jitter draw in this order, and only when they are switched
      // on. Changing the order or adding a draw alters what existing seeds produce.
      if (l.jitter > 0) t0 += l.jitter * rng.bipolar();
      double g = 1;
      if (l.gainJitter > 0) g *= 1 - l.gainJitter * rng.uniform();
      // Accents repeat in a cycle: with {1, 0.5, 0.7}, event 4 (counted from 0) takes entry 1, so
      // 0.5.
      if (!l.accents.empty()) g *= l.accents[size_t(e) % l.accents.size()];
      double pitch = l.pitchJitter > 0 ? std::exp2(l.pitchJitter * rng.bipolar() / 12.0) : 1.0;
      // The event gets a stream of its own for one draw from the layer's. How many values its
      // generator uses then has no effect on the events after it.
      Rng eventRng(rng.next());
      buf.assign(size_t(std::max(1L, std::lround(dur * kAudioRate))), 0.0);
      renderEvent(l, eventRng, pitch, dur, r.seamless && dur >= length - 1e-9, buf);
      long start = std::lround(t0 * kAudioRate);
      // An event that jitter moves ahead of the clip is played from its beginning instead, so its
      // attack isn't cut off.
      if (!r.seamless && start < 0) start = 0;
      for (size_t i = 0; i < buf.size(); ++i) {
        long at = start + long(i);
        if (r.seamless) {
          // A tail past the end goes on at the start, so the loop has no gap. The remainder of a
          // negative number is negative in C++, hence the second step: with total 48000, -100
          // becomes 47900.
          at %= total;
          if (at < 0) at += total;
        } else if (at >= total) {
          break;
        }
        mix[size_t(at)] += buf[i] * g;
      }
    }
  }
  double peak = 0;
  for (double x : mix) {
    // Must be tested before the peak: std::max(peak, x) drops a NaN and the fault would go
    // unnoticed.
    if (!std::isfinite(x)) {
      error = "renders a sample that is not a finite number";
      return false;
    }
    peak = std::max(peak, std::fabs(x));
  }
  // Also keeps the division below from blowing up a near-zero signal.
  if (peak < 1e-6) {
    error = "renders silent";
    return false;
  }
  // The loudest sample ends up exactly at `level`, so layer gains matter only relative to each
  // other: a peak of 2.5 with level 0.5 scales everything by 0.2.
  const double scale = r.level / peak;
  out.samples.resize(mix.size());
  for (size_t i = 0; i < mix.size(); ++i) out.samples[i] = float(mix[i] * scale);
  return true;
}

}  // namespace te
