#pragma once
// Clip animation of rigs, and keyframed animators for set pieces.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace te {

enum class WrapMode { Loop, Once, HoldLast };

// Plays named clips of a rig's clip library with cross-fades.
class ClipAnimation : public Component {
 public:
  static constexpr float kDefaultFade = 0.3f;

  // Scene data: which rig and clip library ("humanoid"/"player", "quadruped"/"dog"...).
  std::string rig = "humanoid";
  std::string library = "player";
  std::string clip;   // clip playing at start-up ("" for none)

  ClipAnimation();
  ~ClipAnimation() override;

  // Fades `name` in to weight 1 over `fade` seconds and every other clip out;
  // each faded-out clip stops when its weight reaches 0. A clip that was not
  // playing starts from its beginning.
  void crossFade(const std::string& name, float fade = kDefaultFade);
  // Fades `name` in to weight 1 without touching the others.
  void blend(const std::string& name, float fade = kDefaultFade);
  // True while the clip has not been stopped (fading out counts).
  bool isPlaying(const std::string& name) const;
  void setSpeed(const std::string& name, float speed);
  float speed(const std::string& name) const;
  float weight(const std::string& name) const;
  float clipTime(const std::string& name) const;
  bool hasClip(const std::string& name) const;
  void stop(const std::string& name);
  void stopAll();

  // Advances the clips by `dt` scaled seconds (the animation system calls it).
  void advance(float dt);

  void start() override;

  struct Impl;
  Impl& impl() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

// Keyframed position / rotation / active tracks on its object and named
// children, played from the start when switched on, frozen when off.
class Animator : public Component {
 public:
  bool loop = false;
  Animator();
  ~Animator() override;
  void onEnable() override;
  void advance(float dt);
  float playTime() const;

  struct Impl;
  Impl& impl() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace te
