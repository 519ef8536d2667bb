// The game's scene-wide settings: every documented key is read, a misspelt one refuses the scene.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/session.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"

namespace {

namespace fs = std::filesystem;

std::string data(const std::string& name) { return std::string(TRESSIDOR_TEST_DATA) + "/" + name; }

struct Started {
  bool ok = false;
  std::string error;
};

// Hands the session back through s, so the caller can look into the started world. A session
// already held there is destroyed only once the new one has been built. The process id in the data
// folder keeps test processes running side by side apart.
Started start(const std::string& scene, std::unique_ptr<tressidor::Session>& s) {
  tressidor::Options o;
  o.headless = true;
  o.sceneFile = data(scene);
  o.dataDir = (fs::temp_directory_path() / ("tressidor_settings_" + std::to_string(::getpid()))).string();
  o.frames = 1;
  s = std::make_unique<tressidor::Session>(o);
  Started r;
  int status = -1;
  r.ok = s->start(r.error, status);
  return r;
}

TEST(SceneSettings, EveryDocumentedKeyIsReadAndAMisspeltOneRefusesTheScene) {
  std::unique_ptr<tressidor::Session> s;
  Started good = start("settings_every_key.json", s);
  ASSERT_TRUE(good.ok) << good.error;
  // Read from the physics rather than the scene file, which shows that the setting was applied and
  // not merely accepted.
  EXPECT_EQ(s->world().system<te::PhysicsWorld>()->gravity(), te::Vec3(0, -20, 0));

  Started bad = start("settings_misspelt.json", s);
  EXPECT_FALSE(bad.ok);
  EXPECT_NE(bad.error.find("settings_misspelt.json:6: settings: unknown key \"fogDensty\""), std::string::npos)
      << bad.error;
  std::error_code ec;
  // Must build the same path as start(). The error code keeps a failed removal from throwing.
  fs::remove_all(fs::temp_directory_path() / ("tressidor_settings_" + std::to_string(::getpid())), ec);
}

}  // namespace
