// The offline synthesizer: renders a parsed sound recipe to mono PCM, event
// by event and a chunk at a time, holding little beyond the clip's own mix.
#include "engine/audio/recipe.h"

#include <algorithm>
#include <cmath>
#include <iterator>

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

// Events are made a chunk at a time, so that rendering a clip holds its mix
// and little more. Chunks are a whole number of the 16-sample pitch blocks and
// of the 32-sample filter sweep steps: the samples come out as if each event
// were made whole.
constexpr size_t kChunk = 4096;

// The raw signal of one event, before filters and envelope.
class Source {
 public:
  Source(const LayerSpec& l, Rng rng, double pitch, double dur, size_t n)
      : l_(l), rng_(rng), pitch_(pitch), dur_(dur), n_(n) {
    switch (l.generator) {
      case SoundGenerator::Noise:
        // Pink: a sum of random values held for doubling lengths; brown: leaky integral.
        for (double& r : rows_) {
          r = rng_.bipolar();
          pinkSum_ += r;
        }
        break;
      case SoundGenerator::Pad:
        for (size_t ni = 0; ni < l.notes.size(); ++ni) {
          double base = 440.0 * std::exp2((double(l.notes[ni]) - 69.0) / 12.0) * pitch;
          for (int v = 0; v < l.voices; ++v) {
            Osc o;
            o.base = base;
            o.spread = l.voices > 1 ? (double(v) / (l.voices - 1) * 2 - 1) * 0.5 * l.detune : 0.0;
            o.driftRate = l.drift * (1 + 0.37 * v + 0.11 * double(ni));
            o.driftPhase = rng_.uniform();
            o.phase = rng_.uniform();
            osc_.push_back(o);
          }
        }
        norm_ = 1.0 / std::sqrt(double(std::max(int(osc_.size()), 1)));
        break;
      case SoundGenerator::Crackle:
        p_ = l.density * (1.0 / kAudioRate);
        fall_ = std::exp(-(1.0 / kAudioRate) / l.clickDecay);
        break;
      case SoundGenerator::Tone:
      case SoundGenerator::Sweep:
        break;
    }
  }

