// The offline synthesizer: renders a parsed sound recipe to mono PCM.
#include "engine/audio/recipe.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/recipe_limits.h"

namespace te {

namespace {

using namespace recipe_limits;

constexpr double kTwoPi = 6.283185307179586;

class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed) {}
  uint64_t next() {
    uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
  double bipolar() { return uniform() * 2 - 1; }                                     // [-1, 1)

 private:
  uint64_t s_;
};

// Band-limited step correction for the saw and square edges (`inv` is 1/dt).
inline double blep(double t, double dt, double inv) {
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
    double p2 = phase + 0.5;
    if (p2 >= 1) p2 -= 1;
    return (phase < 0.5 ? 1.0 : -1.0) + blep(phase, dt, inv) - blep(p2, dt, inv);
  }
}

// Adds (or writes) an oscillator into buf[from, to) at a fixed phase step.
template <Waveform W, bool Add>
void runOscillator(double* buf, size_t from, size_t to, double& phase, double dt) {
  const double inv = 1.0 / dt;
  for (size_t i = from; i < to; ++i) {
    double x = oscillator<W>(phase, dt, inv);
    if constexpr (Add) buf[i] += x;
    else buf[i] = x;
    phase += dt;
    if (phase >= 1) phase -= 1;
  }
}

template <bool Add>
void runOscillator(Waveform w, double* buf, size_t from, size_t to, double& phase, double dt) {
  switch (w) {
    case Waveform::Sine: return runOscillator<Waveform::Sine, Add>(buf, from, to, phase, dt);
    case Waveform::Triangle: return runOscillator<Waveform::Triangle, Add>(buf, from, to, phase, dt);
    case Waveform::Saw: return runOscillator<Waveform::Saw, Add>(buf, from, to, phase, dt);
    case Waveform::Square: return runOscillator<Waveform::Square, Add>(buf, from, to, phase, dt);
  }
}

class Biquad {
 public:
  void set(FilterKind kind, double f, double q) {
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

double eventDuration(const LayerSpec& l) {
  if (l.duration > 0) return l.duration;
  const EnvelopeSpec& e = l.envelope;
  return e.attack + e.hold + e.decay + e.release;
}

// Level of the envelope at `t` seconds into an event of `dur` seconds.
double envelopeAt(const EnvelopeSpec& e, double t, double dur) {
  auto shaped = [&](double x) { return e.curve == 1 ? x : std::pow(x, double(e.curve)); };
  auto held = [&](double x) {
    if (x < e.attack) return x / e.attack;
    x -= e.attack;
    if (x < e.hold) return 1.0;
    x -= e.hold;
    if (x < e.decay) return e.sustain + (1 - e.sustain) * shaped(1 - x / e.decay);
    return double(e.sustain);
  };
  if (t < 0 || t >= dur) return 0;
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
        double base = 440.0 * std::exp2((double(l.notes[ni]) - 69.0) / 12.0) * pitch;
        for (int v = 0; v < l.voices; ++v) {
          ++oscCount;
          double spread = l.voices > 1 ? (double(v) / (l.voices - 1) * 2 - 1) * 0.5 * l.detune : 0.0;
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
      double norm = 1.0 / std::sqrt(double(std::max(oscCount, 1)));
      for (double& x : buf) x *= norm;
      break;
    }
    case SoundGenerator::Crackle: {
      const double p = l.density * inv;
      const double fall = std::exp(-inv / l.clickDecay);
      double env = 0;
      for (size_t i = 0; i < n; ++i) {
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
    const double start = fs.cutoff * pitch;
    const double end = (fs.cutoffEnd > 0 ? fs.cutoffEnd : fs.cutoff) * pitch;
    const bool sweeps = end != start;
    bq.set(fs.kind, start, fs.q);
    if (circular)
      for (size_t i = n - std::min<size_t>(n, kAudioRate / 4); i < n; ++i) bq.process(buf[i]);
    for (size_t i = 0; i < n; ++i) {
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
    if (l.tremolo.depth > 0 && l.tremolo.rate > 0)
      g *= 1 - l.tremolo.depth * (0.5 - 0.5 * std::cos(kTwoPi * l.tremolo.rate * t));
    buf[i] *= g;
  }
}

}  // namespace

double recipeLength(const SoundRecipe& r) {
  if (r.length > 0) return r.length;
  double end = 0;
  for (const LayerSpec& l : r.layers) {
    int n = layerEventCount(l, 0);
    double last = l.at + std::max(0, n - 1) * double(l.every) + l.jitter + eventDuration(l);
    end = std::max(end, last);
  }
  return std::min(end, double(kMaxSeconds));
}

namespace {

// The recipe's mix at full precision, and the scale that brings its peak to
// the recipe's level.
bool synthesize(const SoundRecipe& r, std::vector<double>& mix, double& scale, std::string& error) {
  const double length = recipeLength(r);
  const long total = std::max(1L, std::lround(length * kAudioRate));
  mix.assign(size_t(total), 0.0);
  std::vector<double> buf;
  for (size_t li = 0; li < r.layers.size(); ++li) {
    const LayerSpec& l = r.layers[li];
    Rng rng(uint64_t(r.seed) * 0x100000001B3ull + li * 0x9E3779B9ull + 1);
    const double dur = eventDuration(l);
    const int events = layerEventCount(l, length);
    for (int e = 0; e < events; ++e) {
      double t0 = l.at + e * double(l.every);
      if (l.jitter > 0) t0 += l.jitter * rng.bipolar();
      double g = 1;
      if (l.gainJitter > 0) g *= 1 - l.gainJitter * rng.uniform();
      if (!l.accents.empty()) g *= l.accents[size_t(e) % l.accents.size()];
      double pitch = l.pitchJitter > 0 ? std::exp2(l.pitchJitter * rng.bipolar() / 12.0) : 1.0;
      Rng eventRng(rng.next());
      buf.assign(size_t(std::max(1L, std::lround(dur * kAudioRate))), 0.0);
      renderEvent(l, eventRng, pitch, dur, r.seamless && dur >= length - 1e-9, buf);
      long start = std::lround(t0 * kAudioRate);
      if (!r.seamless && start < 0) start = 0;
      for (size_t i = 0; i < buf.size(); ++i) {
        long at = start + long(i);
        if (r.seamless) {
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
    if (!std::isfinite(x)) {
      error = "renders a sample that is not a finite number";
      return false;
    }
    peak = std::max(peak, std::fabs(x));
  }
  if (peak < 1e-6) {
    error = "renders silent";
    return false;
  }
  scale = r.level / peak;
  return true;
}

}  // namespace

bool renderRecipe(const SoundRecipe& r, std::vector<float>& out, std::string& error) {
  std::vector<double> mix;
  double scale = 1;
  if (!synthesize(r, mix, scale, error)) return false;
  out.resize(mix.size());
  for (size_t i = 0; i < mix.size(); ++i) out[i] = float(mix[i] * scale);
  return true;
}

bool renderRecipe(const SoundRecipe& r, Pcm& out, std::string& error) {
  std::vector<double> mix;
  double scale = 1;
  if (!synthesize(r, mix, scale, error)) return false;
  out.samples.resize(mix.size());
  for (size_t i = 0; i < mix.size(); ++i)
    out.samples[i] = int16_t(std::lround(std::clamp(mix[i] * scale, -1.0, 1.0) * 32767.0));
  return true;
}

}  // namespace te
