// The soak tool as a tester runs it: a run that breaks the world says where,
// with the seed and the frame, and the replay it prints breaks at that frame.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/scene/loader.h"
#include "support.h"

namespace fs = std::filesystem;

namespace {

struct SoakRun {
  int status = -1;
  std::string out;
};

SoakRun soak(const fs::path& assets, const std::string& args, const fs::path& dir) {
  std::string out = (dir / "out.txt").string();
  std::string cmd = "TRESSIDOR_ASSETS='" + assets.string() + "' '" + std::string(TRESSIDOR_SOAK) + "' " + args +
                    " >'" + out + "' 2>&1 </dev/null";
  int rc = std::system(cmd.c_str());
  SoakRun r;
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  std::ifstream in(out);
  std::stringstream ss;
  ss << in.rdbuf();
  r.out = ss.str();
  return r;
}

std::string lineWith(const std::string& text, const std::string& what) {
  size_t at = text.find(what);
  if (at == std::string::npos) return "";
  return text.substr(at, text.find('\n', at) - at);
}

TEST(SoakTool, AFailureNamesSeedAndFrameAndItsReplayFailsThere) {
  // A ledge over nothing, with no lethal zone: walking off it is a fall out of the world.
  fs::path dir = testutil::scratchDir("soak_tool");
  fs::path assets = dir / "assets";
  fs::create_directories(assets / "scenes");
  for (const char* d : {"prefabs", "clips", "sounds"}) fs::create_directory_symlink(te::assetRoot() + "/" + d, assets / d);
  std::ofstream(assets / "scenes" / "Ledge.json")
      << R"({"settings": {"gravity": [0, -20, 0]}, "objects": [
           {"prefab": "Player", "name": "Player", "position": [0, 0.15, 0]},
           {"name": "Ledge", "tag": "chao", "position": [0, -0.5, 0],
            "components": [{"type": "BoxCollider", "size": [8, 1, 3]}]}]})";
  SoakRun first = soak(assets, "--scene Ledge --seconds 600 --seed 5", dir);
  EXPECT_EQ(first.status, 1) << first.out;
  std::string failed = lineWith(first.out, "soak: FAILED at frame ");
  EXPECT_NE(failed.find("in scene Ledge: the living player fell below the stage"), std::string::npos) << first.out;
  std::string replay = lineWith(first.out, "soak: replay with: soak ");
  ASSERT_NE(replay, "") << first.out;
  EXPECT_NE(replay.find("--seed 5 "), std::string::npos) << replay;
  SoakRun again = soak(assets, replay.substr(std::string("soak: replay with: soak ").size()), dir);
  EXPECT_EQ(again.status, 1) << again.out;
  EXPECT_EQ(lineWith(again.out, "soak: FAILED at frame "), failed);
  fs::remove_all(dir);
}

}  // namespace
