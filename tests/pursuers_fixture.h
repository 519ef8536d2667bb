#pragma once
// Small worlds for the pursuer tests: one pursuer, its markers and a stand-in
// for the player (an object tagged "jogador" with a capsule), written as scene
// text so that they are built the way real scenes are.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/animation/animation.h"
#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "support.h"

namespace pursuers_test {

inline std::string num(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.9g", double(v));
  return b;
}
inline std::string vec(te::Vec3 v) { return "[" + num(v.x) + ", " + num(v.y) + ", " + num(v.z) + "]"; }

// A marker or stand-in object at `p`.
inline std::string marker(const std::string& name, te::Vec3 p) {
  return R"({"name": ")" + name + R"(", "position": )" + vec(p) + "}";
}

// The player stand-in: origin at `p`, a capsule around it reaching 0.3 to each
// side so that a ray at the origin's height meets it.
inline std::string playerStandIn(te::Vec3 p) {
  return R"({"name": "Player", "tag": "jogador", "position": )" + vec(p) + R"(,
    "components": [
      {"type": "RigidBody", "isKinematic": true, "useGravity": false},
      {"type": "CapsuleCollider", "center": [0, 0.3, 0], "radius": 0.3, "height": 1.6}
    ]})";
}

// A box with a tag, for stop markers and other things in a pursuer's way.
inline std::string taggedBox(const std::string& name, const std::string& tag, te::Vec3 p, bool active = true) {
  return R"({"name": ")" + name + R"(", "tag": ")" + tag + R"(", "active": )" + (active ? "true" : "false") +
         R"(, "position": )" + vec(p) +
         R"(, "components": [{"type": "BoxCollider", "isTrigger": true, "size": [0.2, 2, 2]}]})";
}

// A sound object; the clip is any sound of the library (tests watch activation only).
inline std::string sound(const std::string& name, bool active) {
  return R"({"name": ")" + name + R"(", "active": )" + (active ? "true" : "false") +
         R"(, "components": [{"type": "Sound", "clip": "cachorro_fareja"}]})";
}

inline std::string scene(const std::string& objects) { return R"({"objects": [)" + objects + "]}"; }

// The elapsed seconds of one physics step.
constexpr float kStep = te::Time::kFixedInterval;

// Runs `n` frames of exactly one physics step each.
inline void steps(te::World& w, int n) {
  for (int i = 0; i < n; ++i) w.frame(kStep);
}

// True when the physics world answers ray casts (a probe box is put in the
// way of a test ray). Tests of the rays skip themselves until it does.
inline bool raysWork(te::World& w) {
  te::PhysicsWorld* physics = w.system<te::PhysicsWorld>();
  if (!physics) return false;
  te::Object* player = w.findWithTag("jogador");
  if (!player) return false;
  te::Vec3 p = player->position();
  return physics->raycast(p + te::Vec3(0, 0, -3), te::Vec3(0, 0, 1), 5).has_value();
}

// The clip `name` is the one that shows over `other`: it plays, and `other`
// has stopped or is fading out below it.
inline ::testing::AssertionResult shows(const te::ClipAnimation* clips, const std::string& name,
                                        const std::string& other) {
  if (!clips) return ::testing::AssertionFailure() << "no clip animation";
  if (!clips->isPlaying(name)) return ::testing::AssertionFailure() << name << " is not playing";
  if (clips->isPlaying(other) && clips->weight(other) >= clips->weight(name))
    return ::testing::AssertionFailure() << other << " shows over " << name;
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult near(te::Vec3 a, te::Vec3 b, float tolerance = 1e-5f) {
  if (te::distance(a, b) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << vec(a) << " is not at " << vec(b);
}

inline float yawDegrees(const te::Object& o) {
  te::Vec3 f = o.forward();
  return glm::degrees(std::atan2(f.x, f.z));
}

}  // namespace pursuers_test
