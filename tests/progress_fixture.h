#pragma once
// Small worlds for the scene-flow and progress tests: a preferences store
// that keeps the order of its writes, and the platform's recorded requests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/platform/preferences.h"
#include "support.h"

namespace progresstest {

using Write = std::pair<std::string, int32_t>;
using Writes = std::vector<Write>;

class RecordingPrefs : public te::MemoryPreferences {
 public:
  Writes writes;
  void setInt(const std::string& key, int32_t value) override {
    writes.emplace_back(key, value);
    MemoryPreferences::setInt(key, value);
  }
  // Stores a value as a previous run left it, without recording a write.
  void seed(const std::string& key, int32_t value) { values_[key] = value; }
};

struct FlowWorld {
  std::unique_ptr<te::World> world = testutil::makeWorld();
  RecordingPrefs prefs;
  te::Platform platform;

  FlowWorld() {
    world->setPreferences(&prefs);
    world->setPlatform(&platform);
  }
  void load(const std::string& scene, const std::string& name = "fixture") {
    testutil::loadText(*world, scene, name);
  }
  te::Object& obj(const std::string& path) {
    te::Object* o = world->find(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  template <class C>
  C& comp(const std::string& path) {
    C* c = obj(path).get<C>();
    EXPECT_NE(c, nullptr) << path;
    return *c;
  }
  void frames(int n) { testutil::run(*world, n); }
  void seconds(float s) { testutil::runFor(*world, s); }
};

}  // namespace progresstest
