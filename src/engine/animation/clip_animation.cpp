/*
 * Plays and blends clips on a rig and gives out the resulting pose of its joints. Public calls go
 * through bind first, which loads the rig and library by name unless setData gave them. crossFade
 * and blend start clips and set the weights they head for; advance then moves weights and clip
 * times and lets evaluate mix the playing clips into one local rotation per joint. After that,
 * joint matrices and bone shapes are rebuilt when somebody reads them, as matricesStale and
 * bonesStale tell.
 */
#include "engine/animation/clip_animation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"

namespace te {

namespace {
// At or below this a weight counts as none: a fade-out is done, and a blend has no total to divide
// by.
constexpr float kWeightEpsilon = 1e-5f;
const std::string kNoName;
}  // namespace

struct ClipAnimation::Impl {
  struct State {
    // weight moves towards target by rate per second; a rate of 0 means a jump. speed outlives a
    // stop, so a value set before the clip starts holds.
    float time = 0, weight = 0, target = 0, rate = 0, speed = 1;
    bool playing = false;
    bool endedNow = false;          // a once-clip that reached its end in this advance
    std::vector<int> trackOfJoint;  // per rig joint: index into the clip's tracks, or -1
  };

  std::shared_ptr<const Rig> rig;
  std::shared_ptr<const ClipLibrary> lib;
  bool external = false;  // data given by setData
  bool tried = false;
  std::string boundRig, boundLibrary, error;
  std::vector<State> clips;

  std::vector<Quat> local;     // animated local rotation per joint (on top of the rest rotation)
  Vec3 rootOffset{0.f};
  std::vector<Quat> rotations; // object space
  std::vector<Vec3> positions; // object space
  std::vector<Mat4> matrices;
  std::vector<BoneDraw> bones;
  bool matricesStale = false;  // the local pose changed since the joint frames were built
  std::vector<char> posedOnly;  // the joints the last pose covered (each with its parents); empty: all
  bool bonesStale = false;     // the pose changed since the bones were built
  std::vector<Quat> sum;       // scratch

  // Fits all arrays to the new data and starts from the rest pose with nothing playing; speeds set
  // before are lost too. Null for both leaves the arrays empty.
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
    bones.clear();
    posedOnly.clear();
    computeMatrices();
  }

  // Cheap while the names stay the same, so readers can call it each time. A changed rig or
  // library name loads both again and resets all clips; a failed pair is not retried until a name
  // changes.
  bool bind(const ClipAnimation& owner) {
    if (external) return rig && lib;
    if (tried && boundRig == owner.rig && boundLibrary == owner.library) return error.empty();
    tried = true;
    boundRig = owner.rig;
    boundLibrary = owner.library;
    error.clear();
    std::string e;
    auto r = loadRig(owner.rig, e);
    if (!r) {
      error = "field 'rig': " + e;
      install(nullptr, nullptr);
      return false;
    }
    auto l = loadClipLibrary(owner.library, e);
    if (!l) {
      error = "field 'library': " + e;
      install(nullptr, nullptr);
      return false;
    }
    if (!r->isA(l->rig)) {
      error = "field 'library': clip library '" + l->name + "' is made for rig '" + l->rig + "', not for rig '" +
              r->name + "'";
      install(nullptr, nullptr);
      return false;
    }
    install(std::move(r), std::move(l));
    return true;
  }

  // Gives -1 for a failed bind as well as an unknown name; from 0 up, lib is set and the index
  // fits clips too.
  int index(const ClipAnimation& owner, const std::string& name) {
    if (!bind(owner)) return -1;
    return lib->indexOf(name);
  }

