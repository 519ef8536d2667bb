/*
 * Binds scene field names to members of three components and gives each a validator that returns
 * false with a message when the values are unusable. The validators of ClipAnimation and
 * JointFollower both go through prepare(), so the named rig and library are loaded as part of the
 * check. Animator takes its tracks through a custom reader and resolves them in its validator.
 */
#include "engine/animation/register_animation.h"

#include "engine/animation/animator.h"
#include "engine/animation/clip_animation.h"
#include "engine/animation/joint_follower.h"
#include "engine/animation/rig.h"
#include "engine/scene/json.h"
#include "engine/scene/registry.h"

namespace te {

void registerAnimation(Registry& r) {
  // Rigs and clip libraries are files in assets/clips/: a scene that names
  // one that is missing or broken is refused.
  r.add<ClipAnimation>("ClipAnimation")
      .field("rig", &ClipAnimation::rig)
      .field("library", &ClipAnimation::library)
      .field("clip", &ClipAnimation::clip)
      .validate([](ClipAnimation& a, std::string& e) { return a.prepare(e); });
  r.add<JointFollower>("JointFollower")
      .field("animation", &JointFollower::animation)
      .field("joint", &JointFollower::joint)
      .field("offset", &JointFollower::offset)
      .field("followRotation", &JointFollower::followRotation)
      .validate([](JointFollower& f, std::string& e) {
        if (!f.animation) return true;  // left empty: follows nothing
        std::string why;
        // Preparing first gives the joint lookup below a rig to search, whichever of the two
        // components is validated first.
        if (!f.animation->prepare(why)) {
          e = "field 'animation': the clip animation it names is unusable: " + why;
          return false;
        }
        if (f.animation->jointIndex(f.joint) < 0) {
          // The message lists the rig's joints, so a misspelt name can be corrected from the error
          // alone.
          const Rig* rig = f.animation->rigData();
          e = "field 'joint': rig '" + rig->name + "' has no joint '" + f.joint + "' (" + rig->jointList() + ")";
          return false;
        }
        return true;
      });
  r.add<Animator>("Animator")
      .field("loop", &Animator::loop)
      .field("length", &Animator::length)
      .custom("tracks", [](Animator& a, const JsonValue& v, std::string& e) { return a.setTracks(v, e); })
      .validate([](Animator& a, std::string& e) {
        // A length of exactly 0 passes; negative values are refused.
        if (a.length < 0) {
          e = "field 'length': must not be below 0";
          return false;
        }
        std::string why;
        if (!a.resolve(why)) {
          e = "field 'tracks': " + why;
          return false;
        }
        return true;
      });
}

}  // namespace te
