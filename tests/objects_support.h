#pragma once
// Fixtures for the boxes and traversal tests: small worlds built in code.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "support.h"

namespace objtest {

// A static block with a box collider: a wall, a floor, a box.
inline te::Object& block(te::World& w, const std::string& name, te::Vec3 pos, te::Vec3 size,
                         const std::string& tag = "Untagged") {
  te::Object& o = w.create(name);
  o.tag = tag;
  o.setPosition(pos);
  o.add<te::BoxCollider>().size = size;
  return o;
}

}  // namespace objtest