  // The next `count` samples (at most to the event's end) into out[0, count).
  void next(double* out, size_t count) {
    const size_t from = pos_, to = std::min(n_, pos_ + count);
    const double inv = 1.0 / kAudioRate;
    switch (l_.generator) {
      case SoundGenerator::Noise: {
        // The state in locals: the output could otherwise alias it.
        Rng rng = rng_;
        double rows[8];
        std::copy(std::begin(rows_), std::end(rows_), rows);
        double pinkSum = pinkSum_, brown = brown_;
        for (size_t i = from; i < to; ++i) {
          double w = rng.bipolar();
          double& x = out[i - from];
          switch (l_.color) {
            case NoiseColor::White:
              x = w;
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
              x = (pinkSum + w) / 3.0;
              break;
            }
            case NoiseColor::Brown:
              brown = brown * 0.996 + w * 0.06;
              x = brown;
              break;
          }
        }
        rng_ = rng;
        std::copy(rows, rows + 8, rows_);
        pinkSum_ = pinkSum;
        brown_ = brown;
        break;
      }
      case SoundGenerator::Tone:
      case SoundGenerator::Sweep: {
        // The pitch is held for blocks of 16 samples; sweeps and vibrato are slow beside that.
        double phase = phase_;
        for (size_t i = from; i < to; i += 16) {
          double dt = toneStep(double(i) * inv, inv);
          runOscillator<false>(l_.wave, out, i - from, std::min(to, i + 16) - from, phase, dt);
        }
        phase_ = phase;
        break;
      }
      case SoundGenerator::Pad:
        std::fill(out, out + (to - from), 0.0);
        for (Osc& o : osc_) {
          double phase = o.phase;
          for (size_t i = from; i < to; i += 16) {
            double t = double(i) * inv;
            double cents = o.spread + 0.25 * l_.detune * std::sin(kTwoPi * (o.driftRate * t + o.driftPhase));
            double dt = std::min(0.49, o.base * std::exp2(cents / 1200.0) * vibrato(t) * inv);
            runOscillator<true>(l_.wave, out, i - from, std::min(to, i + 16) - from, phase, dt);
          }
          o.phase = phase;
        }
        for (size_t i = 0; i < to - from; ++i) out[i] *= norm_;
        break;
      case SoundGenerator::Crackle: {
        Rng rng = rng_;
        double env = env_;
        for (size_t i = from; i < to; ++i) {
          if (rng.uniform() < p_) env = std::max(env, 0.3 + 0.7 * rng.uniform());
          out[i - from] = env * rng.bipolar();
          env *= fall_;
        }
        rng_ = rng;
        env_ = env;
        break;
      }
    }
    pos_ = to;
  }

  // A tone's or sweep's phase step per sample at time t (seconds into the
  // event), held for a block of 16 samples: its pitch, bent and vibrated.
  double toneStep(double t, double inv) {
    double f;
    if (l_.generator == SoundGenerator::Tone) {
      f = l_.frequency;
    } else {
      double u = std::min(1.0, t / dur_);
      f = l_.linearSweep ? l_.from + (l_.to - l_.from) * u : l_.from * std::pow(double(l_.to) / l_.from, u);
    }
    return std::min(0.49, f * pitch_ * vibrato(t) * inv);
  }

  // Moves on `count` samples as next() would, without making them: the
  // oscillators only step their phases (noise and crackle are cheap to make).
  void skip(size_t count) {
    const size_t from = pos_, to = std::min(n_, pos_ + count);
    const double inv = 1.0 / kAudioRate;
    auto step = [](double& phase, double dt, size_t samples) {
      for (size_t k = 0; k < samples; ++k) {
        phase += dt;
        if (phase >= 1) phase -= 1;
      }
    };
    switch (l_.generator) {
      case SoundGenerator::Noise:
      case SoundGenerator::Crackle: {
        std::vector<double> scratch(std::min(kChunk, to - from));
        while (pos_ < to) next(scratch.data(), std::min(scratch.size(), to - pos_));
        return;
      }
      case SoundGenerator::Tone:
      case SoundGenerator::Sweep:
        for (size_t i = from; i < to; i += 16) {
          step(phase_, toneStep(double(i) * inv, inv), std::min(to, i + 16) - i);
        }
        break;
      case SoundGenerator::Pad: {
        // All the oscillators side by side: their phases step independently.
        const size_t m = osc_.size();
        std::vector<double> phase(m), dt(m);
        for (size_t j = 0; j < m; ++j) phase[j] = osc_[j].phase;
        for (size_t i = from; i < to; i += 16) {
          double t = double(i) * inv;
          for (size_t j = 0; j < m; ++j) {
            const Osc& o = osc_[j];
            double cents = o.spread + 0.25 * l_.detune * std::sin(kTwoPi * (o.driftRate * t + o.driftPhase));
            dt[j] = std::min(0.49, o.base * std::exp2(cents / 1200.0) * vibrato(t) * inv);
          }
          for (size_t k = i; k < std::min(to, i + 16); ++k)
            for (size_t j = 0; j < m; ++j) {
              phase[j] += dt[j];
              if (phase[j] >= 1) phase[j] -= 1;
            }
        }
        for (size_t j = 0; j < m; ++j) osc_[j].phase = phase[j];
        break;
      }
    }
    pos_ = to;
  }

 private:
  struct Osc {
    double base, spread, driftRate, driftPhase, phase;
  };
  double vibrato(double t) const {
    if (l_.vibrato.depth <= 0 || l_.vibrato.rate <= 0) return 1.0;
    return std::exp2(l_.vibrato.depth * std::sin(kTwoPi * l_.vibrato.rate * t) / 12.0);
  }

  const LayerSpec& l_;
  Rng rng_;
  double pitch_, dur_;
  size_t n_, pos_ = 0;
  double rows_[8] = {0};
  double brown_ = 0, pinkSum_ = 0;
  double phase_ = 0;
  std::vector<Osc> osc_;
  double norm_ = 1;
  double p_ = 0, fall_ = 1, env_ = 0;
};

