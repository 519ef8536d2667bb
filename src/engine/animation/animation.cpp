/*
 * Turns named clips into a joint pose, pins objects to joints, and plays keyframed tracks on
 * objects. Clip requests change only per-clip state (weight, target, rate, time); the next advance
 * moves that state on, blends the clips into one local rotation per joint, and walks the joints
 * parent first to build matrices and bones. The clip calls go through a lazy bind, so even a const
 * getter may load files and reset that state. Followers read the finished pose and so must run
 * after the clips. Animators first resolve track paths to objects and capture their base pose,
 * then write sampled keys into local transforms.
 */
#include "engine/animation/animation.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/core/object.h"
#include "engine/scene/json.h"

namespace te {

namespace {
// Weights up to this count as nothing: a clip fading out stops here, and a blend total this small
// leaves the pose alone, which also keeps evaluate() from dividing by zero.
constexpr float kWeightEpsilon = 1e-5f;
// jointName() returns a reference, so its fallback needs a string that outlives the call.
const std::string kNoName;
}  // namespace

// ======================= ClipAnimation =======================

struct ClipAnimation::Impl {
  // One entry per clip, at the same index as in lib->clips. The weight moves towards target by
  // rate per second. Speed survives stopNow(), but not install().
  struct State {
    float time = 0, weight = 0, target = 0, rate = 0, speed = 1;
    bool playing = false;
    bool endedNow = false;          // a once-clip that reached its end in this advance
    std::vector<int> trackOfJoint;  // per rig joint: index into the clip's tracks, or -1
  };

  std::shared_ptr<const Rig> rig;
  std::shared_ptr<const ClipLibrary> lib;
  bool external = false;  // data given by setData
  // Set once a load was tried for boundRig and boundLibrary, even a failed one, so that getters
  // don't read the files again until a name changes.
  bool tried = false;
  std::string boundRig, boundLibrary, error;
  std::vector<State> clips;

  // Kept from step to step: this is the held pose that evaluate() blends from when the weights add
  // up to less than 1.
  std::vector<Quat> local;     // animated local rotation per joint (on top of the rest rotation)
  Vec3 rootOffset{0.f};
  std::vector<Quat> rotations; // object space
  std::vector<Vec3> positions; // object space
  std::vector<Mat4> matrices;
  std::vector<BoneDraw> bones;
  std::vector<Quat> sum;       // scratch

  // Replaces the data and resets everything sized by it, including clip speeds. The pose goes back
  // to rest and is computed at once, so it can be read before the first advance. Null arguments
  // are allowed.
  void install(std::shared_ptr<const Rig> r, std::shared_ptr<const ClipLibrary> l) {
    rig = std::move(r);
    lib = std::move(l);
    clips.assign(lib ? lib->clips.size() : 0, State{});
    if (rig && lib) {
      for (size_t c = 0; c < clips.size(); ++c) {
        const Clip& clip = lib->clips[c];
        clips[c].trackOfJoint.assign(rig->joints.size(), -1);
        for (size_t t = 0; t < clip.tracks.size(); ++t) {
          int j = rig->find(clip.tracks[t].joint);
          // Tracks for joints the rig lacks are ignored. If two tracks name the same joint, the
          // later one wins.
          if (j >= 0) clips[c].trackOfJoint[size_t(j)] = int(t);
        }
      }
    }
    size_t n = rig ? rig->joints.size() : 0;
    local.assign(n, Quat(1, 0, 0, 0));
    rootOffset = Vec3(0.f);
    rotations.assign(n, Quat(1, 0, 0, 0));
    positions.assign(n, Vec3(0.f));
    matrices.assign(n, Mat4(1.f));
    // Needed for a null rig, where computeMatrices() returns before it clears the list.
    bones.clear();
    computeMatrices();
  }

  // Makes rig and lib match the owner's name fields and tells whether both are usable. Cheap when
  // nothing has changed, so every accessor can call it first.
  bool bind(const ClipAnimation& owner) {
    if (external) return rig && lib;
    if (tried && boundRig == owner.rig && boundLibrary == owner.library) return error.empty();
    tried = true;
    // Recorded before loading, so a failure is remembered for these names too.
    boundRig = owner.rig;
    boundLibrary = owner.library;
    error.clear();
    std::string e;
    auto r = loadRig(owner.rig, e);
    if (!r) {
      error = "field 'rig': " + e;
      // Drops what earlier names had loaded: after a failed change there are no joints, not the
      // old pose.
      install(nullptr, nullptr);
      return false;
    }
    auto l = loadClipLibrary(owner.library, e);
    if (!l) {
      error = "field 'library': " + e;
      install(nullptr, nullptr);
      return false;
    }
    // Only named files get this check; setData() installs its data without it.
    if (!r->isA(l->rig)) {
      error = "field 'library': clip library '" + l->name + "' is made for rig '" + l->rig + "', not for rig '" +
              r->name + "'";
      install(nullptr, nullptr);
      return false;
    }
    install(std::move(r), std::move(l));
    return true;
  }

