// Reading a sound recipe from its JSON text, with every value checked.
#include "engine/audio/recipe.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "engine/audio/recipe_limits.h"
#include "engine/scene/json.h"

namespace te {

namespace {

using namespace recipe_limits;

// Used for messages only; the accepted names are the map's below, so a new generator has to be
// added to both.
const char* generatorNames = "noise, tone, sweep, pad, crackle";

// Leaves `g` untouched when the name is unknown. Names match exactly, including case.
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

// Walks the parsed JSON and fills the recipe structs. Each reader returns false after writing the
// message through fail, and callers pass that straight up, so the first fault ends the parse and
// is the one reported. Fields that are left out keep the defaults of the structs. The file name
// and error string are held by reference and must outlive the parser.
class RecipeParser {
 public:
  RecipeParser(const std::string& file, std::string& error) : file_(file), error_(error) {}

  // Reads the fields in whatever order they come, so checks that involve several fields wait until
  // the loop is done.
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
        // The upper bound, 2^30, fits an int, and the lower one keeps the cast to unsigned from
        // wrapping.
        if (!integer(v, k, 0, 1 << 30, s)) return false;
        out.seed = uint32_t(s);
      } else if (k == "layers") {
        if (!v.isArray() || v.items.empty()) return fail(v.line, k, "must be a list of one or more layers");
        if (int(v.items.size()) > kMaxLayers)
          return fail(v.line, k, "at most " + std::to_string(kMaxLayers) + " layers");
        int index = 0;
        for (const JsonValue& l : v.items) {
          ++index;
          // Layers are numbered from 1 in messages. A bad gain in the second one reads "file:7:
          // layer 2: field 'gain': must be between 0 and 10".
          where_ = "layer " + std::to_string(index) + ": ";
          LayerSpec layer;
          // The local variable hides the method of the same name, hence `this->`.
          if (!this->layer(l, layer)) return false;
          // A negative count means "repeat to the end". Whether that is allowed depends on
          // 'length', which may come later in the file, so only the line is kept here.
          if (layer.count < 0) {
            countFills = true;
            fillLine = l.line;
          }
          out.layers.push_back(std::move(layer));
        }
        // Later faults concern the recipe as a whole and must not carry the last layer's number.
        where_.clear();
      } else {
        return fail(v.line, k, "unknown field (length, level, seamless, seed, layers)");
      }
    }
    // An empty list was refused above, so this catches a recipe with no 'layers' field at all.
    if (out.layers.empty()) return fail(doc.line, "layers", "missing: a recipe needs at least one layer");
    if (countFills && out.length < 0)
      return fail(fillLine, "count", "a layer that repeats to the end needs the recipe's 'length'");
    long events = 0;
    for (const LayerSpec& l : out.layers) {
      long n = l.count;
      // Counts the repeats that fit between the first event and the end: length 10, at 1 and every
      // 0.5 give ceil(9 / 0.5) = 18 events.
      if (n < 0) n = l.every > 0 ? long(std::ceil((out.length - l.at) / l.every)) : 1;
      // A layer whose 'at' lies past the end gives a negative number, which must not make room for
      // other layers' events.
      events += std::max(n, 0L);
    }
    // The limit is on the sum over all layers. The bound on 'count' alone would not hold it, and a
    // filling layer can pass it by itself: 30 seconds at every 0.005 is about 6000 events.
    if (events > kMaxEvents)
      return fail(doc.line, "layers", "more than " + std::to_string(kMaxEvents) + " events in all");
    return true;
  }

 private:
  const std::string& file_;
  std::string& error_;
  // Prefix for messages, "layer N: " while a layer is being read and empty otherwise.
  std::string where_;

  // Always returns false, so that a caller can report and give up in one statement. An empty
  // `field` leaves out the field part, for faults of a whole object.
  bool fail(int line, const std::string& field, const std::string& what) {
    error_ = file_ + ":" + std::to_string(line) + ": " + where_;
    if (!field.empty()) error_ += "field '" + field + "': ";
    error_ += what;
    return false;
  }

  // %g prints bounds the way a person writes them: 0.001 stays "0.001" and 20000 stays "20000",
  // without padding zeros.
  static std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
  }

  // Both bounds are allowed values. The check is made on the double, and `out` is written only
  // once it has passed.
  bool number(const JsonValue& v, const std::string& field, double lo, double hi, float& out) {
    if (!v.isNumber() || !std::isfinite(v.number)) return fail(v.line, field, "must be a number");
    if (v.number < lo || v.number > hi)
      return fail(v.line, field, "must be between " + num(lo) + " and " + num(hi));
    out = float(v.number);
    return true;
  }

  bool integer(const JsonValue& v, const std::string& field, int lo, int hi, int& out) {
    if (!v.isNumber() || !v.integral) return fail(v.line, field, "must be a whole number");
    // Checked before the conversion, because casting a double that does not fit an int is
    // undefined.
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

  // Gives the index of the matching name. Callers cast it to an enum, so their lists must keep the
  // order of that enum's values.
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

  // Every element has to lie within the bounds, and a bad one is reported at its own line under
  // the list's field name. An empty list is refused; leaving the field out is how to get the
  // default.
  bool numberList(const JsonValue& v, const std::string& field, double lo, double hi, size_t maxItems,
                  std::vector<float>& out) {
    if (!v.isArray() || v.items.empty() || v.items.size() > maxItems)
      return fail(v.line, field, "must be a list of 1 to " + std::to_string(maxItems) + " numbers");
    out.clear();
    for (const JsonValue& e : v.items) {
      float f;
      if (!number(e, field, lo, hi, f)) return false;
      out.push_back(f);
    }
    return true;
  }

  // The depth's unit depends on the caller, which therefore passes the limit: 12 semitones for
  // vibrato, 1 for tremolo. Both default to 0.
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

  // Only the cutoff is required; without a type the filter is a lowpass.
  bool filter(const JsonValue& v, FilterSpec& out) {
    if (!v.isObject()) return fail(v.line, "filter", "must be {\"type\": ..., \"cutoff\": Hz}");
    bool haveCutoff = false;
    for (const auto& [k, e] : v.members) {
      std::string f = "filter." + k;
      if (k == "type") {
        int t = 0;
        if (!choice(e, f, {"lowpass", "highpass", "bandpass"}, t)) return false;
        // The names above are in FilterKind's order.
        out.kind = FilterKind(t);
      } else if (k == "cutoff") {
        if (!number(e, f, 10, 20000, out.cutoff)) return false;
        haveCutoff = true;
      } else if (k == "cutoffEnd") {
        // Zero cannot be written here: it is the default that stands for "no sweep", and leaving
        // the field out gives it.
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

  // Bounds each stage by itself. Whether the envelope has any length at all is checked in layer,
  // since a given duration makes that unnecessary.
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
    // Looked up before the loop because it decides which other fields are allowed, wherever it
    // stands in the object.
    const JsonValue* g = l.find("generator");
    if (!g) return fail(l.line, "generator", std::string("missing (") + generatorNames + ")");
    if (!g->isString()) return fail(g->line, "generator", std::string("must be one of ") + generatorNames);
    if (!generatorFromName(g->string, out.generator))
      return fail(g->line, "generator", "unknown generator '" + g->string + "' (" + generatorNames + ")");
    const SoundGenerator gen = out.generator;
    // The generators that have an oscillator, and so accept a waveform and vibrato.
    const bool osc = gen == SoundGenerator::Tone || gen == SoundGenerator::Sweep || gen == SoundGenerator::Pad;
    // Which generators a field belongs to; absent: every generator.
    auto only = [&](const JsonValue& e, const std::string& k, std::initializer_list<SoundGenerator> gens,
                    const char* which) {
      // A field that belongs to another generator is an error instead of being ignored, so a
      // misplaced setting does not go unnoticed.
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
        // Index 1 is "linear"; "exponential" is the default.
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
        // A single filter object and a list of them take the same path from here. The pointers
        // refer into the parsed document, which outlives this call.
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
          // Kept in the order written.
          out.filters.push_back(fs);
        }
      } else if (k == "envelope") {
        if (!envelope(e, out.envelope)) return false;
      } else if (k == "duration") {
        // The minimum is positive, so a negative duration still means "not given" after the loop.
        if (!number(e, k, 0.001, kMaxSeconds, out.duration)) return false;
      } else if (k == "gain") {
        if (!number(e, k, 0, 10, out.gain)) return false;
      } else if (k == "at") {
        if (!number(e, k, 0, kMaxSeconds, out.at)) return false;
      } else if (k == "every") {
        // Likewise above zero, as a period of 0 stands for a single event.
        if (!number(e, k, 0.005, kMaxSeconds, out.every)) return false;
        everyGiven = true;
      } else if (k == "count") {
        // The internal -1 for endless repetition cannot be written in a file; it comes from giving
        // 'every' without 'count' (see below).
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
    if (gen == SoundGenerator::Pad && out.notes.empty()) return fail(l.line, "notes", "missing: a pad plays notes");
    // A count of 1 passes without 'every', as there is no second event to place.
    if (countGiven && out.count > 1 && !everyGiven)
      return fail(l.line, "count", "repeating events need 'every'");
    // With every 0.5 and count 3 the layer plays three events; with every 0.5 alone it repeats to
    // the end, and recipe then insists on a length.
    if (everyGiven && !countGiven) out.count = -1;
    const EnvelopeSpec& en = out.envelope;
    // The default envelope lasts 0.025 seconds, so this is reached only when the file sets attack
    // and release to 0 and adds no hold or decay. Sustain is a level and adds no time.
    if (out.duration < 0 && en.attack + en.hold + en.decay + en.release <= 0)
      return fail(l.line, "duration", "missing: give a duration or an envelope with some length");
    return true;
  }
};

}  // namespace

// Parses into a local recipe and moves it to `out` only on success, so after a fault the caller's
// recipe is as it was.
bool parseRecipe(const std::string& text, const std::string& displayName, SoundRecipe& out, std::string& error) {
  OneLineError oneLineError{error};  // key names come from the file
  JsonValue doc;
  JsonError je;
  if (!parseJson(text, doc, je)) {
    // Syntax faults come from the JSON reader and get the same "file:line:" start as the parser's
    // own messages.
    error = displayName + ":" + std::to_string(je.line) + ": syntax error: " + je.message;
    return false;
  }
  SoundRecipe r;
  RecipeParser p(displayName, error);
  if (!p.recipe(doc, r)) return false;
  out = std::move(r);
  return true;
}

}  // namespace te
