#pragma once
// Small worlds built in code for the physics tests.
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "support.h"

namespace physicstest {

using te::Object;
using te::Vec3;

// One physics step per frame.
constexpr float kStep = 0.02f;
inline void steps(te::World& w, int n) { testutil::run(w, n, kStep); }

// A static box collider of `size` centred at `at`.
inline Object& staticBox(te::World& w, const std::string& name, Vec3 at, Vec3 size, const std::string& tag = "Untagged") {
  Object& o = w.create(name);
  o.tag = tag;
  o.setPosition(at);
  o.add<te::BoxCollider>().size = size;
  return o;
}

inline Object& floor(te::World& w) { return staticBox(w, "Floor", Vec3(0, -0.5f, 0), Vec3(40, 1, 40), "chao"); }

// A dynamic (or kinematic) unit box with its own collider.
inline Object& bodyBox(te::World& w, const std::string& name, Vec3 at, bool kinematic = false, Vec3 size = Vec3(1)) {
  Object& o = w.create(name);
  o.setPosition(at);
  auto& rb = o.add<te::RigidBody>();
  rb.isKinematic = kinematic;
  o.add<te::BoxCollider>().size = size;
  return o;
}

inline te::PhysicsWorld& physics(te::World& w) { return *w.system<te::PhysicsWorld>(); }

// Writes every contact callback it receives as "start Other", "stay Other", "end Other".
struct ContactLog : te::Component {
  std::vector<std::string> events;
  void onContactStart(Object& o) override { events.push_back("start " + o.name); }
  void onContactStay(Object& o) override { events.push_back("stay " + o.name); }
  void onContactEnd(Object& o) override { events.push_back("end " + o.name); }
  int count(const std::string& e) const {
    int n = 0;
    for (const auto& s : events) n += s == e;
    return n;
  }
  // The events without the stays: the starts and ends in order.
  std::vector<std::string> edges() const {
    std::vector<std::string> out;
    for (const auto& s : events)
      if (s.rfind("stay", 0) != 0) out.push_back(s);
    return out;
  }
};

}  // namespace physicstest