  // Gives -1 both for unusable data and for an unknown name. Binding comes first because lib may
  // be null or out of date until then.
  int index(const ClipAnimation& owner, const std::string& name) {
    if (!bind(owner)) return -1;
    return lib->indexOf(name);
  }

  // Clears the playback state but not the pose, so the joints stay where the clip left them unless
  // another clip moves them.
  void stopNow(State& s) {
    s.playing = false;
    s.endedNow = false;
    s.weight = s.target = s.rate = 0;
    s.time = 0;
  }

  void startIfStopped(size_t i) {
    State& s = clips[i];
    if (s.playing) return;
    const Clip& c = lib->clips[i];
    s.playing = true;
    s.endedNow = false;
    s.weight = 0;
    // Backwards once-clips and hold-clips start at their end, as at 0 they would have nowhere to
    // go. A loop can start at 0 either way, since its time wraps.
    s.time = (s.speed < 0 && c.wrap != WrapMode::Loop) ? c.length : 0.f;
  }

  void fadeIn(size_t i, float fade) {
    // Must come before the weight is set, because starting a stopped clip resets its weight to 0.
    startIfStopped(i);
    State& s = clips[i];
    s.target = 1;
    if (fade <= 0) {
      s.weight = 1;
      s.rate = 0;
    } else {
      // The rate covers the full way from 0 to 1, so a clip already at 0.6 with a fade of 0.3 s
      // arrives after 0.12 s.
      s.rate = 1.f / fade;
    }
  }

  // For each clip the weight moves first, then the time. The pose is evaluated once from all
  // clips, and clips that reached their end stop last.
  void advance(float dt) {
    for (size_t i = 0; i < clips.size(); ++i) {
      State& s = clips[i];
      s.endedNow = false;
      if (!s.playing) continue;
      if (s.weight != s.target) {
        // Without a rate the step is 1, enough to cross the whole weight range at once.
        float step = s.rate > 0 ? s.rate * dt : 1.f;
        if (s.weight < s.target) s.weight = std::min(s.target, s.weight + step);
        else s.weight = std::max(s.target, s.weight - step);
        // A clip that has faded out stops before the blend and adds nothing to this step's pose.
        if (s.target <= 0 && s.weight <= kWeightEpsilon) {
          stopNow(s);
          continue;
        }
      }
      const Clip& c = lib->clips[i];
      s.time += dt * s.speed;
      switch (c.wrap) {
        case WrapMode::Loop:
          // fmod keeps the sign of the time, hence the correction below. With a length of 2, a
          // time of 5 becomes 1, and -0.5 becomes 1.5.
          s.time = std::fmod(s.time, c.length);
          if (s.time < 0) s.time += c.length;
          break;
        case WrapMode::Once:
          // The time is pinned to the exact end so that the last frame is what gets sampled. A
          // speed of 0 counts as forwards.
          if (s.speed >= 0 && s.time >= c.length) {
            s.time = c.length;
            s.endedNow = true;
          } else if (s.speed < 0 && s.time <= 0) {
            s.time = 0;
            s.endedNow = true;
          }
          break;
        case WrapMode::HoldLast:
          // Unlike a once-clip, it goes on playing at its end and keeps its share of the blend.
          s.time = std::clamp(s.time, 0.f, c.length);
          break;
      }
    }
    // Evaluated before the ended clips are stopped, since stopNow() zeroes the weight and time
    // their last frame needs.
    evaluate();
    for (State& s : clips)
      if (s.endedNow) stopNow(s);
  }

