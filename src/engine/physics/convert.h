#pragma once
// Conversions between the engine's math and Bullet's, and the finiteness
// checks that keep broken game writes out of the Bullet world.
#include <btBulletDynamicsCommon.h>

#include <cmath>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace te::phys {

inline btVector3 toBt(Vec3 v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion toBt(Quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Vec3 toVec(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline Quat toQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

inline bool isFinite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

inline bool finite(const btTransform& t) {
  const btVector3& p = t.getOrigin();
  btQuaternion q = t.getRotation();
  return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z()) && std::isfinite(q.x()) &&
         std::isfinite(q.y()) && std::isfinite(q.z()) && std::isfinite(q.w());
}

inline btTransform poseOf(const Object& o) { return btTransform(toBt(o.rotation()), toBt(o.position())); }

}  // namespace te::phys
