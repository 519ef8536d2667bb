// Physics parts in scene data, world settings, and a headless run with a trace.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/platform/platform.h"
#include "engine/scene/json.h"
#include "physics_support.h"

using namespace physicstest;

// Loads JSON scene text into a real world and checks that component values, gravity and collider
// attachment come out as written, and that malformed scenes are refused with an error containing
// the offending key. The last test leaves the process: it runs the game binary through the shell,
// and readTrace turns the trace file that run wrote into one JSON value per line, from which the
// box's heights are taken and checked.
TEST(PhysicsScene, PartsAndSettingsComeFromSceneData) {
  auto w = testutil::makeWorld();
  testutil::loadText(*w, R"({
    "settings": {"gravity": [0, -4, 0]},
    "objects": [
      {"name": "Body", "position": [0, 5, 0], "components": [
        {"type": "RigidBody", "mass": 3, "isKinematic": true, "useGravity": false, "drag": 0.5,
         "material": {"friction": 0.2, "bounciness": 0.3}, "freezePositionZ": true, "freezeRotationX": true},
        {"type": "CapsuleCollider", "center": [0, 1, 0], "radius": 0.3, "height": 1.8, "direction": 1},
        {"type": "SphereCollider", "radius": 0.25, "isTrigger": true, "enabled": false}
      ], "children": [
        {"name": "Part", "position": [1, 0, 0], "components": [{"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}]}
      ]}
    ]})");
  EXPECT_EQ(physics(*w).gravity(), Vec3(0, -4, 0));
  Object* body = w->find("Body");
  ASSERT_TRUE(body);
  auto* rb = body->get<te::RigidBody>();
  EXPECT_EQ(rb->mass, 3.f);
  EXPECT_TRUE(rb->kinematic());
  EXPECT_FALSE(rb->gravity());
  EXPECT_EQ(rb->friction, 0.2f);
  EXPECT_EQ(rb->bounciness, 0.3f);
  // The third and fourth flags match freezePositionZ and freezeRotationX, the two keys set in the
  // text. The four that are left out must stay false.
  EXPECT_EQ(rb->constraints(), (te::Constraints{false, false, true, true, false, false}));
  EXPECT_FALSE(body->get<te::SphereCollider>()->enabled());
  // The child has no RigidBody of its own, so its collider must belong to the parent's.
  EXPECT_EQ(w->find("Body/Part")->get<te::BoxCollider>()->attachedBody(), rb);
  // At x 1 the ray passes the capsule, which reaches only 0.3 from x 0. The child's world centre
  // is (1, 5, 0) and its half height 0.25, so its top is at 5.25 and the distance is 10 - 5.25 =
  // 4.75.
  auto hit = physics(*w).raycast(Vec3(1, 10, 0), Vec3(0, -1, 0), 20);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object->name, "Part");
  EXPECT_NEAR(hit->distance, 4.75f, 1e-4f);
  // A scene without settings brings the default gravity back.
  testutil::loadText(*w, R"({"objects": []})");
  // The same world is loaded again, so the earlier -4 would still show here if a load only applied
  // the settings it finds.
  EXPECT_EQ(physics(*w).gravity(), Vec3(0, -9.81f, 0));
}

TEST(PhysicsScene, BadPhysicsDataIsRefusedAtLoad) {
  struct Case {
    const char* text;
    // A piece of the expected error, matched anywhere in it.
    const char* message;
  };
  const Case cases[] = {
      {R"({"settings": {"gravity": [0, -9.81]}, "objects": []})", "\"gravity\" must be [x, y, z]"},
      {R"({"settings": {"gravity": "down"}, "objects": []})", "\"gravity\" must be [x, y, z]"},
      {R"({"objects": [{"name": "A", "components": [{"type": "RigidBody", "mass": 0}]}]})", "mass"},
      {R"({"objects": [{"name": "A", "components": [{"type": "RigidBody", "material": {"grip": 1}}]}]})", "grip"},
      {R"({"objects": [{"name": "A", "components": [{"type": "RigidBody", "bounciness": 2}]}]})", "bounciness"},
      {R"({"objects": [{"name": "A", "components": [{"type": "BoxCollider", "size": [1, -1, 1]}]}]})", "size"},
      {R"({"objects": [{"name": "A", "components": [{"type": "CapsuleCollider", "direction": 3}]}]})", "direction"},
      {R"({"objects": [{"name": "A", "components": [{"type": "SphereCollider", "radius": -1}]}]})", "radius"},
  };
  for (const Case& c : cases) {
    auto w = testutil::makeWorld();
    std::string error;
    te::SceneSource src{"bad", "<bad>", c.text, -1};
    EXPECT_FALSE(w->loadSceneNow(src, error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

namespace {

// Stops at the first line that does not parse and returns those before it. A file that cannot be
// opened gives an empty list, so the caller has to check the count.
std::vector<te::JsonValue> readTrace(const std::string& path) {
  std::vector<te::JsonValue> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    te::JsonValue v;
    te::JsonError e;
    if (!te::parseJson(line, v, e)) {
      ADD_FAILURE() << path << ":" << lines.size() + 1 << ": " << e.message;
      break;
    }
    lines.push_back(std::move(v));
  }
  return lines;
}

}  // namespace

// The headless game on a small scene file: the box falls and comes to rest on the floor.
TEST(PhysicsScene, HeadlessRunTracesTheBoxFallingAndResting) {
  namespace fs = std::filesystem;
  // The process id keeps test processes running at the same time out of each other's files.
  fs::path dir = fs::temp_directory_path() / ("tressidor_physics_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string trace = (dir / "trace.jsonl").string();
  std::string cmd = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '") + TRESSIDOR_BINARY +
                    "' --headless --scene-file '" + TRESSIDOR_TEST_DATA + "/physics_box_drop.json' --watch Box --trace '" +
                    trace + "' --frames 120 --data-dir '" + (dir / "data").string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  auto lines = readTrace(trace);
  // The trace is already in memory. Removing the directory before the checks means a failed one
  // leaves no files behind.
  fs::remove_all(dir);
  ASSERT_EQ(lines.size(), 120u);
  std::vector<float> ys;
  for (const auto& l : lines) {
    const te::JsonValue* box = l.find("watch") ? l.find("watch")->find("Box") : nullptr;
    ASSERT_TRUE(box && box->find("position"));
    ys.push_back(float(box->find("position")->items[1].number));
  }
  EXPECT_EQ(ys.front(), 3.f);
  // Falling: never up, and faster and faster (frames are 1/60 s, steps 1/50 s)
  // until it lands about 0.7 s in.
  for (size_t i = 1; i < 40; ++i) EXPECT_LE(ys[i], ys[i - 1]) << "frame " << i;
  // Six frames are 0.1 s, or five physics steps, so the compared spans hold equal numbers of
  // steps, while single frames may hold one or none. The differences are negative: at i = 12, y12
  // - y6 must be below y6 - y0, a longer drop.
  for (size_t i = 12; i < 40; i += 6) EXPECT_LT(ys[i] - ys[i - 6], ys[i - 6] - ys[i - 12]) << "frame " << i;
  EXPECT_LT(ys[39], 1.f);
  // At rest on the floor's top for the last second.
  for (size_t i = 60; i < ys.size(); ++i) EXPECT_NEAR(ys[i], 0.5f, 0.01f) << "frame " << i;
}
