/*
 * Converts between Euler angles, directions and quaternions, keeping one convention: yaw about y
 * is outermost, then pitch about x, then roll about z, with +z as forward.
 */
#include "engine/core/math.h"

#include <cmath>

namespace te {

Quat eulerDegrees(Vec3 d) {
  Vec3 r = glm::radians(d);
  Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
  Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
  Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
  return glm::normalize(qy * qx * qz);
}

Vec3 toEulerDegrees(Quat q) {
  // Inverse of eulerDegrees (Y * X * Z order).
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  float sx = -m[2][1];
  // Rounding can push the sine slightly past 1, where asin gives NaN.
  sx = sx > 1.f ? 1.f : (sx < -1.f ? -1.f : sx);
  float x = std::asin(sx);
  float y, z;
  // Near ±90 degrees of pitch, yaw and roll turn about the same axis, so roll is set to 0 and yaw
  // carries the whole turn.
  if (std::fabs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.f;
  }
  return glm::degrees(Vec3(x, y, z));
}

Quat lookRotation(Vec3 direction, Vec3 up) {
  float len = glm::length(direction);
  if (len < 1e-6f) return Quat(1, 0, 0, 0);
  Vec3 f = direction / len;
  Vec3 r = glm::cross(up, f);
  if (glm::length(r) < 1e-6f) {
    // Looking straight up or down: pick any right axis.
    r = glm::cross(Vec3(0, 0, 1), f);
    if (glm::length(r) < 1e-6f) r = Vec3(1, 0, 0);
  }
  r = glm::normalize(r);
  Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);
  return glm::normalize(glm::quat_cast(m));
}

Quat slerp(Quat a, Quat b, float t) {
  t = clamp01(t);
  // b and -b are the same rotation; a negative dot marks the longer way round.
  if (glm::dot(a, b) < 0.f) b = -b;
  return glm::normalize(glm::slerp(a, b, t));
}

}  // namespace te
