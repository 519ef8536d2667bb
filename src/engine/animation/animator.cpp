/*
 * Plays keyframed positions, rotations and active flags on an object and its descendants. Tracks
 * arrive as JSON or ready-made; resolve then finds each track's object by path and keeps its pose
 * as the base for relative keys. The animation system calls step once a frame: it rewinds after a
 * spell switched off and passes live frames to advance, which moves the clock and writes the
 * sampled values. The object pointers are not owned, so forget must run before the objects go
 * away.
 */
#include "engine/animation/animator.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/core/object.h"
#include "engine/scene/json.h"

namespace te {

namespace {

float ease(Ease e, float u) {
  switch (e) {
    case Ease::Linear: return u;
    case Ease::Smooth: return u * u * (3 - 2 * u);
    case Ease::In: return u * u;
    case Ease::Out: return 1 - (1 - u) * (1 - u);
    case Ease::Step: return 0;
  }
  return u;
}

// Needs at least one key, in order of time. Before the first and after the last key that key's
// value holds.
Vec3 sampleKeys(const std::vector<std::pair<float, Vec3>>& keys, float t, Ease e) {
  if (t <= keys.front().first) return keys.front().second;
  if (t >= keys.back().first) return keys.back().second;
  // Ends as the first key later than t; the return above makes sure there is one. Where keys share
  // a time the last of them becomes a, so two keys at 1 s make a jump.
  size_t hi = 1;
  while (hi < keys.size() && keys[hi].first <= t) ++hi;
  const auto& a = keys[hi - 1];
  const auto& b = keys[hi];
  float h = b.first - a.first;
  float u = h > 0 ? clamp01((t - a.first) / h) : 1.f;
  return a.second + (b.second - a.second) * ease(e, u);
}

// The value of the last key at or before t; -1 before the first key.
int stepValue(const std::vector<std::pair<float, bool>>& keys, float t) {
  int v = -1;
  for (const auto& k : keys) {
    if (k.first > t + 1e-4f) break;  // frame times add up with rounding
    v = k.second ? 1 : 0;
  }
  return v;
}

bool parseEase(const std::string& s, Ease& e) {
  if (s == "linear") e = Ease::Linear;
  else if (s == "smooth") e = Ease::Smooth;
  else if (s == "in") e = Ease::In;
  else if (s == "out") e = Ease::Out;
  else if (s == "step") e = Ease::Step;
  else return false;
  return true;
}

template <class V, class Read>
bool parseKeyList(const JsonValue& v, const std::string& what, const std::string& where,
                  std::vector<std::pair<float, V>>& out, Read read, std::string& error) {
  if (!v.isArray() || v.items.empty())
    return error = where + "\"" + what + "\" must be a list of [time, value] keys", false;
  float last = -1;
  for (const JsonValue& k : v.items) {
    std::string kw = where + "\"" + what + "\" key at line " + std::to_string(k.line) + ": ";
    if (!k.isArray() || k.items.size() != 2 || !k.items[0].isNumber())
      return error = kw + "expected [time, value]", false;
    float t = float(k.items[0].number);
    if (!(t >= 0) || t > 36000) return error = kw + "the time must not be below 0", false;
    if (t < last) return error = kw + "keys must be in order of time", false;
    last = t;
    V val;
    if (!read(k.items[1], val)) return error = kw + "bad value", false;
    out.emplace_back(t, val);
  }
  return true;
}

}  // namespace

struct Animator::Impl {
  struct Bound {
    Object* object = nullptr;
    // Stays true after forget clears object, so resolve does not search for a destroyed object's
    // path again.
    bool found = false;
    bool baseTaken = false;
    Vec3 basePos{0.f};
    Quat baseRot{1, 0, 0, 0};
    int lastActive = -1;
  };
  std::vector<AnimatorTrack> tracks;
  std::vector<Bound> bound;
  // Also true when some paths were not found, which spares advance a search at each frame.
  bool resolved = false;
  float t = 0;
  bool finished = false;
  bool seenLive = false;  // live at the animation step before
};

Animator::Animator() : impl_(std::make_unique<Impl>()) {}
Animator::~Animator() = default;

bool Animator::setTracks(const JsonValue& v, std::string& error) {
  if (!v.isArray()) return error = "expected a list of tracks", false;
  std::vector<AnimatorTrack> out;
  for (size_t i = 0; i < v.items.size(); ++i) {
    const JsonValue& e = v.items[i];
    std::string where = "track " + std::to_string(i) + " (line " + std::to_string(e.line) + "): ";
    if (!e.isObject()) return error = where + "a track is written as {\"path\": ..., \"position\": [...]}", false;
    AnimatorTrack tr;
    for (const auto& [k, val] : e.members) {
      if (k == "path") {
        if (!val.isString()) return error = where + "\"path\" must be a string", false;
        tr.path = val.string;
      } else if (k == "relative") {
        if (!val.isBool()) return error = where + "\"relative\" must be true or false", false;
        tr.relative = val.boolean;
      } else if (k == "ease") {
        if (!val.isString() || !parseEase(val.string, tr.ease))
          return error = where + "\"ease\" must be linear, smooth, in, out or step", false;
      } else if (k == "position" || k == "rotation") {
        auto& keys = k == "position" ? tr.position : tr.rotation;
        if (!parseKeyList<Vec3>(val, k, where, keys, readVec3, error)) return false;
      } else if (k == "active") {
        auto readBool = [](const JsonValue& b, bool& out) {
          if (!b.isBool()) return false;
          out = b.boolean;
          return true;
        };
        if (!parseKeyList<bool>(val, k, where, tr.active, readBool, error)) return false;
      } else {
        return error = where + "unknown key '" + k + "' (path, relative, ease, position, rotation, active)", false;
      }
    }
    if (tr.position.empty() && tr.rotation.empty() && tr.active.empty())
      return error = where + "a track needs \"position\", \"rotation\" or \"active\" keys", false;
    out.push_back(std::move(tr));
  }
  setTracks(std::move(out));
  return true;
}

// Drops all bindings and base poses; the next resolve takes them afresh from the objects as they
// then stand. Clock and finished stay, so an animator that has ended shows the new tracks only
// after step restarts it.
void Animator::setTracks(std::vector<AnimatorTrack> tracks) {
  impl_->tracks = std::move(tracks);
  impl_->bound.assign(impl_->tracks.size(), Impl::Bound{});
  impl_->resolved = false;
}

const std::vector<AnimatorTrack>& Animator::tracks() const { return impl_->tracks; }

// Goes on past a missing object so that the other tracks still play, and keeps the first failure
// in error. Calling it again tries only the tracks not found yet.
bool Animator::resolve(std::string& error) {
  bool ok = true;
  for (size_t i = 0; i < impl_->tracks.size(); ++i) {
    const AnimatorTrack& tr = impl_->tracks[i];
    Impl::Bound& b = impl_->bound[i];
    if (b.found) continue;
    Object* o = (tr.path.empty() || tr.path == ".") ? &object() : object().findDescendant(tr.path);
    if (!o) {
      if (ok) error = "track " + std::to_string(i) + ": object '" + object().name + "' has no child '" + tr.path + "'";
      ok = false;
      continue;
    }
    b.object = o;
    b.found = true;
    if (!b.baseTaken) {
      b.basePos = o->localPosition();
      b.baseRot = o->localRotation();
      b.baseTaken = true;
    }
  }
  impl_->resolved = true;
  return ok;
}

void Animator::onLoaded() {
  std::string e;
  resolve(e);
}

void Animator::step(bool live, float dt) {
  if (live && !impl_->seenLive) {  // on since the last step: from the start
    impl_->t = 0;
    impl_->finished = false;
    // Lets the active keys write again, even where the flag is the same as in the run before.
    for (auto& b : impl_->bound) b.lastActive = -1;
  }
  impl_->seenLive = live;
  if (live) advance(dt);
}

// A set length wins over the keys: with 3 and the last key at 2 s, a loop holds the last value for
// one second. Otherwise the latest key of the tracks decides.
float Animator::duration() const {
  if (length > 0) return length;
  float d = 0;
  for (const auto& tr : impl_->tracks) {
    if (!tr.position.empty()) d = std::max(d, tr.position.back().first);
    if (!tr.rotation.empty()) d = std::max(d, tr.rotation.back().first);
    if (!tr.active.empty()) d = std::max(d, tr.active.back().first);
  }
  return d;
}

void Animator::advance(float dt) {
  if (!impl_->resolved) {
    std::string e;
    resolve(e);
  }
  if (impl_->finished) return;
  if (!(dt >= 0) || !std::isfinite(dt)) dt = 0;
  float dur = duration();
  float t = impl_->t + dt;
  if (loop && dur > 0) {
    // Carries the overshoot into the next round: length 2 and t = 2.2 give 0.2. With no length
    // even a loop takes the branch below and finishes at once.
    t = std::fmod(t, dur);
  } else if (t >= dur) {
    // Landing exactly on the end lets this last pass write the end values; later calls return
    // early.
    t = dur;
    impl_->finished = true;
  }
  impl_->t = t;
  for (size_t i = 0; i < impl_->tracks.size(); ++i) {
    const AnimatorTrack& tr = impl_->tracks[i];
    Impl::Bound& b = impl_->bound[i];
    if (!b.object) continue;
    Object& o = *b.object;
    if (!tr.position.empty()) {
      Vec3 p = sampleKeys(tr.position, t, tr.ease);
      o.setLocalPosition(tr.relative ? b.basePos + p : p);
    }
    if (!tr.rotation.empty()) {
      Quat q = eulerDegrees(sampleKeys(tr.rotation, t, tr.ease));
      o.setLocalRotation(tr.relative ? glm::normalize(b.baseRot * q) : q);
    }
    if (!tr.active.empty()) {
      int v = stepValue(tr.active, t);
      // Writes only on a change, so a flag set by other code stands until the keys give another
      // value.
      if (v >= 0 && v != b.lastActive) {
        b.lastActive = v;
        o.setActive(v == 1);  // may switch this animator off: nothing below depends on it
      }
    }
  }
}

float Animator::playTime() const { return impl_->t; }
bool Animator::finished() const { return impl_->finished; }

// Clearing the pointer is enough: advance skips a track without one, and the track list keeps its
// indices.
void Animator::forget(const std::vector<Object*>& gone) {
  std::unordered_set<const Object*> set(gone.begin(), gone.end());
  for (auto& b : impl_->bound)
    if (b.object && set.count(b.object)) b.object = nullptr;
}

}  // namespace te
