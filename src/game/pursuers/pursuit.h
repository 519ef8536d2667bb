#pragma once
// Small helpers the pursuers share: staying upright, turning toward a point,
// moving along their forward axis and playing clips on their model.
#include <string>

#include "engine/animation/animation.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/physics.h"

namespace tressidor::pursuit {

// Writes an orientation whose components were zeroed: the store wants a unit
// quaternion, and a fully zeroed one (a half turn about the zeroed axis)
// falls back to no rotation rather than to nonsense.
inline void writeOrientation(te::Object& o, te::Quat q) {
  float len2 = q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
  o.setRotation(len2 > 1e-12f ? q : te::Quat(1, 0, 0, 0));
}

// Clears the x component of the orientation (tilt about the local side axis).
inline void zeroX(te::Object& o) {
  te::Quat q = o.rotation();
  q.x = 0;
  writeOrientation(o, q);
}

// Clears x, writes back, reads again and clears z: only the heading about the
// vertical axis is left.
inline void keepUpright(te::Object& o) {
  zeroX(o);
  te::Quat q = o.rotation();
  q.z = 0;
  writeOrientation(o, q);
}

// Turns by the fraction `factor` (clamped to at most 1) of the remaining turn
// toward the orientation that looks from `o` to `target`, world up as up.
inline void turnToward(te::Object& o, te::Vec3 target, float factor) {
  te::Quat look = te::lookRotation(target - o.position());
  o.setRotation(te::slerp(o.rotation(), look, factor));
}

// Moves along the forward axis by `step` units: through the rigid body when
// there is one, else by placing the object.
inline void moveForward(te::Object& o, te::RigidBody* body, float step) {
  te::Vec3 to = o.position() + o.forward() * step;
  if (body) body->movePosition(to);
  else o.setPosition(to);
}

inline float distance(const te::Object& a, const te::Object& b) { return te::distance(a.position(), b.position()); }

// The model's clip player; nullptr when the model or its part is missing.
inline te::ClipAnimation* clipsOf(te::Object* model) { return model ? model->get<te::ClipAnimation>() : nullptr; }

inline void crossFade(te::ClipAnimation* clips, const std::string& name) {
  if (clips) clips->crossFade(name);
}

// The sound object plays exactly while the clip does.
inline void soundFollowsClip(te::Object* sound, const te::ClipAnimation& clips, const std::string& clip) {
  te::setActive(sound, clips.isPlaying(clip));
}

}  // namespace tressidor::pursuit