  // Normalised weighted blend of the playing clips; what weight is missing
  // below a total of 1 is made up from the pose held so far.
  void evaluate() {
    if (!rig || !lib) return;
    size_t n = rig->joints.size();
    float total = 0;
    for (const State& s : clips)
      if ((s.playing || s.endedNow) && s.weight > 0) total += s.weight;
    if (total <= kWeightEpsilon) return;  // nothing plays: the pose holds
    // All zero rather than identity, because the weighted rotations are added up component by
    // component.
    sum.assign(n, Quat(0, 0, 0, 0));
    Vec3 root(0.f);
    for (size_t i = 0; i < clips.size(); ++i) {
      const State& s = clips[i];
      if (!(s.playing || s.endedNow) || s.weight <= 0) continue;
      const Clip& c = lib->clips[i];
      for (size_t j = 0; j < n; ++j) {
        int t = s.trackOfJoint[j];
        // A joint the clip has no track for still counts, with no rotation on top of rest, so the
        // clip pulls it towards its rest pose.
        Quat q = t >= 0 ? c.sample(c.tracks[size_t(t)], s.time) : Quat(1, 0, 0, 0);
        // q and -q are the same rotation, but opposite signs would cancel in the sum. Each sample
        // is turned to the side of the held pose, which serves as the common reference.
        if (glm::dot(q, local[j]) < 0) q = -q;
        sum[j] += q * s.weight;
      }
      if (!c.root.times.empty()) root += c.sampleRoot(s.time) * s.weight;
    }
    // Clips without root keys add nothing to root but count in the total. A root height of 0.2 at
    // weight 0.5 beside such a clip at 0.5 gives 0.1.
    root /= total;
    // A total of 0.25 moves the held pose a quarter of the way to the blend in this step; a total
    // of 1 or more replaces it.
    float fill = total < 1.f ? total : 1.f;
    for (size_t j = 0; j < n; ++j) {
      // Normalising also divides out the total weight, so the rotations need no division of their
      // own.
      Quat q = glm::normalize(sum[j]);
      local[j] = fill < 1.f ? slerp(local[j], q, fill) : q;
    }
    rootOffset = fill < 1.f ? lerp(rootOffset, root, fill) : root;
    computeMatrices();
  }

