#pragma once
// Rigs (small joint trees) and clip libraries (keyframed joint rotations),
// read from assets/clips/<name>.rig.json and assets/clips/<name>.clips.json.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace te {

class JsonValue;

enum class WrapMode { Loop, Once, HoldLast };
const char* wrapModeName(WrapMode m);

// How a bone is drawn: the same shapes and size convention as a Mesh part.
enum class BoneShape { Capsule, Box, Sphere, None };
const char* boneShapeName(BoneShape s);

struct RigJoint {
  std::string name;
  int parent = -1;          // index of the parent joint; -1 for the root
  Vec3 offset{0.f};         // rest position in the parent's frame (the root: in the rig's frame)
  Quat rest{1, 0, 0, 0};    // rest rotation relative to the parent
  Vec3 tip{0.f};            // far end of the bone in the joint's own frame
  float radius = 0.05f;     // half the thickness
  float width = 0.f;        // side-to-side size of a box bone (0: twice the radius)
  float taper = 1.f;        // thickness at the tip as a share of that at the joint (capsules)
  BoneShape shape = BoneShape::Capsule;
  Vec4 color{0.6f, 0.6f, 0.6f, 1.f};
};

// The most joints a rig may have (a humanoid has about twenty): a rig file is
// outside data, and every character posing it pays for each joint each frame.
constexpr int kMaxRigJoints = 256;

// A joint tree. The rig's frame: origin between the soles (or paws), +y up,
// +z forward, +x the character's right.
struct Rig {
  std::string name;
  std::string file;
  std::vector<std::string> lineage;  // this rig, then the rigs it extends
  std::vector<RigJoint> joints;      // parents before children
  int find(std::string_view joint) const;
  // True when this rig is `rigName` or extends it.
  bool isA(std::string_view rigName) const;
  std::string jointList() const;  // "hips, spine, ..." for messages
};

// One joint's keyframed rotation (Euler degrees, the scene files' order).
struct JointTrack {
  std::string joint;
  std::vector<float> times;
  std::vector<Vec3> values;
  std::vector<Vec3> tangents;  // per second, for smooth clips
};

// Translation of the rig's root joint added to its rest offset.
struct RootTrack {
  std::vector<float> times;
  std::vector<Vec3> values;
  std::vector<Vec3> tangents;
};

struct Clip {
  std::string name;
  float length = 1.f;
  WrapMode wrap = WrapMode::Loop;
  bool smooth = true;  // eased curves through the keys; false: straight lines
  std::vector<JointTrack> tracks;
  RootTrack root;
  int line = 0;
  // The joint's rotation at `time` (already wrapped into [0, length]).
  Quat sample(const JointTrack& t, float time) const;
  Vec3 sampleRoot(float time) const;
  Vec3 sampleEuler(const JointTrack& t, float time) const;
};

struct ClipLibrary {
  std::string name;
  std::string file;
  std::string rig;  // the rig the clips were made for
  std::vector<Clip> clips;
  const Clip* find(std::string_view clip) const;
  int indexOf(std::string_view clip) const;

 private:
  friend bool parseClipLibrary(const JsonValue&, const std::string&, const std::string&, const Rig&, ClipLibrary&,
                               std::string&);
  std::map<std::string, int, std::less<>> index_;
};

// Parses a rig document. `base` resolves the rig named by "extends".
bool parseRig(const JsonValue& doc, const std::string& name, const std::string& file, Rig& out,
              std::string& error, const Rig* base = nullptr);
// Parses a clip library; every animated joint must exist in `rig`.
bool parseClipLibrary(const JsonValue& doc, const std::string& name, const std::string& file, const Rig& rig,
                      ClipLibrary& out, std::string& error);

// Loads (once per run and asset folder) assets/clips/<name>.rig.json and
// assets/clips/<name>.clips.json. On failure: nullptr and one line in `error`.
std::shared_ptr<const Rig> loadRig(const std::string& name, std::string& error);
std::shared_ptr<const ClipLibrary> loadClipLibrary(const std::string& name, std::string& error);
// Forgets what was loaded (tests that write their own clip folders).
void clearClipCache();

}  // namespace te
