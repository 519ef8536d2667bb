#pragma once
// Keyframed animators for set pieces.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace te {

class JsonValue;
class Object;

enum class Ease { Linear, Smooth, In, Out, Step };

// Keys of one object under an animator: local position, local rotation (Euler
// degrees) and active flag, each a list of (time, value) in order of time.
struct AnimatorTrack {
  std::string path;        // "" or "." for the animator's own object, else "child/grandchild"
  bool relative = false;   // positions add to, rotations apply on top of, the object's pose at load
  Ease ease = Ease::Linear;
  std::vector<std::pair<float, Vec3>> position;
  std::vector<std::pair<float, Vec3>> rotation;
  std::vector<std::pair<float, bool>> active;
};

// Keyframed tracks on its object and named children, played from the start
// whenever it is switched on (enabled, or its object activated), frozen while
// off; once or in a loop. Advances by the scaled frame time.
class Animator : public Component {
 public:
  bool loop = false;
  float length = 0;  // seconds; 0: the time of the last key

  Animator();
  ~Animator() override;

  // Replaces the tracks ("tracks" in the scene data). False with the reason.
  bool setTracks(const JsonValue& tracks, std::string& error);
  void setTracks(std::vector<AnimatorTrack> tracks);
  const std::vector<AnimatorTrack>& tracks() const;
  // Finds every track's object. False with the first path that names none.
  bool resolve(std::string& error);

  void onLoaded() override;
  // The animation step's look at the animator: live now, and whether it was
  // at the step before. Switched on since then, it starts over; switched off
  // and on again in between, it runs on. Then it advances when live.
  void step(bool live, float dt);
  void advance(float dt);
  float playTime() const;
  float duration() const;
  bool finished() const;  // a once-animator that has reached its end
  // Objects that are about to go away are no longer touched.
  void forget(const std::vector<Object*>& gone);

  struct Impl;
  Impl& impl() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace te
