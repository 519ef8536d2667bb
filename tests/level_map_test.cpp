// The level map tool, run as a level designer runs it on a scene file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support.h"

namespace {

// Here the status is the raw value from pclose, or -1 if the tool could not be started; only its
// being zero or not has a meaning.
struct Result {
  int status = -1;
  std::string out;
};

// The arguments reach the shell unquoted, which splits them at spaces, so the paths passed in must
// contain none.
Result runMap(const std::string& args) {
  Result r;
  std::string cmd = std::string(TRESSIDOR_LEVEL_MAP) + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) r.out += buf;
  r.status = pclose(p);
  return r;
}

TEST(LevelMap, DrawsStageOneWithItsSectionsCheckpointsAndMechanisms) {
  auto dir = testutil::scratchDir("level_map");
  std::string png = (dir / "map.png").string();
  Result r = runMap(te::assetRoot() + "/scenes/1.json " + png + " --row 170 --list");
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_TRUE(std::filesystem::exists(png));
  // The picture's content is not compared; the order checks below read the text that --list
  // prints.
  EXPECT_GT(std::filesystem::file_size(png), 1000u);
  // Sections in lane order, then the marks by x: the checkpoints numbered in order.
  size_t last = std::string::npos;
  for (const char* s : {"section Rua", "section PatioCaixas", "section Cachorro", "section Armazem", "section Obra",
                        "section Garagens"}) {
    size_t at = r.out.find(s);
    ASSERT_NE(at, std::string::npos) << s << "\n" << r.out;
    // npos marks that no section has been found yet. It is the largest size_t, so comparing the
    // first section with it would fail.
    if (last != std::string::npos) {
      EXPECT_GT(at, last) << s;
    }
    last = at;
  }
  last = 0;
  for (int n = 1; n <= 9; ++n) {
    // The trailing space keeps "checkpoint 1 " from matching inside "checkpoint 10 ".
    size_t at = r.out.find("checkpoint " + std::to_string(n) + " ");
    ASSERT_NE(at, std::string::npos) << n;
    EXPECT_GT(at, last) << "checkpoint " << n << " comes after " << n - 1;
    last = at;
  }
  // These marks only have to appear; their order is left open.
  for (const char* m : {"plate pair", "collapsing wall", "scaffold", "lethal r1", "last button", "VAN", "man wakes"})
    EXPECT_NE(r.out.find(m), std::string::npos) << m;
  std::filesystem::remove_all(dir);
}

// Stage 3's markers are numbered past 12: every one is flagged, in lane order.
TEST(LevelMap, FlagsEveryCheckpointOfStageThreeInLaneOrder) {
  auto dir = testutil::scratchDir("level_map_3");
  std::string png = (dir / "map.png").string();
  Result r = runMap(te::assetRoot() + "/scenes/3.json " + png + " --row 150 --list");
  ASSERT_EQ(r.status, 0) << r.out;
  size_t last = 0;
  // Searching by rising number while demanding rising offsets checks both that each marker is
  // listed and that the list keeps their order.
  for (int n = 10; n <= 16; ++n) {
    size_t at = r.out.find("checkpoint " + std::to_string(n) + " ");
    ASSERT_NE(at, std::string::npos) << n << "\n" << r.out;
    EXPECT_GT(at, last) << "checkpoint " << n << " comes after " << n - 1;
    last = at;
  }
  std::filesystem::remove_all(dir);
}

TEST(LevelMap, RefusesABrokenOrMissingSceneAndBadArguments) {
  auto dir = testutil::scratchDir("level_map_bad");
  std::string png = (dir / "map.png").string();
  EXPECT_NE(runMap((dir / "none.json").string() + " " + png).status, 0);
  EXPECT_NE(runMap(te::assetRoot() + "/scenes/1.json").status, 0) << "no output file";
  // Checked after both runs: the first was given this path and must fail without leaving a picture
  // there.
  EXPECT_FALSE(std::filesystem::exists(png));
  std::filesystem::remove_all(dir);
}

}  // namespace