// One of a layer's filters on one event, its cutoff swept over the event.
struct EventFilter {
  EventFilter(const FilterSpec& s, double pitch, double dur)
      : shape(s), dur(dur), start(s.cutoff * pitch), end((s.cutoffEnd > 0 ? s.cutoffEnd : s.cutoff) * pitch) {
    bq.set(s.kind, start, s.q);
  }
  // Samples [from, from + count) of the event, in place.
  void run(double* x, size_t from, size_t count) {
    const bool sweeps = end != start;
    Biquad f = bq;  // a local: the samples written could otherwise alias its state
    for (size_t k = 0; k < count; ++k) {
      const size_t i = from + k;
      if (sweeps && (i & 31) == 0) {
        double u = std::min(1.0, double(i) / kAudioRate / dur);
        f.set(shape.kind, start * std::pow(end / start, u), shape.q);
      }
      x[k] = f.process(x[k]);
    }
    bq = f;
  }
  FilterSpec shape;  // the filter as the layer gives it
  double dur, start, end;
  Biquad bq;
};

// The filters of one event, ready to run from its first sample. `circular`:
// the event fills a seamless clip on its own, so its start follows its end:
// each filter starts from the state that the last quarter second of its own
// input leaves (that input made again, through the filters before it).
std::vector<EventFilter> eventFilters(const LayerSpec& l, const Rng& rng, double pitch, double dur, size_t n,
                                      bool circular) {
  std::vector<EventFilter> filters;
  for (const FilterSpec& fs : l.filters) filters.emplace_back(fs, pitch, dur);
  if (!circular) return filters;
  const size_t tail = std::min<size_t>(n, kAudioRate / 4);
  std::vector<double> chunk(kChunk);
  for (size_t k = 0; k < filters.size(); ++k) {
    Source source(l, rng, pitch, dur, n);
    std::vector<EventFilter> before(filters.begin(), filters.begin() + long(k));
    Biquad& warm = filters[k].bq;
    // The first filter's input is the raw signal: only its tail is made. A
    // later one's passes through the filters before it, from the first sample.
    size_t first = 0;
    if (k == 0) {
      first = (n - tail) / kChunk * kChunk;
      source.skip(first);
    }
    for (size_t from = first; from < n; from += kChunk) {
      const size_t count = std::min(kChunk, n - from);
      source.next(chunk.data(), count);
      for (EventFilter& f : before) f.run(chunk.data(), from, count);
      for (size_t j = 0; j < count; ++j)
        if (from + j >= n - tail) warm.process(chunk[j]);
    }
  }
  return filters;
}

// Makes one event (raw signal, filters, envelope) and adds it into the mix at
// `start` with gain `g`; in a seamless clip what passes the end wraps round.
void addEvent(const LayerSpec& l, const Rng& rng, double pitch, double dur, bool circular, long start, double g,
              bool seamless, std::vector<double>& mix) {
  const size_t n = size_t(std::max(1L, std::lround(dur * kAudioRate)));
  const long total = long(mix.size());
  std::vector<EventFilter> filters = eventFilters(l, rng, pitch, dur, n, circular);
  Source source(l, rng, pitch, dur, n);
  std::vector<double> chunk(std::min(kChunk, n));
  for (size_t from = 0; from < n; from += kChunk) {
    const size_t count = std::min(kChunk, n - from);
    source.next(chunk.data(), count);
    for (EventFilter& f : filters) f.run(chunk.data(), from, count);
    for (size_t k = 0; k < count; ++k) {
      const size_t i = from + k;
      double t = double(i) / kAudioRate;
      double e = envelopeAt(l.envelope, t, dur) * l.gain;
      if (l.tremolo.depth > 0 && l.tremolo.rate > 0)
        e *= 1 - l.tremolo.depth * (0.5 - 0.5 * std::cos(kTwoPi * l.tremolo.rate * t));
      long at = start + long(i);
      if (seamless) {
        at %= total;
        if (at < 0) at += total;
      } else if (at >= total) {
        return;  // the rest falls past the clip's end
      }
      mix[size_t(at)] += chunk[k] * e * g;
    }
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
      long start = std::lround(t0 * kAudioRate);
      if (!r.seamless && start < 0) start = 0;
      addEvent(l, eventRng, pitch, dur, r.seamless && dur >= length - 1e-9, start, g, r.seamless, mix);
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