  // Leaves speed and the joints' pose alone, so the rig holds its last pose when nothing else
  // plays.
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
    // Played backwards, a clip must start at its end, or a once-clip would be over at the first
    // step. A loop may start at 0, as the first step back wraps round.
    s.time = (s.speed < 0 && c.wrap != WrapMode::Loop) ? c.length : 0.f;
  }

  void fadeIn(size_t i, float fade) {
    startIfStopped(i);
    State& s = clips[i];
    s.target = 1;
    if (fade <= 0) {
      s.weight = 1;
      s.rate = 0;
    } else {
      // The rate is for the full way from 0 to 1: with fade 0.2 a clip already at weight 0.5
      // arrives after 0.1 s.
      s.rate = 1.f / fade;
    }
  }

  // Order matters: fades and times first, then the pose, and only then are ended once-clips
  // stopped, so their last frame is still blended in.
  void advance(float dt, bool pose, const std::vector<char>* only) {
    for (size_t i = 0; i < clips.size(); ++i) {
      State& s = clips[i];
      s.endedNow = false;
      if (!s.playing) continue;
      if (s.weight != s.target) {
        float step = s.rate > 0 ? s.rate * dt : 1.f;
        if (s.weight < s.target) s.weight = std::min(s.target, s.weight + step);
        else s.weight = std::max(s.target, s.weight - step);
        if (s.target <= 0 && s.weight <= kWeightEpsilon) {
          stopNow(s);
          continue;
        }
      }
      const Clip& c = lib->clips[i];
      s.time += dt * s.speed;
      switch (c.wrap) {
        case WrapMode::Loop:
          s.time = std::fmod(s.time, c.length);
          // fmod keeps the sign: -0.1 in a clip of length 2 becomes 1.9.
          if (s.time < 0) s.time += c.length;
          break;
        case WrapMode::Once:
          if (s.speed >= 0 && s.time >= c.length) {
            s.time = c.length;
            s.endedNow = true;
          } else if (s.speed < 0 && s.time <= 0) {
            s.time = 0;
            s.endedNow = true;
          }
          break;
        case WrapMode::HoldLast:
          // Marks no end: the clip goes on playing on its edge frame until it is faded out or
          // stopped.
          s.time = std::clamp(s.time, 0.f, c.length);
          break;
      }
    }
    if (pose) {
      // Kept because computeMatrices runs later and must skip the same joints. A mask of another
      // size is ignored and the whole rig posed.
      if (only && only->size() == local.size()) posedOnly = *only;
      else posedOnly.clear();
      evaluate();
    }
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
    sum.assign(n, Quat(0, 0, 0, 0));
    Vec3 root(0.f);
    const bool all = posedOnly.empty();
    for (size_t i = 0; i < clips.size(); ++i) {
      const State& s = clips[i];
      if (!(s.playing || s.endedNow) || s.weight <= 0) continue;
      const Clip& c = lib->clips[i];
      for (size_t j = 0; j < n; ++j) {
        if (!all && !posedOnly[j]) continue;
        int t = s.trackOfJoint[j];
        // A joint without a track counts as at rest with the clip's full weight, not as left out.
        Quat q = t >= 0 ? c.sample(c.tracks[size_t(t)], s.time) : Quat(1, 0, 0, 0);
        // q and -q are the same turn, but with opposite signs they would cancel out in the sum.
        if (glm::dot(q, local[j]) < 0) q = -q;
        sum[j] += q * s.weight;
      }
      if (!c.root.times.empty()) root += c.sampleRoot(s.time) * s.weight;
    }
    // Weights of 0.75 and 0.75 count half each. The rotations need no such division, as
    // normalising removes the scale.
    root /= total;
    // A total of 0.25 moves the held pose a quarter of the way to the blend at each call.
    float fill = total < 1.f ? total : 1.f;
    for (size_t j = 0; j < n; ++j) {
      if (!all && !posedOnly[j]) continue;
      Quat q = glm::normalize(sum[j]);
      local[j] = fill < 1.f ? slerp(local[j], q, fill) : q;
    }
    rootOffset = fill < 1.f ? lerp(rootOffset, root, fill) : root;
    // The joint frames follow from the local pose alone: built when read.
    matricesStale = true;
    bonesStale = true;
  }

  void ensureMatrices() {
    if (matricesStale) computeMatrices();
  }

  // Needs parents listed before their children, since a child reads its parent's new rotation and
  // position in the same pass. Joints left out of posedOnly keep their old matrices.
  void computeMatrices() {
    matricesStale = false;
    if (!rig) return;
    size_t n = rig->joints.size();
    const bool all = posedOnly.size() != n;
    for (size_t j = 0; j < n; ++j) {
      if (!all && !posedOnly[j]) continue;
      const RigJoint& J = rig->joints[j];
      Quat lr = J.rest * local[j];
      if (J.parent < 0) {
        rotations[j] = lr;
        positions[j] = J.offset + rootOffset;
      } else {
        size_t p = size_t(J.parent);
        rotations[j] = glm::normalize(rotations[p] * lr);
        positions[j] = positions[p] + rotations[p] * J.offset;
      }
      matrices[j] = glm::translate(Mat4(1.f), positions[j]) * glm::mat4_cast(rotations[j]);
    }
    bonesStale = true;  // built when drawing asks for them
  }

  // The bones' shapes in the current pose, from the joints' last matrices.
  void buildBones() {
    // Must come before the flag is cleared, because computeMatrices sets bonesStale again.
    ensureMatrices();
    bonesStale = false;
    bones.clear();
    if (!rig) return;
    size_t n = rig->joints.size();
    for (size_t j = 0; j < n; ++j) {
      const RigJoint& J = rig->joints[j];
      if (J.shape == BoneShape::None) continue;
      BoneDraw b;
      b.joint = int(j);
      b.shape = J.shape;
      b.color = J.color;
      b.taper = J.taper;
      float len = glm::length(J.tip);
      // A tip at the joint itself has no direction; the y axis stands in for it and avoids a
      // division by 0.
      Vec3 dir = len > 1e-6f ? J.tip / len : Vec3(0, 1, 0);
      Quat align = glm::rotation(Vec3(0, 1, 0), dir);
      Quat rot = glm::normalize(rotations[j] * align);
      b.from = positions[j];
      b.to = positions[j] + rotations[j] * J.tip;
      Vec3 centre = (b.from + b.to) * 0.5f;
      float d = 2 * J.radius;
      float w = J.width > 0 ? J.width : d;
      switch (J.shape) {
        // The round ends reach one radius past each end of the bone: radius 0.1 and length 0.5
        // give 0.2 by 0.7 by 0.2.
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

// A clip already playing is not rewound, so asking for the same one each frame lets it run on. An
// unknown name changes nothing: the others are not faded out either.
void ClipAnimation::crossFade(const std::string& name, float fade) {
  int i = impl_->index(*this, name);
  if (i < 0) return;
  for (size_t j = 0; j < impl_->clips.size(); ++j) {
    if (int(j) == i) continue;
    Impl::State& s = impl_->clips[j];
    if (!s.playing) continue;
    s.target = 0;
    if (fade <= 0 || s.weight <= kWeightEpsilon) impl_->stopNow(s);
    else s.rate = 1.f / fade;
  }
  impl_->fadeIn(size_t(i), fade);
}

// Leaves the other clips' weights alone; evaluate scales a total above 1 back.
void ClipAnimation::blend(const std::string& name, float fade) {
  int i = impl_->index(*this, name);
  if (i < 0) return;
  impl_->fadeIn(size_t(i), fade);
}

// Also true for a clip that is fading out.
bool ClipAnimation::isPlaying(const std::string& name) const {
  int i = impl_->index(*this, name);
  return i >= 0 && impl_->clips[size_t(i)].playing;
}

// Does not start the clip. A negative speed plays backwards, 0 holds the time still.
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

// Of equal weights the clip first in the library wins.
std::string ClipAnimation::strongestClip() const {
  if (!impl_->bind(*this)) return "";
  int best = -1;
  for (size_t i = 0; i < impl_->clips.size(); ++i) {
    const auto& s = impl_->clips[i];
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

void ClipAnimation::advance(float dt, bool pose, const std::vector<char>* only) {
  if (!impl_->bind(*this)) return;
  if (!(dt >= 0) || !std::isfinite(dt)) dt = 0;
  impl_->advance(dt, pose, only);
}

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

// From here on the names in rig and library are no longer read, and the two are not checked
// against each other. Unless both are given, bind fails.
void ClipAnimation::setData(std::shared_ptr<const Rig> r, std::shared_ptr<const ClipLibrary> l) {
  impl_->external = true;
  impl_->tried = true;
  impl_->error.clear();
  impl_->install(std::move(r), std::move(l));
}

// The pointer is good until a later bind or setData installs other data.
const Rig* ClipAnimation::rigData() const { return impl_->bind(*this) ? impl_->rig.get() : nullptr; }
const ClipLibrary* ClipAnimation::libraryData() const { return impl_->bind(*this) ? impl_->lib.get() : nullptr; }

int ClipAnimation::jointCount() const {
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

const std::vector<Mat4>& ClipAnimation::jointMatrices() const {
  impl_->bind(*this);
  impl_->ensureMatrices();
  return impl_->matrices;
}

const std::vector<Quat>& ClipAnimation::jointRotations() const {
  impl_->bind(*this);
  impl_->ensureMatrices();
  return impl_->rotations;
}

Mat4 ClipAnimation::jointWorldMatrix(int index) const {
  const auto& m = jointMatrices();
  // An index of -1 from jointIndex may be passed on as it is: an unknown joint stands at the
  // object itself.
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
  if (impl_->bonesStale) impl_->buildBones();
  return impl_->bones;
}

void ClipAnimation::onLoaded() { impl_->bind(*this); }

void ClipAnimation::start() {
  if (clip.empty() || !impl_->bind(*this)) return;
  // Game code that asked for a clip before this start-up keeps its request.
  for (const auto& s : impl_->clips)
    if (s.playing) return;
  // No fade: the clip has full weight at once, so the first pose has no rest pose mixed in.
  crossFade(clip, 0);
}

}  // namespace te
