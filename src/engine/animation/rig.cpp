/*
 * Turns JSON documents into joint trees and keyframed clips, keeps the results in a cache by name,
 * and samples clips at a given time. Loading a library first loads the rig it names, along with
 * the rigs that one extends, because clip poses are checked against its joints. Parsing regroups
 * the poses of each key into one track per joint and works out tangents once, so sampling needs
 * just a segment search and an interpolation. Parsers build a local result and hand it over on
 * success, so a failed parse leaves the caller's object as it was.
 */
#include "engine/animation/rig.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/scene/json.h"
#include "engine/scene/loader.h"

namespace te {

// The words match those parseClip accepts for "wrap", so HoldLast reads "hold".
const char* wrapModeName(WrapMode m) {
  switch (m) {
    case WrapMode::Loop: return "loop";
    case WrapMode::Once: return "once";
    case WrapMode::HoldLast: return "hold";
  }
  // Reached only by a value outside the enum; the switch covers each named mode.
  return "?";
}

// Gives the same words that jointFields accepts for "shape".
const char* boneShapeName(BoneShape s) {
  switch (s) {
    case BoneShape::Capsule: return "capsule";
    case BoneShape::Box: return "box";
    case BoneShape::Sphere: return "sphere";
    case BoneShape::None: return "none";
  }
  return "?";
}

// Scans from the front, so the result is also the index that RigJoint::parent uses.
int Rig::find(std::string_view joint) const {
  for (size_t i = 0; i < joints.size(); ++i)
    if (joints[i].name == joint) return int(i);
  return -1;
}

// The lineage holds the whole chain of extended rigs, so a rig two steps up matches as well as the
// direct base.
bool Rig::isA(std::string_view rigName) const {
  for (const auto& n : lineage)
    if (n == rigName) return true;
  return false;
}

std::string Rig::jointList() const {
  std::string s;
  for (const auto& j : joints) {
    if (!s.empty()) s += ", ";
    s += j.name;
  }
  return s;
}

// The pointer refers into `clips`, so it holds as long as the library lives and that list is not
// changed.
const Clip* ClipLibrary::find(std::string_view clip) const {
  int i = indexOf(clip);
  return i < 0 ? nullptr : &clips[size_t(i)];
}

int ClipLibrary::indexOf(std::string_view clip) const {
  auto it = index_.find(clip);
  return it == index_.end() ? -1 : it->second;
}

// ---- sampling ----

namespace {

// Finds the segment of `times` around `t` (already wrapped into the clip's
// range) and the fraction through it. For loops the last key runs on into the
// first one a whole length later.
struct Segment {
  // Indices of the keys on either side; equal indices mean one key's value is used as it stands.
  size_t a = 0, b = 0;
  float u = 0;   // 0..1 through the segment
  float h = 0;   // the segment's length in seconds
};

// Needs at least one key and strictly rising times; parseClip ensures the order and interpolate
// handles the empty track.
Segment locate(const std::vector<float>& times, float t, float length, bool loop) {
  Segment s;
  size_t n = times.size();
  if (n == 1) return s;
  if (t < times.front() || t >= times.back()) {
    if (!loop) {
      // Clips that do not loop hold the first key's value before it and the last key's value from
      // it onwards.
      s.a = s.b = (t < times.front()) ? 0 : n - 1;
      return s;
    }
    s.a = n - 1;
    s.b = 0;
    float start = times.back();
    float end = times.front() + length;
    // Times before the first key belong to the wrapped segment, so they move one length later.
    // With keys at 0.2 and 0.8 in a loop of length 1, t = 0.1 becomes 1.1 in a segment from 0.8 to
    // 1.2, giving h = 0.4 and u = 0.75.
    float tt = t < times.front() ? t + length : t;
    s.h = end - start;
    s.u = s.h > 0 ? (tt - start) / s.h : 0.f;
    s.u = clamp01(s.u);
    return s;
  }
  // Finds the first key later than t. Since t lies in [first, last) here, hi is between 1 and n -
  // 1 and both neighbours exist. A t exactly on a key starts that key's segment with u = 0.
  size_t hi = size_t(std::upper_bound(times.begin(), times.end(), t) - times.begin());
  s.a = hi - 1;
  s.b = hi;
  s.h = times[s.b] - times[s.a];
  s.u = s.h > 0 ? clamp01((t - times[s.a]) / s.h) : 0.f;
  return s;
}

Vec3 interpolate(const std::vector<float>& times, const std::vector<Vec3>& values, const std::vector<Vec3>& tangents,
                 float t, float length, bool loop, bool smooth) {
  // A clip without root keys ends up here and samples to no translation.
  if (values.empty()) return Vec3(0.f);
  Segment s = locate(times, t, length, loop);
  // Covers a single key and the held ends, where no second value or segment length exists.
  if (s.a == s.b) return values[s.a];
  const Vec3& p0 = values[s.a];
  const Vec3& p1 = values[s.b];
  float u = s.u;
  if (!smooth) return p0 + (p1 - p0) * u;
  // Cubic Hermite with tangents in units per second.
  float u2 = u * u, u3 = u2 * u;
  // Weights of the two values and two tangents. The tangents are per second while u runs over the
  // segment, so h10 and h11 are scaled by the segment's seconds below. At u = 0.5 the weights are
  // 0.5, 0.125, 0.5 and -0.125; at u = 0 and u = 1 the curve passes exactly through the keys.
  float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
  return p0 * h00 + tangents[s.a] * (h10 * s.h) + p1 * h01 + tangents[s.b] * (h11 * s.h);
}

// Takes the slope between each key's two neighbours as its tangent, which makes the speed
// continuous across keys. A loop treats the last and first keys as neighbours, so its seam is
// smooth too.
void computeTangents(const std::vector<float>& times, const std::vector<Vec3>& values, std::vector<Vec3>& out,
                     float length, bool loop) {
  size_t n = values.size();
  out.assign(n, Vec3(0.f));
  // A lone key keeps a zero tangent, since it has no neighbours to take a slope from.
  if (n < 2) return;
  for (size_t i = 0; i < n; ++i) {
    bool first = i == 0, last = i + 1 == n;
    if (!loop && (first || last)) continue;  // eases in and out at the ends
    size_t prev = first ? n - 1 : i - 1;
    size_t next = last ? 0 : i + 1;
    // Neighbours across the seam are shifted by one length to keep time rising. In a loop of
    // length 1 with keys at 0, 0.5 and 0.75 valued 0, 4 and 1, the first key sees 1 at -0.25 and 4
    // at 0.5, so its tangent is 3 / 0.75 = 4.
    float tp = times[prev] - (first ? length : 0.f);
    float tn = times[next] + (last ? length : 0.f);
    float dt = tn - tp;
    // Without the threshold, neighbours at almost the same time would divide by nearly zero; such
    // a key keeps a zero tangent.
    if (dt > 1e-6f) out[i] = (values[next] - values[prev]) / dt;
  }
}

}  // namespace

Vec3 Clip::sampleEuler(const JointTrack& t, float time) const {
  return interpolate(t.times, t.values, t.tangents, time, length, wrap == WrapMode::Loop, smooth);
}

// Angles are interpolated per axis in degrees and converted to a quaternion afterwards, so the
// path follows the written numbers and not the shortest turn. A straight segment from 350 to 10
// passes through 180 halfway.
Quat Clip::sample(const JointTrack& t, float time) const { return eulerDegrees(sampleEuler(t, time)); }

Vec3 Clip::sampleRoot(float time) const {
  return interpolate(root.times, root.values, root.tangents, time, length, wrap == WrapMode::Loop, smooth);
}

// ---- parsing ----

namespace {

std::string at(const std::string& file, int line) { return file + ":" + std::to_string(line) + ": "; }

// Writes just the fields the entry mentions. A new joint therefore keeps the RigJoint defaults for
// the rest, and an inherited joint keeps the values of the rig it came from.
bool jointFields(const JsonValue& e, RigJoint& j, const std::string& file, std::string& error) {
  for (const auto& [k, v] : e.members) {
    std::string where = at(file, v.line) + "joint '" + j.name + "': ";
    // parseRig handles these two itself, because they need the list of joints read so far.
    if (k == "name" || k == "parent") continue;
    if (k == "offset") {
      // The comma operator sets the message first and then returns false; error returns throughout
      // the parsers and loaders use this form, with nullptr where a pointer is returned.
      if (!readVec3(v, j.offset)) return error = where + "\"offset\" must be [x, y, z]", false;
    } else if (k == "tip") {
      if (!readVec3(v, j.tip)) return error = where + "\"tip\" must be [x, y, z]", false;
    } else if (k == "rest") {
      Vec3 d;
      if (!readVec3(v, d)) return error = where + "\"rest\" must be [x, y, z] in degrees", false;
      j.rest = eulerDegrees(d);
    } else if (k == "radius") {
      if (!readFloat(v, j.radius) || j.radius < 0 || j.radius > 1000)
        return error = where + "\"radius\" must be a number from 0 to 1000", false;
    } else if (k == "width") {
      if (!readFloat(v, j.width) || j.width < 0 || j.width > 1000)
        return error = where + "\"width\" must be a number from 0 to 1000", false;
    } else if (k == "taper") {
      if (!readFloat(v, j.taper) || j.taper < 0.1f || j.taper > 4)
        return error = where + "\"taper\" must be a number from 0.1 to 4", false;
    } else if (k == "shape") {
      if (!v.isString()) return error = where + "\"shape\" must be a string", false;
      if (v.string == "capsule") j.shape = BoneShape::Capsule;
      else if (v.string == "box") j.shape = BoneShape::Box;
      else if (v.string == "sphere") j.shape = BoneShape::Sphere;
      else if (v.string == "none") j.shape = BoneShape::None;
      else return error = where + "unknown shape '" + v.string + "' (capsule, box, sphere, none)", false;
    } else if (k == "color") {
      if (!readColor(v, j.color)) return error = where + "\"color\" must be \"#rrggbb\" or [r, g, b]", false;
    } else {
      return error = where + "unknown key '" + k + "'", false;
    }
  }
  return true;
}

}  // namespace

// Builds the joint list in document order and accepts a parent only if it is already in the list.
// That keeps parents before children and makes joint 0 the single root, so a pose can be computed
// in one forward pass.
bool parseRig(const JsonValue& doc, const std::string& name, const std::string& file, Rig& out, std::string& error,
              const Rig* base) {
  OneLineError oneLineError{error};  // joint and key names come from the file
  Rig rig;
  rig.name = name;
  rig.file = file;
  rig.lineage.push_back(name);
  if (!doc.isObject()) return error = at(file, doc.line) + "a rig is an object with a \"joints\" list", false;
  for (const auto& [k, v] : doc.members)
    if (k != "joints" && k != "extends")
      return error = at(file, v.line) + "unknown key '" + k + "' (\"joints\", \"extends\")", false;
  if (const JsonValue* ext = doc.find("extends")) {
    if (!base) return error = at(file, ext->line) + "\"extends\": no rig to extend", false;
    // Copying the base joints to the front keeps their indices, so inherited parent indices stay
    // valid and added joints follow them.
    rig.joints = base->joints;
    for (const auto& n : base->lineage) rig.lineage.push_back(n);
  }
  const JsonValue* joints = doc.find("joints");
  if (!joints || !joints->isArray()) return error = at(file, doc.line) + "a rig needs a \"joints\" list", false;
  for (const JsonValue& e : joints->items) {
    if (!e.isObject()) return error = at(file, e.line) + "each joint is written as {\"name\": ..., ...}", false;
    const JsonValue* n = e.find("name");
    if (!n || !n->isString() || n->string.empty()) return error = at(file, e.line) + "every joint needs a \"name\"", false;
    int existing = rig.find(n->string);
    const JsonValue* p = e.find("parent");
    if (existing >= 0 && !base) return error = at(file, n->line) + "two joints are named '" + n->string + "'", false;
    if (existing >= 0) {
      // Extending: change the inherited joint.
      if (p) return error = at(file, p->line) + "joint '" + n->string + "': an inherited joint keeps its parent", false;
      if (!jointFields(e, rig.joints[size_t(existing)], file, error)) return false;
      continue;
    }
    // Inherited joints count towards the limit: extending a rig of 250 joints leaves room for 6
    // more. Changes to existing joints never get this far.
    if (rig.joints.size() >= size_t(kMaxRigJoints))
      return error = at(file, e.line) + "a rig has at most " + std::to_string(kMaxRigJoints) + " joints", false;
    RigJoint j;
    j.name = n->string;
    if (p) {
      if (!p->isString()) return error = at(file, p->line) + "joint '" + j.name + "': \"parent\" must name a joint", false;
      // The joint itself is not in the list yet, so it cannot be its own parent.
      j.parent = rig.find(p->string);
      if (j.parent < 0)
        return error = at(file, p->line) + "joint '" + j.name + "': parent '" + p->string +
                       "' is not defined above it", false;
    } else if (!rig.joints.empty()) {
      // In a rig that extends another, the inherited joints already fill the list, so each added
      // joint needs a parent.
      return error = at(file, e.line) + "joint '" + j.name + "': only the first joint may go without a \"parent\"", false;
    }
    if (!jointFields(e, j, file, error)) return false;
    rig.joints.push_back(std::move(j));
  }
  // An empty list is accepted when extending, because the inherited joints are counted.
  if (rig.joints.empty()) return error = at(file, joints->line) + "a rig needs at least one joint", false;
  out = std::move(rig);
  return true;
}

namespace {

// Swaps a final "_l" and "_r", so "hand_l" gives "hand_r". Names without such an ending, like
// "spine", come back unchanged and mirror onto themselves.
std::string mirrorName(const std::string& n) {
  if (n.size() > 2 && n[n.size() - 2] == '_') {
    char s = n.back();
    if (s == 'l') return n.substr(0, n.size() - 1) + "r";
    if (s == 'r') return n.substr(0, n.size() - 1) + "l";
  }
  return n;
}

// One key as written, holding just the joints it mentions. A joint left out gets no key at this
// time, and its track runs on between the keys that do name it.
struct KeyPose {
  float t = 0;
  std::map<std::string, Vec3> joints;
  bool hasRoot = false;
  Vec3 root{0.f};
};

// Works in three steps: the clip's settings, then the list of whole poses, then one track per
// joint with tangents. The poses are kept whole until the end because "mirror" refers back to
// them.
bool parseClip(const std::string& name, const JsonValue& c, const std::string& file, const Rig& rig, Clip& clip,
               std::string& error) {
  std::string where = at(file, c.line) + "clip '" + name + "': ";
  clip.name = name;
  clip.line = c.line;
  if (!c.isObject()) return error = where + "a clip is written as {\"length\": ..., \"keys\": [...]}", false;
  // Settings are read before any key, wherever "keys" stands in the object, since key times are
  // checked against the length and the wrap mode decides about a key at the end.
  for (const auto& [k, v] : c.members) {
    std::string w = at(file, v.line) + "clip '" + name + "': ";
    if (k == "length") {
      // Written as !(x > 0) so that a NaN is refused as well as zero and negative numbers.
      if (!v.isNumber() || !(v.number > 0) || v.number > 3600) return error = w + "\"length\" must be above 0", false;
      clip.length = float(v.number);
    } else if (k == "wrap") {
      if (v.isString() && v.string == "loop") clip.wrap = WrapMode::Loop;
      else if (v.isString() && v.string == "once") clip.wrap = WrapMode::Once;
      else if (v.isString() && v.string == "hold") clip.wrap = WrapMode::HoldLast;
      else return error = w + "\"wrap\" must be \"loop\", \"once\" or \"hold\"", false;
    } else if (k == "smooth") {
      if (!v.isBool()) return error = w + "\"smooth\" must be true or false", false;
      clip.smooth = v.boolean;
    } else if (k != "keys") {
      return error = w + "unknown key '" + k + "' (length, wrap, smooth, keys)", false;
    }
  }
  if (!c.find("length")) return error = where + "a clip needs a \"length\"", false;
  const JsonValue* keys = c.find("keys");
  if (!keys || !keys->isArray() || keys->items.empty()) return error = where + "a clip needs a \"keys\" list", false;

  std::vector<KeyPose> poses;
  // Starts below 0 so that a first key at time 0 counts as later than the one before.
  float lastT = -1;
  for (const JsonValue& k : keys->items) {
    std::string w = at(file, k.line) + "clip '" + name + "': key " + std::to_string(poses.size()) + ": ";
    if (!k.isObject()) return error = w + "a key is written as {\"t\": seconds, \"pose\": {...}}", false;
    KeyPose kp;
    const JsonValue* t = k.find("t");
    if (!t || !t->isNumber()) return error = w + "a key needs a time \"t\"", false;
    kp.t = float(t->number);
    // The small allowance accepts a key meant for the very end despite float rounding.
    if (kp.t < 0 || kp.t > clip.length + 1e-4f) return error = w + "\"t\" must lie between 0 and the clip's length", false;
    if (kp.t <= lastT) return error = w + "keys must be in order of time, each later than the one before", false;
    lastT = kp.t;
    // Mirroring runs in its own pass before "pose" and "root", so values written in this key
    // override the mirrored ones in whatever order the members stand.
    for (const auto& [mk, mv] : k.members) {
      if (mk == "t") continue;
      if (mk == "mirror") {
        // Keys count from 0 and the current one is not in `poses` yet, so the bound rules out the
        // key itself and later ones.
        if (!mv.isNumber() || !mv.integral || mv.number < 0 || mv.number >= double(poses.size()))
          return error = w + "\"mirror\" must be the number of an earlier key", false;
        const KeyPose& src = poses[size_t(mv.number)];
        // Reflects the pose left to right: the turn about x stays, those about y and z change
        // sign. A "hand_l" of (10, 20, -5) becomes a "hand_r" of (10, -20, 5), and below, a root
        // of (0.1, 0.9, 0) becomes (-0.1, 0.9, 0).
        for (const auto& [jn, val] : src.joints) kp.joints[mirrorName(jn)] = Vec3(val.x, -val.y, -val.z);
        kp.hasRoot = src.hasRoot;
        kp.root = Vec3(-src.root.x, src.root.y, src.root.z);
      }
    }
    for (const auto& [mk, mv] : k.members) {
      if (mk == "t" || mk == "mirror") continue;
      if (mk == "root") {
        if (!readVec3(mv, kp.root)) return error = w + "\"root\" must be [x, y, z]", false;
        kp.hasRoot = true;
      } else if (mk == "pose") {
        if (!mv.isObject()) return error = w + "\"pose\" maps joint names to [x, y, z] degrees", false;
        for (const auto& [jn, jv] : mv.members) {
          std::string jw = at(file, jv.line) + "clip '" + name + "': ";
          if (rig.find(jn) < 0)
            return error = jw + "rig '" + rig.name + "' has no joint '" + jn + "' (" + rig.jointList() + ")", false;
          Vec3 d;
          if (!readVec3(jv, d)) return error = jw + "joint '" + jn + "': expected [x, y, z] in degrees", false;
          kp.joints[jn] = d;
        }
      } else {
        return error = w + "unknown key '" + mk + "' (t, pose, root, mirror)", false;
      }
    }
    poses.push_back(std::move(kp));
  }

  const bool loop = clip.wrap == WrapMode::Loop;
  // A loop runs from its last key back into its first; a key at the very end
  // of a loop would stand on the first one, so it is left out.
  auto usable = [&](const KeyPose& kp) { return !(loop && kp.t >= clip.length - 1e-5f && kp.t > 0); };
  // Regroups the poses by joint. Keys are visited in time order, so each track's times rise
  // strictly, as locate needs; the map leaves the tracks sorted by joint name.
  std::map<std::string, JointTrack> tracks;
  for (const KeyPose& kp : poses) {
    if (!usable(kp)) continue;
    for (const auto& [jn, val] : kp.joints) {
      JointTrack& tr = tracks[jn];
      tr.joint = jn;
      tr.times.push_back(kp.t);
      tr.values.push_back(val);
    }
    if (kp.hasRoot) {
      clip.root.times.push_back(kp.t);
      clip.root.values.push_back(kp.root);
    }
  }
  for (auto& [jn, tr] : tracks) {
    // Has to wait until the track is complete, because a tangent needs the key after it and, in a
    // loop, the one across the seam.
    computeTangents(tr.times, tr.values, tr.tangents, clip.length, loop);
    clip.tracks.push_back(std::move(tr));
  }
  computeTangents(clip.root.times, clip.root.values, clip.root.tangents, clip.length, loop);
  return true;
}

}  // namespace

// Checks joint names against the `rig` passed in and records the document's rig name as text.
// loadClipLibrary loads the rig by that name before calling.
bool parseClipLibrary(const JsonValue& doc, const std::string& name, const std::string& file, const Rig& rig,
                      ClipLibrary& out, std::string& error) {
  OneLineError oneLineError{error};  // clip, joint and key names come from the file
  ClipLibrary lib;
  lib.name = name;
  lib.file = file;
  if (!doc.isObject()) return error = at(file, doc.line) + "a clip library is an object with \"rig\" and \"clips\"", false;
  for (const auto& [k, v] : doc.members)
    if (k != "rig" && k != "clips") return error = at(file, v.line) + "unknown key '" + k + "' (\"rig\", \"clips\")", false;
  const JsonValue* r = doc.find("rig");
  if (!r || !r->isString()) return error = at(file, doc.line) + "a clip library names its \"rig\"", false;
  lib.rig = r->string;
  const JsonValue* clips = doc.find("clips");
  if (!clips || !clips->isObject()) return error = at(file, doc.line) + "a clip library needs a \"clips\" object", false;
  for (const auto& [cn, cv] : clips->members) {
    if (lib.index_.count(cn)) return error = at(file, cv.line) + "two clips are named '" + cn + "'", false;
    Clip clip;
    if (!parseClip(cn, cv, file, rig, clip, error)) return false;
    // Taken before the push, so it is the position the clip is about to get. Positions, unlike
    // pointers, stay right when the vector grows or the library is moved.
    lib.index_[cn] = int(lib.clips.size());
    lib.clips.push_back(std::move(clip));
  }
  out = std::move(lib);
  return true;
}

// ---- the cache ----

namespace {

// Results by name, together with the asset folder they were read from; the same name in another
// folder may be different data.
struct Cache {
  std::string root;
  std::map<std::string, std::shared_ptr<const Rig>> rigs;
  std::map<std::string, std::shared_ptr<const ClipLibrary>> libraries;
};

// Compares the folder on each access and empties both maps when it has changed. Data already
// handed out lives on through its shared pointers.
Cache& cache() {
  static Cache c;
  if (c.root != assetRoot()) {
    c.rigs.clear();
    c.libraries.clear();
    c.root = assetRoot();
  }
  return c;
}

bool readDoc(const std::string& path, JsonValue& doc, std::string& error) {
  std::string text;
  // Both loaders search for the words "cannot read" to turn this into a "no rig" or "no clip
  // library" message, so the wording must change together with them.
  if (!readTextFile(path, text)) return error = path + ":0: cannot read the file", false;
  JsonError je;
  if (!parseJson(text, doc, je)) return error = path + ":" + std::to_string(je.line) + ": syntax error: " + je.message, false;
  return true;
}

// Loads a rig after the rigs it extends, deepest base first, since parseRig copies the base's
// finished joints. Each rig of the chain is cached under its own name.
std::shared_ptr<const Rig> loadRigChain(const std::string& name, std::string& error, int depth) {
  Cache& c = cache();
  if (auto it = c.rigs.find(name); it != c.rigs.end()) return it->second;
  // The name becomes part of a file path below, so it is checked before the path is built.
  if (!isPlainAssetName(name)) return error = "a rig name is a plain name such as \"humanoid\", not '" + name + "'", nullptr;
  // Also ends a cycle such as a extending b extending a: a rig enters the cache only after its
  // base has loaded, so the cache cannot stop the recursion. Depths 0 to 8 pass, which allows a
  // chain of nine rigs.
  if (depth > 8) return error = "rig '" + name + "': rigs extend each other too deeply", nullptr;
  std::string path = assetRoot() + "/clips/" + name + ".rig.json";
  JsonValue doc;
  std::string readError;
  if (!readDoc(path, doc, readError)) {
    error = readError.find("cannot read") != std::string::npos ? "no rig '" + name + "' (" + path + ")" : readError;
    return nullptr;
  }
  std::shared_ptr<const Rig> base;
  if (const JsonValue* ext = doc.find("extends")) {
    if (!ext->isString()) return error = path + ":" + std::to_string(ext->line) + ": \"extends\" names a rig", nullptr;
    if (ext->string == name) return error = path + ": rig '" + name + "' extends itself", nullptr;
    base = loadRigChain(ext->string, error, depth + 1);
    if (!base) return nullptr;
  }
  auto rig = std::make_shared<Rig>();
  if (!parseRig(doc, name, path, *rig, error, base.get())) return nullptr;
  // Only a successful load is stored, so a rig that failed is read again on the next request.
  c.rigs[name] = rig;
  return rig;
}

}  // namespace

std::shared_ptr<const Rig> loadRig(const std::string& name, std::string& error) { return loadRigChain(name, error, 0); }

// Returns the cached library or reads, checks and stores it; as with rigs, a failure leaves no
// entry behind.
std::shared_ptr<const ClipLibrary> loadClipLibrary(const std::string& name, std::string& error) {
  Cache& c = cache();
  if (auto it = c.libraries.find(name); it != c.libraries.end()) return it->second;
  if (!isPlainAssetName(name)) return error = "a clip library name is a plain name such as \"player\", not '" + name + "'", nullptr;
  std::string path = assetRoot() + "/clips/" + name + ".clips.json";
  JsonValue doc;
  std::string readError;
  if (!readDoc(path, doc, readError)) {
    error = readError.find("cannot read") != std::string::npos ? "no clip library '" + name + "' (" + path + ")"
                                                               : readError;
    return nullptr;
  }
  // parseClipLibrary tests this too, but the rig has to be found and loaded before the clips can
  // be parsed.
  const JsonValue* r = doc.find("rig");
  if (!r || !r->isString())
    return error = path + ":" + std::to_string(doc.line) + ": a clip library names its \"rig\"", nullptr;
  auto rig = loadRig(r->string, error);
  // Puts the library's file and the line of its "rig" entry in front of the rig's own message, so
  // the reader sees who asked for it.
  if (!rig) return error = path + ":" + std::to_string(r->line) + ": " + error, nullptr;
  auto lib = std::make_shared<ClipLibrary>();
  if (!parseClipLibrary(doc, name, path, *rig, *lib, error)) return nullptr;
  c.libraries[name] = lib;
  return lib;
}

// Releases the cache's own references; rigs and libraries still held elsewhere stay valid, and the
// next load reads the files anew.
void clearClipCache() {
  Cache& c = cache();
  c.rigs.clear();
  c.libraries.clear();
}

}  // namespace te