  // Turns local rotations into object-space frames, then rebuilds the bones from them. Parents
  // must come before their children in the joint list, because each child reads its parent's
  // result from this same pass.
  void computeMatrices() {
    if (!rig) return;
    size_t n = rig->joints.size();
    for (size_t j = 0; j < n; ++j) {
      const RigJoint& J = rig->joints[j];
      Quat lr = J.rest * local[j];
      if (J.parent < 0) {
        rotations[j] = lr;
        // The root offset goes to joints without a parent only; the others inherit it through
        // their parent's position.
        positions[j] = J.offset + rootOffset;
      } else {
        size_t p = size_t(J.parent);
        // Normalised at each joint so that rounding errors don't build up along a chain.
        rotations[j] = glm::normalize(rotations[p] * lr);
        // The offset turns with the parent. A joint's own rotation moves its children and its tip,
        // not its own position.
        positions[j] = positions[p] + rotations[p] * J.offset;
      }
      matrices[j] = glm::translate(Mat4(1.f), positions[j]) * glm::mat4_cast(rotations[j]);
    }
    bones.clear();
    for (size_t j = 0; j < n; ++j) {
      const RigJoint& J = rig->joints[j];
      // Joints without a shape are left out, so an index into bones is not a joint index; use
      // b.joint for that.
      if (J.shape == BoneShape::None) continue;
      BoneDraw b;
      b.joint = int(j);
      b.shape = J.shape;
      b.color = J.color;
      b.taper = J.taper;
      float len = glm::length(J.tip);
      // A tip lying on the joint has no direction, so the y axis stands in and nothing is divided
      // by 0.
      Vec3 dir = len > 1e-6f ? J.tip / len : Vec3(0, 1, 0);
      // Shapes have their long axis along y; this turns that axis onto the direction of the tip.
      Quat align = glm::rotation(Vec3(0, 1, 0), dir);
      Quat rot = glm::normalize(rotations[j] * align);
      b.from = positions[j];
      b.to = positions[j] + rotations[j] * J.tip;
      Vec3 centre = (b.from + b.to) * 0.5f;
      float d = 2 * J.radius;
      // A width of 0 or less means as wide as deep, which is the diameter.
      float w = J.width > 0 ? J.width : d;
      switch (J.shape) {
        // The height includes both round caps, so their centres sit on the bone's ends: length 0.3
        // with radius 0.05 gives 0.4.
        case BoneShape::Capsule: b.size = Vec3(d, len + d, d); break;
        case BoneShape::Box: b.size = Vec3(w, len, d); break;
        case BoneShape::Sphere: b.size = Vec3(w, std::max(d, len), d); break;
        case BoneShape::None: break;
      }
      b.transform = glm::translate(Mat4(1.f), centre) * glm::mat4_cast(rot);
      bones.push_back(b);
    }
  }
};

ClipAnimation::ClipAnimation() : impl_(std::make_unique<Impl>()) {}
ClipAnimation::~ClipAnimation() = default;

void ClipAnimation::crossFade(const std::string& name, float fade) {
  int i = impl_->index(*this, name);
  // An unknown name leaves the other clips running as they were.
  if (i < 0) return;
  for (size_t j = 0; j < impl_->clips.size(); ++j) {
    if (int(j) == i) continue;
    Impl::State& s = impl_->clips[j];
    if (!s.playing) continue;
    s.target = 0;
    // A clip that was started but never advanced still has weight 0. Stopping it here keeps
    // isPlaying() from reporting it until the next advance.
    if (fade <= 0 || s.weight <= kWeightEpsilon) impl_->stopNow(s);
    else s.rate = 1.f / fade;
  }
  impl_->fadeIn(size_t(i), fade);
}

void ClipAnimation::blend(const std::string& name, float fade) {
  int i = impl_->index(*this, name);
  if (i < 0) return;
  // The weights may now add up to more than 1; evaluate() normalises them, so two clips at 1 count
  // half each.
  impl_->fadeIn(size_t(i), fade);
}

bool ClipAnimation::isPlaying(const std::string& name) const {
  int i = impl_->index(*this, name);
  return i >= 0 && impl_->clips[size_t(i)].playing;
}

// Ignores speeds that are not finite, which would spoil the clip's time for good. To start a
// once-clip or hold-clip from its end, set the negative speed before starting it.
void ClipAnimation::setSpeed(const std::string& name, float s) {
  int i = impl_->index(*this, name);
  if (i >= 0 && std::isfinite(s)) impl_->clips[size_t(i)].speed = s;
}

float ClipAnimation::speed(const std::string& name) const {
  int i = impl_->index(*this, name);
  return i < 0 ? 1.f : impl_->clips[size_t(i)].speed;
}

float ClipAnimation::weight(const std::string& name) const {
  int i = impl_->index(*this, name);
  return i < 0 ? 0.f : impl_->clips[size_t(i)].weight;
}

float ClipAnimation::clipTime(const std::string& name) const {
  int i = impl_->index(*this, name);
  return i < 0 ? 0.f : impl_->clips[size_t(i)].time;
}

float ClipAnimation::clipLength(const std::string& name) const {
  int i = impl_->index(*this, name);
  return i < 0 ? 0.f : impl_->lib->clips[size_t(i)].length;
}

bool ClipAnimation::hasClip(const std::string& name) const { return impl_->index(*this, name) >= 0; }

void ClipAnimation::stop(const std::string& name) {
  int i = impl_->index(*this, name);
  if (i >= 0) impl_->stopNow(impl_->clips[size_t(i)]);
}

void ClipAnimation::stopAll() {
  if (!impl_->bind(*this)) return;
  for (auto& s : impl_->clips) impl_->stopNow(s);
}

std::string ClipAnimation::strongestClip() const {
  if (!impl_->bind(*this)) return "";
  int best = -1;
  for (size_t i = 0; i < impl_->clips.size(); ++i) {
    const auto& s = impl_->clips[i];
    // The strict comparison lets the earlier clip in the library win a tie.
    if (s.playing && (best < 0 || s.weight > impl_->clips[size_t(best)].weight)) best = int(i);
  }
  return best < 0 ? std::string() : impl_->lib->clips[size_t(best)].name;
}

std::vector<std::string> ClipAnimation::playingClips() const {
  std::vector<std::string> out;
  if (!impl_->bind(*this)) return out;
  for (size_t i = 0; i < impl_->clips.size(); ++i)
    if (impl_->clips[i].playing) out.push_back(impl_->lib->clips[i].name);
  return out;
}

void ClipAnimation::advance(float dt) {
  if (!impl_->bind(*this)) return;
  // The negated test catches NaN as well as negative steps. With a step of 0 the pose is still
  // evaluated, so an instant fade shows.
  if (!(dt >= 0) || !std::isfinite(dt)) dt = 0;
  impl_->advance(dt);
}

// Writes to error only on failure. An empty clip field is fine and means that nothing plays at
// start-up.
bool ClipAnimation::prepare(std::string& error) const {
  bool ok = impl_->bind(*this);
  if (!ok) {
    error = impl_->external ? "no rig or clip library given" : impl_->error;
    return false;
  }
  if (!clip.empty() && impl_->lib->indexOf(clip) < 0) {
    error = "field 'clip': clip library '" + impl_->lib->name + "' has no clip '" + clip + "'";
    return false;
  }
  return true;
}

void ClipAnimation::setData(std::shared_ptr<const Rig> r, std::shared_ptr<const ClipLibrary> l) {
  // From here on bind() ignores the name fields. If either pointer is null, it reports the data as
  // unusable.
  impl_->external = true;
  impl_->tried = true;
  impl_->error.clear();
  impl_->install(std::move(r), std::move(l));
}

// The pointer is borrowed: it can go stale when a name field changes and a later call binds again,
// or after setData().
const Rig* ClipAnimation::rigData() const { return impl_->bind(*this) ? impl_->rig.get() : nullptr; }
const ClipLibrary* ClipAnimation::libraryData() const { return impl_->bind(*this) ? impl_->lib.get() : nullptr; }

int ClipAnimation::jointCount() const {
  // The result can be ignored, because a failed load leaves the matrices empty and the count at 0.
  impl_->bind(*this);
  return int(impl_->matrices.size());
}

int ClipAnimation::jointIndex(std::string_view joint) const {
  if (!impl_->bind(*this)) return -1;
  return impl_->rig->find(joint);
}

const std::string& ClipAnimation::jointName(int index) const {
  if (!impl_->bind(*this) || index < 0 || size_t(index) >= impl_->rig->joints.size()) return kNoName;
  return impl_->rig->joints[size_t(index)].name;
}

// Refers to the live buffer: advance() rewrites it in place and a new bind may resize it, so copy
// what must last.
const std::vector<Mat4>& ClipAnimation::jointMatrices() const {
  impl_->bind(*this);
  return impl_->matrices;
}

const std::vector<Quat>& ClipAnimation::jointRotations() const {
  impl_->bind(*this);
  return impl_->rotations;
}

Mat4 ClipAnimation::jointWorldMatrix(int index) const {
  const auto& m = jointMatrices();
  // An index out of range gives the object's own frame, so callers get a usable place instead of
  // an error.
  if (index < 0 || size_t(index) >= m.size()) return object().worldMatrix();
  return object().worldMatrix() * m[size_t(index)];
}

Vec3 ClipAnimation::jointWorldPosition(int index) const { return Vec3(jointWorldMatrix(index)[3]); }

Quat ClipAnimation::jointWorldRotation(int index) const {
  const auto& r = jointRotations();
  if (index < 0 || size_t(index) >= r.size()) return object().rotation();
  return glm::normalize(object().rotation() * r[size_t(index)]);
}

const std::vector<BoneDraw>& ClipAnimation::bones() const {
  impl_->bind(*this);
  return impl_->bones;
}

// Loads the data now rather than at the first query. A failure stays stored, and prepare() reports
// it.
void ClipAnimation::onLoaded() { impl_->bind(*this); }

void ClipAnimation::start() {
  if (clip.empty() || !impl_->bind(*this)) return;
  // Game code that asked for a clip before this start-up keeps its request.
  for (const auto& s : impl_->clips)
    if (s.playing) return;
  // Without a fade the weight is 1 at once, but the joints take up the pose only at the next
  // advance.
  crossFade(clip, 0);
}

// ======================= JointFollower =======================

void JointFollower::follow() {
  if (!animation) return;
  int j = animation->jointIndex(joint);
  // Without an animation or a matching joint, the object stays where it is.
  if (j < 0) return;
  const Object& rigObject = animation->object();
  // The joint matrix is in the rig object's space, so the object's world matrix goes on the left.
  Mat4 m = rigObject.worldMatrix() * animation->jointMatrices()[size_t(j)];
  Vec3 p = Vec3(m * Vec4(offset, 1.f));
  object().setPosition(p);
  if (followRotation) object().setRotation(glm::normalize(rigObject.rotation() * animation->jointRotations()[size_t(j)]));
}

// ======================= Animator =======================

namespace {

// Bends the fraction u between two keys. At 0.25, Smooth gives 0.15625, In 0.0625 and Out 0.4375.
// Step stays at 0, which holds the earlier key until sampleKeys() moves on to the next pair.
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

// Needs at least one key, in order of time. Outside the keys the first or last value holds. With 0
// at 0 s and 10 at 2 s, a time of 0.5 gives 2.5 when linear.
Vec3 sampleKeys(const std::vector<std::pair<float, Vec3>>& keys, float t, Ease e) {
  if (t <= keys.front().first) return keys.front().second;
  if (t >= keys.back().first) return keys.back().second;
  // Ends inside the list, because t is below the last key's time here. Two inner keys at the same
  // time make a jump, with the later one taking over at that time.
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
  // The comma form used here and below stores the message and then returns false.
  if (!v.isArray() || v.items.empty())
    return error = where + "\"" + what + "\" must be a list of [time, value] keys", false;
  // Below any valid time, so a first key at 0 passes. Equal times pass too.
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
  // What a track acts on, at the same index as the track.
  struct Bound {
    // Not owned. Null until the path is found, and again after forget(); found then stays true, so
    // resolve() doesn't look for it again.
    Object* object = nullptr;
    bool found = false;
    bool baseTaken = false;
    Vec3 basePos{0.f};
    Quat baseRot{1, 0, 0, 0};
    // The active value last applied, or -1 for none, so that the first key reached is applied
    // whatever it says.
    int lastActive = -1;
  };
  std::vector<AnimatorTrack> tracks;
  std::vector<Bound> bound;
  // Means that the paths were looked up, not that all were found, so advance() doesn't search
  // again at every step.
  bool resolved = false;
  float t = 0;
  bool finished = false;
  bool seenLive = false;  // live at the animation step before
};

Animator::Animator() : impl_(std::make_unique<Impl>()) {}
Animator::~Animator() = default;

bool Animator::setTracks(const JsonValue& v, std::string& error) {
  if (!v.isArray()) return error = "expected a list of tracks", false;
  // Tracks are collected here and handed over only when all are good, so a failure leaves the
  // present tracks in place.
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

void Animator::setTracks(std::vector<AnimatorTrack> tracks) {
  impl_->tracks = std::move(tracks);
  // The old bindings go with the old tracks; base poses are taken afresh at the next resolve. The
  // play time is kept.
  impl_->bound.assign(impl_->tracks.size(), Impl::Bound{});
  impl_->resolved = false;
}

const std::vector<AnimatorTrack>& Animator::tracks() const { return impl_->tracks; }

// Goes on past a missing object so the other tracks still play, and keeps only the first message.
// Calling it again tries just the tracks not yet found.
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
      // Captured when the object is first found and then kept; taken after the track had moved it,
      // a relative offset would be added twice.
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
    // Forgotten on a restart, so the first active value is applied again even if it equals the
    // last one.
    for (auto& b : impl_->bound) b.lastActive = -1;
  }
  impl_->seenLive = live;
  if (live) advance(dt);
}

// A positive length overrides the keys. Otherwise the latest key of all tracks counts, and since
// keys are in order, the last of each list is enough.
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
  // A finished animator writes nothing more, so other code may move its objects.
  if (impl_->finished) return;
  if (!(dt >= 0) || !std::isfinite(dt)) dt = 0;
  float dur = duration();
  float t = impl_->t + dt;
  if (loop && dur > 0) {
    // In a loop of 2 s, a time of 2.2 becomes 0.2, and exactly 2 becomes 0.
    t = std::fmod(t, dur);
  } else if (t >= dur) {
    // Pinned to the end, and the tracks are still written below, so the last keys are reached
    // exactly. A loop of zero duration also ends here.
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
      // The angles are interpolated before they become a quaternion, so keys of 0 and 360 degrees
      // make a full turn.
      Quat q = eulerDegrees(sampleKeys(tr.rotation, t, tr.ease));
      o.setLocalRotation(tr.relative ? glm::normalize(b.baseRot * q) : q);
    }
    if (!tr.active.empty()) {
      int v = stepValue(tr.active, t);
      // Only changes are passed on, so a flag set by other code holds until the keyed value next
      // changes.
      if (v >= 0 && v != b.lastActive) {
        b.lastActive = v;
        o.setActive(v == 1);  // may switch this animator off: nothing below depends on it
      }
    }
  }
}

float Animator::playTime() const { return impl_->t; }
bool Animator::finished() const { return impl_->finished; }

void Animator::forget(const std::vector<Object*>& gone) {
  std::unordered_set<const Object*> set(gone.begin(), gone.end());
  for (auto& b : impl_->bound)
    if (b.object && set.count(b.object)) b.object = nullptr;
}

}  // namespace te
