#pragma once
// Clip animation of rigs: named clips of a clip library played with
// cross-fades, posing the rig.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/rig.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/rig_pose.h"

namespace te {

// One bone of the current pose, ready to draw like a Mesh part of that shape
// and size placed at `transform` (object space of the ClipAnimation's object,
// rotation and translation only): a box of extents `size`, a capsule or a
// sphere of (diameter, height, diameter) with its long axis along local y.
struct BoneDraw {
  int joint = 0;
  BoneShape shape = BoneShape::Capsule;
  Mat4 transform{1.f};
  Vec3 size{0.1f};
  Vec3 from{0.f}, to{0.f};  // the bone's ends, object space
  Vec4 color{0.6f, 0.6f, 0.6f, 1.f};
  float taper = 1.f;
};

// Plays named clips of a rig's clip library with cross-fades, and poses the rig.
//
// Requests take effect at once and the last one made wins: a cross-fade sets
// every other clip fading out, so a later request in the same callback
// overrides an earlier one. Clips advance after the frame updates by the
// scaled frame time (paused: frozen); a disabled component neither advances
// nor changes its pose. Unknown clip names are ignored: isPlaying() is false
// for them and crossFade() does nothing.
class ClipAnimation : public Component, public PosedRig {
 public:
  static constexpr float kDefaultFade = 0.3f;

  // Scene data: which rig (assets/clips/<rig>.rig.json) and clip library
  // (assets/clips/<library>.clips.json), and the clip playing at start-up.
  std::string rig = "humanoid";
  std::string library = "player";
  std::string clip;

  ClipAnimation();
  ~ClipAnimation() override;

  // Fades `name` in to weight 1 over `fade` seconds and every other clip out;
  // each faded-out clip stops when its weight reaches 0 (one that has not
  // faded in at all stops at once). A clip that is not playing starts from its
  // beginning (its end when its speed is negative); one already playing,
  // fading in or fading out, keeps its time.
  void crossFade(const std::string& name, float fade = kDefaultFade);
  // Fades `name` in to weight 1 without touching the others.
  void blend(const std::string& name, float fade = kDefaultFade);
  // True while the clip has not been stopped (fading out counts). A once-clip
  // stops at its end; a loop or hold-clip plays until it is faded out or stopped.
  bool isPlaying(const std::string& name) const;
  // Playback speed of one clip (1 by default; negative runs backwards from
  // where it is). Kept across stops and restarts.
  void setSpeed(const std::string& name, float speed);
  float speed(const std::string& name) const;
  float weight(const std::string& name) const;
  float clipTime(const std::string& name) const;
  float clipLength(const std::string& name) const;  // 0 for an unknown clip
  bool hasClip(const std::string& name) const;
  void stop(const std::string& name);
  void stopAll();
  // The playing clip of the greatest weight ("" when none plays).
  std::string strongestClip() const;
  std::vector<std::string> playingClips() const;

  // Advances the clips by `dt` scaled seconds and poses the rig (the animation
  // system calls it after the frame updates). Without `pose` the clips' times,
  // weights and ends move on but the pose stays as it was: for a rig that
  // nothing draws or follows. With `only` (a flag per joint, each marked
  // joint's parents marked too) just those joints are posed: what a follower
  // reads when nothing draws. A joint's pose blends from its pose before, so
  // one left unposed for a while and then posed again takes a blend to catch up.
  void advance(float dt, bool pose = true, const std::vector<char>* only = nullptr);

  // Loads the rig and library named by the fields (once; again when the names
  // change). False with one line ("field 'rig': ...") when they are unusable.
  bool prepare(std::string& error) const;
  // Uses data built elsewhere instead of the named files (tests, tools).
  void setData(std::shared_ptr<const Rig> rig, std::shared_ptr<const ClipLibrary> library);
  const Rig* rigData() const;
  const ClipLibrary* libraryData() const;

  // ---- the pose (object space of this component's object) ----
  int jointCount() const;
  int jointIndex(std::string_view joint) const;  // -1 when the rig has no such joint
  const std::string& jointName(int index) const;
  // Joint frames: origin at the joint, axes of the joint.
  const std::vector<Mat4>& jointMatrices() const;
  const std::vector<Quat>& jointRotations() const;
  Mat4 jointWorldMatrix(int index) const;
  Vec3 jointWorldPosition(int index) const;
  Quat jointWorldRotation(int index) const;
  // Every drawn bone of the current pose.
  const std::vector<BoneDraw>& bones() const;
  // The pose as the renderer draws it: joints in world space, one shape per bone.
  bool currentPose(RigPose& out) const override;

  void start() override;
  void onLoaded() override;

  struct Impl;
  Impl& impl() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace te
