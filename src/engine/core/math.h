#pragma once
// Vector and orientation helpers shared by the engine and the game.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace te {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline float distance(Vec3 a, Vec3 b) { return glm::length(a - b); }
inline float distance(Vec2 a, Vec2 b) { return glm::length(a - b); }
inline Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
inline float clamp01(float t) { return t < 0.f ? 0.f : (t > 1.f ? 1.f : t); }

// Rotation from Euler angles in degrees, applied z, then x, then y (yaw last),
// the convention level designers type into scene files.
Quat eulerDegrees(Vec3 degrees);
Vec3 toEulerDegrees(Quat q);

// The orientation whose forward (+z) looks along `direction`, with `up` as up.
// A zero direction gives the identity.
Quat lookRotation(Vec3 direction, Vec3 up = Vec3(0, 1, 0));

// Spherical interpolation along the shorter arc, t clamped to [0, 1].
Quat slerp(Quat a, Quat b, float t);

}  // namespace te
