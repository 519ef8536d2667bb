#pragma once
// Fixtures for the level mechanisms' tests: small worlds built in code, and
// frame updates called one at a time with a chosen frame time.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "support.h"

namespace mechtest {

struct MechWorld {
  std::unique_ptr<te::World> w = testutil::makeWorld();

  te::Object& make(const std::string& name, te::Vec3 pos = te::Vec3(0.f), te::Object* parent = nullptr) {
    te::Object& o = w->create(name, parent);
    o.setLocalPosition(pos);
    return o;
  }
  // An inactive sound object (only its activation is looked at).
  te::Object& sound(const std::string& name) {
    te::Object& o = make(name);
    o.setActive(false);
    return o;
  }
  // A static block with a box collider and a tag: what stands on a plate.
  te::Object& block(const std::string& name, te::Vec3 pos, const std::string& tag, te::Vec3 size = te::Vec3(0.4f)) {
    te::Object& o = make(name, pos);
    o.tag = tag;
    o.add<te::BoxCollider>().size = size;
    return o;
  }
  // Runs the start-ups, then frame updates of `c` alone, each of `dt` seconds.
  void start() { w->runPendingStarts(); }
  template <class C>
  void tick(C& c, float dt, int n = 1) {
    w->time().frameDt = dt;
    for (int i = 0; i < n; ++i) c.update();
  }
};

inline float localY(const te::Object& o) { return o.localPosition().y; }

}  // namespace mechtest
